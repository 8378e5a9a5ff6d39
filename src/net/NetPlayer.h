#pragma once
#include <string>

// What the connect exchange needs from the rest of the game: the host's game id, and the player
// record that takes the server's figures.
class NetPlayer {
  public:
    static std::string GameId();
    static void ApplyConnect(bool bindWeChat, int adCoin, int adCount);
};
