#include "net/NetPlayer.h"

// Repointed to the host bridge and the player record as they become part of the game.
std::string NetPlayer::GameId() {
    return "";
}

void NetPlayer::ApplyConnect(bool, int, int) {}
