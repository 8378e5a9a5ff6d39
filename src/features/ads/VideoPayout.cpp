#include "features/ads/VideoPayout.h"

#include "data/DataManager.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "net/AddAdCountReq.h"
#include "net/NetWork.h"
#include "net/SDKManager.h"
#include "tables/LocalizationManager.h"
#include "ui/TipsView.h"

VideoPayout::VideoPayout()
    : _paid(SDKManager::videoPaid().Connect([](const std::string& data, AdType type) { Take(data, type); })) {
}

void VideoPayout::Take(const std::string& data, AdType type) {
    DataManager* dm = DataManager::Instance();
    ::PlayerData* player = dm ? dm->PlayerData() : nullptr;
    if (!player) {
        eng::Log::Error("VideoPayout: no player record to credit the advert to");
        return;
    }
    // Daily videos pay through their own progress bars.
    if (!EarnsAdCoin(type)) return;
    if (!SDKManager::InAudit()) {
        // The host said the video paid out, so the coin stays even when its advert information is
        // unreadable; only the report, which would carry nothing true, is skipped (logged by the reader).
        if (auto info = AAdInfo::FromHostText(data)) Report(*info, type);
        auto* texts = LocalizationManager::Instance();
        std::string tip = texts ? texts->GetString("watch_vedio") : "watch_vedio";
        if (auto* tips = TipsView::Instance())
            tips->Show(tip);
        else
            eng::Log::Info("VideoPayout: no tip view on screen; not shown: " + tip);
    }
    player->AddAdCount(type);
    dm->SavePlayerData();
}

void VideoPayout::Report(const AAdInfo& info, AdType adType) {
    auto* net = NetWork::Instance();
    if (!net) {
        eng::Log::Error("VideoPayout: no server connection; addadcount was not sent");
        return;
    }
    AddAdCountReq req;
    req.adType = static_cast<int>(adType);
    req.aAdInfo = info;
    net->SendReport("addadcount", eng::ToJson(req));
}
