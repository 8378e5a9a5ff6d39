#include "data/DataManagerLinks.h"

#include "engine/Log.h"

std::function<void()> DataManagerLinks::freshWithDrawHook;
std::function<void()> DataManagerLinks::freshCoinHook;
std::function<void(int)> DataManagerLinks::sendWithDrawHook;

// With no home page or board on screen there is nothing to refresh.
void DataManagerLinks::freshWithDraw() {
    if (freshWithDrawHook) freshWithDrawHook();
}

void DataManagerLinks::freshCoin() {
    if (freshCoinHook) freshCoinHook();
}

void DataManagerLinks::sendWithDraw(int id) {
    if (sendWithDrawHook)
        sendWithDrawHook(id);
    else
        eng::Log::Error("no withdrawal sender in this build; withdraw of tier " + std::to_string(id) +
                        " was not sent to the server");
}

void DataManagerLinks::Reset() {
    freshWithDrawHook = nullptr;
    freshCoinHook = nullptr;
    sendWithDrawHook = nullptr;
}
