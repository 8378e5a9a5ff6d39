#pragma once
// The player record's and the save store's calls into parts of the game that are not in the build
// yet (the device identifier, the server, the tips view, the home page and the board), each behind
// one door so it can be pointed at its owner when that lands.
#include <string>

#include "net/AAdInfo.h"
#include "net/AdType.h"

class DataManagerLinks {
  public:
    // The device's unique identifier, "" when there is none.
    static std::string deviceIdentifier();

    // Server messages.
    static void sendAddAdCount(AdType type, const AAdInfo& info);
    static void sendSyncAdCount();
    static void sendWithDraw(int id);

    // Views.
    static void showTipByKey(const std::string& key);
    static void freshWithDraw();
    static void freshCoin();
};
