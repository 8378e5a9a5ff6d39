/*
 * Runs the list of video rewards and its two advert buttons. On entry freshContent pairs each
 * entry of the player's videos with the cell at the same index, cloning cells as needed. The video
 * button pays out only from the advert's callback, through VideoBack, while the energy button pays
 * as soon as its clock accepts the press. Both change the player's data through DataManager.
 */
#include "features/dailyvideo/DailyVideoView.h"

#include "data/DataManager.h"
#include "engine/DateTime.h"
#include "engine/Layouts.h"
#include "engine/Log.h"
#include "net/SDKManager.h"
#include "tables/Config.h"
#include "ui/UIManager.h"
#include "ui/ViewCatalog.h"

namespace {

// Null while there is no DataManager or no player record, so callers check it before use.
PlayerData* player() {
    auto* dm = DataManager::Instance();
    return dm ? dm->PlayerData() : nullptr;
}

}  // namespace

void DailyVideoView::bind() {
    // Init and OnEnter both call this; the flag keeps the three listeners from being added twice,
    // which would make one tap act twice.
    if (_bound) return;
    _bound = true;
    Pop = node()->FindDeep("panel");
    btnVideo = eng::Layouts::Bind<eng::Button>(node(), "btnVideo");
    btnEnergy = eng::Layouts::Bind<eng::Button>(node(), "btnEnergy");
    btnClose = eng::Layouts::Bind<eng::Button>(node(), "btnClose");
    content = eng::Layouts::BindNode(node(), "content");
    dailyPre = eng::Layouts::Bind<DailyVideoCell>(node(), "dailyPre");
    if (btnClose) btnClose->onClick.AddListener([this] { hideMe(); });
    if (btnEnergy) btnEnergy->onClick.AddListener([this] { energyHandler(); });
    if (btnVideo) btnVideo->onClick.AddListener([this] { videoHandler(); });
    // The template only serves for copies.
    if (dailyPre) dailyPre->node()->SetActive(false);
}

void DailyVideoView::Init() {
    UIBase::Init();
    bind();
}

void DailyVideoView::OnEnter(const UIParams& obj) {
    UIBase::OnEnter(obj);
    bind();
    freshContent();
    if (auto* sdk = SDKManager::Instance()) sdk->PlayFeedAd();
    // The close button is handed to the lock, which Update must keep feeding with time through
    // UpdateDelay.
    _lock.Start(btnClose, Config::Get<float>("delayTime"));
}

void DailyVideoView::freshContent() {
    PlayerData* p = player();
    if (!p) return;
    for (size_t i = 0; i < p->videos.size(); ++i)
        if (DailyVideoCell* cell = GetDailyCell(static_cast<int>(i))) cell->freshData(p->videos[i]);
}

// Returns the cell at this index, or clones one and appends it. One call adds at most one cell, so
// indices must be asked for in rising order from 0, as freshContent does; otherwise the new cell's
// position would not match count.
DailyVideoCell* DailyVideoView::GetDailyCell(int count) {
    if (count >= 0 && cells.size() > static_cast<size_t>(count)) return cells[static_cast<size_t>(count)];
    if (!dailyPre || !content) return nullptr;
    eng::Node* copy = eng::Layouts::Clone(dailyPre->node(), content);
    if (!copy) return nullptr;
    // The template was switched off in bind, so its copy has to be switched on.
    copy->SetActive(true);
    auto* cell = copy->GetComponent<DailyVideoCell>();
    if (cell) cells.push_back(cell);
    return cell;
}

void DailyVideoView::videoHandler() {
    PlayerData* p = player();
    if (!p) return;
    // Checked before the advert is requested, so a player at the limit does not sit through a
    // video for nothing. A count of 19 still passes; 20 gets the tip.
    if (!DailyVideoRules::CanWatch(p->todayVideoNum)) {
        reward::ShowTipByKey("DailyVideoMax");
        return;
    }
    auto* sdk = SDKManager::Instance();
    if (!sdk) {
        eng::Log::Error("DailyVideoView: no host bridge to ask for the daily video");
        return;
    }
    // The handler may outlive this view (a scene change while the video runs).
    eng::NodeRef self(node());
    sdk->PlayVideoAd(AdType::DailyVideo, [self] {
        if (auto* n = self.get())
            if (auto* view = n->GetComponent<DailyVideoView>()) view->VideoBack();
    });
}

void DailyVideoView::VideoBack() {
    auto* dm = DataManager::Instance();
    if (!dm) return;
    dm->AddVideoProgress();
    if (auto* ui = UIManager::Instance()) ui->ShowUI(views::kNotice, {reward::Text("DailyVideo_Showtip")});
    // Comes after AddVideoProgress, so that the new progress is part of what is saved.
    dm->SavePlayerData();
}

void DailyVideoView::energyHandler() {
    // The press changes the clock only when accepted, so tapping during the wait does not lengthen
    // it. A tap 12.7 seconds after the last accepted one counts as 12 and reports 18 seconds to
    // wait.
    EnergyAdClock::Press press = _energyClock.press(eng::Clock::Now().Ticks());
    if (!press.accepted) {
        reward::ShowTipByKey("ADCD", {eng::MakeFormatArg(press.waitSeconds)});
        return;
    }
    if (auto* sdk = SDKManager::Instance()) {
        if (press.advert == EnergyAdClock::Advert::FullScreen)
            sdk->PlayFullScreenAd(nullptr);
        else
            sdk->PlayInteractionAd(nullptr);
    }
    // Given at once: the advert is not waited for.
    if (auto* dm = DataManager::Instance()) dm->addEnengy(1);
}

void DailyVideoView::hideMe() {
    if (auto* ui = UIManager::Instance()) ui->CloseUI();
    reward::ContinueGame();
}
