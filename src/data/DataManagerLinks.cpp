#include "data/DataManagerLinks.h"

std::function<void()> DataManagerLinks::freshWithDrawHook;
std::function<void()> DataManagerLinks::freshCoinHook;

// With no home page or board on screen there is nothing to refresh.
void DataManagerLinks::freshWithDraw() {
    if (freshWithDrawHook) freshWithDrawHook();
}

void DataManagerLinks::freshCoin() {
    if (freshCoinHook) freshCoinHook();
}

void DataManagerLinks::Reset() {
    freshWithDrawHook = nullptr;
    freshCoinHook = nullptr;
}
