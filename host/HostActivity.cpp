/*
 * Keeps the process-wide current activity in an atomic pointer and forwards the host's calls to
 * the receiver the bridge last installed.
 */
#include "host/HostActivity.h"

#include <atomic>

#include "engine/Log.h"

namespace {
std::atomic<HostActivity*> gCurrent{nullptr};
}

HostActivity::~HostActivity() {
    // Clears the pointer if it still names this object; an activity installed since then stays
    // current.
    HostActivity* self = this;
    gCurrent.compare_exchange_strong(self, nullptr);
}

void HostActivity::SetBridgeReceiver(BridgeReceiver receiver) {
    std::lock_guard lock(_receiverMutex);
    _receiver = std::move(receiver);
}

bool HostActivity::SendToBridge(const std::string& method, const std::string& arg) const {
    // Calls a copy outside the lock, so a receiver may itself call SetBridgeReceiver without
    // deadlock.
    BridgeReceiver receiver;
    {
        std::lock_guard lock(_receiverMutex);
        receiver = _receiver;
    }
    if (!receiver) {
        eng::Log::Error("host: no bridge object to receive " + method);
        return false;
    }
    receiver(method, arg);
    return true;
}

HostActivity* HostActivity::Current() {
    return gCurrent.load();
}
void HostActivity::SetCurrent(HostActivity* activity) {
    gCurrent.store(activity);
}
