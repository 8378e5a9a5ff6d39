#include "net/NetPlayer.h"

#include "net/SDKManager.h"

std::string NetPlayer::GameId() {
    SDKManager* sdk = SDKManager::Instance();
    return sdk ? sdk->GetGameId() : "";
}

// Repointed to the player record once it is part of the game.
void NetPlayer::ApplyConnect(bool, int, int) {}
