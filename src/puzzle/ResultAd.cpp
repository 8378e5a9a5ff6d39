/*
 * Gathers the two settings and the player's level, leaves the decision to FullScreenAdDue and
 * starts the advert without a callback.
 */
#include "puzzle/ResultAd.h"

#include "data/DataManager.h"
#include "data/Utils.h"
#include "net/SDKManager.h"
#include "puzzle/StageRules.h"
#include "tables/Config.h"

void ResultAd::AfterResultDialog() {
    DataManager* data = DataManager::Instance();
    PlayerData* player = data ? data->PlayerData() : nullptr;
    // Without player data the level counts as 0, which a FullAdStage of 0 or more rules out.
    int level = player ? player->GameLevel : 0;
    bool due = FullScreenAdDue(Config::Get<int>("FullAdStage"), level, Config::Get<int>("FullAdProp"),
                               [](int prop) { return Utils::RandomResult(prop); });
    if (!due) return;
    if (SDKManager* sdk = SDKManager::Instance()) sdk->PlayFullScreenAd(nullptr);
}
