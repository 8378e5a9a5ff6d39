#pragma once
#include <string>

#include "engine/Signal.h"

// What the connect exchange needs from the rest of the game: the host's game id, and whoever keeps
// the player's figures (the save store listens to connected()).
class NetPlayer {
  public:
    static std::string GameId();
    // The server's figures from a connect: bound to WeChat, advert coins, advert count.
    static eng::Signal<bool, int, int>& connected();
    static void ApplyConnect(bool bindWeChat, int adCoin, int adCount);
};
