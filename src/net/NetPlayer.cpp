#include "net/NetPlayer.h"

#include "data/DataManager.h"
#include "engine/Log.h"
#include "net/SDKManager.h"

std::string NetPlayer::GameId() {
    SDKManager* sdk = SDKManager::Instance();
    return sdk ? sdk->GetGameId() : "";
}

// Not saved here: the figures reach the store with the record's next save.
void NetPlayer::ApplyConnect(bool bindWeChat, int adCoin, int adCount) {
    DataManager* dm = DataManager::Instance();
    PlayerData* record = dm ? dm->PlayerData() : nullptr;
    if (!record) {
        eng::Log::Error("NetWork: no player record to take the server's figures");
        return;
    }
    record->BindWeChat = bindWeChat;
    record->adCoin = adCoin;
    record->adCount = adCount;
}
