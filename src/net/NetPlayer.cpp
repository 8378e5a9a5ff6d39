#include "net/NetPlayer.h"

#include "engine/Log.h"
#include "net/SDKManager.h"

std::string NetPlayer::GameId() {
    SDKManager* sdk = SDKManager::Instance();
    return sdk ? sdk->host().GetGameId() : "";
}

eng::Signal<bool, int, int>& NetPlayer::connected() {
    static eng::Signal<bool, int, int> figures;
    return figures;
}

void NetPlayer::ApplyConnect(bool bindWeChat, int adCoin, int adCount) {
    if (connected().Emit(bindWeChat, adCoin, adCount) == 0)
        eng::Log::Error("NetWork: no player record to take the server's figures");
}
