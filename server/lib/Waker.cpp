/*
 * Callers append under the mutex, and one thread swaps the whole list out and sets the flags
 * unlocked, so Wake need not wait for the wake-ups.
 */
#include "lib/Waker.h"

namespace srv {

Waker::Waker() : _thread([this] { Loop(); }) {}

Waker::~Waker() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _work.notify_one();
    _thread.join();
}

void Waker::Wake(std::shared_ptr<void> keep, std::atomic<int>* flag) {
    bool first;
    {
        std::lock_guard lock(_mutex);
        first = _pending.empty();
        _pending.emplace_back(std::move(keep), flag);
    }
    if (first) _work.notify_one();  // the thread sleeps only while nothing is pending
}

void Waker::Loop() {
    std::vector<std::pair<std::shared_ptr<void>, std::atomic<int>*>> batch;
    std::unique_lock lock(_mutex);
    for (;;) {
        _work.wait(lock, [this] { return _stop || !_pending.empty(); });
        if (_pending.empty()) return;  // stopping, and everyone is awake
        batch.swap(_pending);
        lock.unlock();
        for (auto& [keep, flag] : batch) {
            flag->store(1, std::memory_order_release);
            flag->notify_all();
        }
        // Drops the keep references while unlocked, since the last one may destroy what holds the
        // flag; the emptied vector goes back into use at the next swap.
        batch.clear();
        lock.lock();
    }
}

}  // namespace srv
