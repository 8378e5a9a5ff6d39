/*
 * Drives the win-a-phone screen from a cached copy of the player's record. OnEnter fills that
 * cache and the update and refresh methods draw from it, so code that changes the record must
 * bring the cache up to date before it redraws. A press on sign or turn passes quick checks
 * against the cache and starts a video. Its success callback then checks the record itself,
 * changes it, saves and shows the result. A spin is settled and stored before the wheel moves,
 * which leaves MoveTurnTable and ShowAwardView to present it. The flag _showingAd is shared by
 * both buttons, so a pending video for one also holds back the other.
 */
#include "features/winphone/WinPhoneView.h"

#include <algorithm>

#include "data/DataManager.h"
#include "data/TimeUtils.h"
#include "engine/Layouts.h"
#include "engine/Log.h"
#include "features/winphone/ERewardType.h"
#include "features/winphone/WinPhoneDayItem.h"
#include "features/winphone/WinPhoneMotion.h"
#include "features/winphone/WinPhoneTurnTableItem.h"
#include "net/SDKManager.h"
#include "puzzle/PuzzleControl.h"
#include "tables/Config.h"
#include "tables/LocalizationManager.h"
#include "tables/TableManager.h"
#include "tables/WinPhoneMiscTbl.h"
#include "tables/WinPhoneNoticeConfigTbl.h"
#include "tables/WinPhoneTurntableRewardsTbl.h"
#include "ui/AtlasManager.h"
#include "ui/TipsView.h"
#include "ui/UIManager.h"
#include "ui/ViewCatalog.h"

namespace {

// Without a TipsView the message is dropped and the caller carries on.
void tip(const std::string& key, const std::vector<eng::FormatArg>& pars = {}) {
    if (TipsView* tips = TipsView::Instance()) tips->ShowByKey(key, pars);
}

void save() {
    if (DataManager* dm = DataManager::Instance()) dm->SavePlayerData();
}

// The view a host callback belongs to, or null when the screen has gone since the advert began.
WinPhoneView* alive(const eng::NodeRef& ref) {
    return ref ? ref->GetComponent<WinPhoneView>() : nullptr;
}

// Energy has no case of its own: it takes the default icon, as would a reward type not listed
// here.
const char* iconFor(int rewardType) {
    switch (rewardType) {
        case WinPhoneMiscTbl::HUAWEI_CHIP:
            return "ui_icon_sj";
        case WinPhoneMiscTbl::RMB_CHIP:
            return "ui_icon_hb_2";
        default:
            return "ui_icon_tl";
    }
}

// A chip bar's count out of the 100 that fill it.
std::string chipProgress(int count) {
    // Without localization the text is built plainly, so a count of 12 reads "12/100".
    LocalizationManager* lang = LocalizationManager::Instance();
    return lang ? lang->GetStringFormat("winphone_chip_progress", count) : std::to_string(count) + "/100";
}

}  // namespace

// Runs its body once, although both Init and OnEnter call it. Widgets are tested for null before
// use elsewhere, so a layout lacking one loses that part of the screen rather than the whole.
void WinPhoneView::bind() {
    if (_bound) return;
    _bound = true;
    eng::Node* n = node();
    btnClose = eng::Layouts::Bind<eng::Button>(n, "btnClose");
    btnPhone = eng::Layouts::Bind<eng::Button>(n, "btnPhone");
    btnAddress = eng::Layouts::Bind<eng::Button>(n, "btnAddress");
    btnRMB = eng::Layouts::Bind<eng::Button>(n, "btnRMB");
    btnSign = eng::Layouts::Bind<eng::Button>(n, "btnSign");
    btnTurn = eng::Layouts::Bind<eng::Button>(n, "btnTurn");
    titleTurnable = eng::Layouts::Bind<eng::Text>(n, "titleTurnable");
    countTurnable = eng::Layouts::Bind<eng::Text>(n, "countTurnable");
    phoneName = eng::Layouts::Bind<eng::Text>(n, "phoneName");
    redPocketName = eng::Layouts::Bind<eng::Text>(n, "redPocketName");
    PhoneChipSlider = eng::Layouts::Bind<eng::Slider>(n, "PhoneChipSlider");
    RMBChipSlider = eng::Layouts::Bind<eng::Slider>(n, "RMBChipSlider");
    PhoneChipText = eng::Layouts::Bind<eng::Text>(n, "PhoneChipText");
    RMBChipText = eng::Layouts::Bind<eng::Text>(n, "RMBChipText");
    ScrollView = eng::Layouts::BindNode(n, "ScrollView");
    Marquee = eng::Layouts::Bind<eng::Text>(n, "Marquee");
    // The order of these two lists carries meaning: calendar cell 0 is day 1, and a reward's index
    // picks the wheel cell that shows it and lights up for it.
    SignDayItems = n->GetComponentsInChildren<WinPhoneDayItem>(true);
    TurnTableItems = n->GetComponentsInChildren<WinPhoneTurnTableItem>(true);
    for (WinPhoneTurnTableItem* cell : TurnTableItems) cell->bind();
    // A wrong cell count is logged and no more; the index checks in refreshWheel and the highlight
    // methods keep a short wheel within bounds.
    if (TurnTableItems.size() != WinPhoneMotion::kCells)
        eng::Log::Error("WinPhoneView: the wheel has " + std::to_string(TurnTableItems.size()) +
                        " cells, not 8");
}

void WinPhoneView::Init() {
    UIBase::Init();
    bind();
    // The resting place must be recorded before Update moves the text, because every later
    // position is worked out from it.
    if (Marquee) _marqueeInitPosition = Marquee->node()->localPosition;
    _currentDis = 0;
    _notices.clear();
    if (btnClose) btnClose->onClick.AddListener([this] { hideMe(); });
    // These three buttons share one action, a tip, and change nothing in the record.
    for (eng::Button* b : {btnPhone, btnAddress, btnRMB})
        if (b) b->onClick.AddListener([this] { showChangeTips(); });
    if (btnSign) btnSign->onClick.AddListener([this] { signHandler(); });
    if (btnTurn) btnTurn->onClick.AddListener([this] { turnHandler(); });
}

// The scroll and wheel routines use this view's members after every wait, so they must not resume
// once it is gone.
void WinPhoneView::OnDestroy() {
    StopAllRoutines();
}

void WinPhoneView::OnEnter(const UIParams& obj) {
    UIBase::OnEnter(obj);
    bind();
    // A screen left during the wheel's turn opens afresh: the gain was stored before it turned.
    StopAllRoutines();
    DataManager* dm = DataManager::Instance();
    // Stays null without a record; signReward and turnReward test it and then grant nothing.
    _player = dm ? dm->PlayerData() : nullptr;
    Lang = LocalizationManager::Instance();
    // Falls back to the key itself when there is no localization, so a label still shows
    // something.
    auto text = [this](const std::string& key, const std::vector<eng::FormatArg>& pars = {}) {
        return Lang ? Lang->GetStringFormatArgs(key, pars) : key;
    };
    if (phoneName) phoneName->SetText(text("winphone_phone_name"));
    if (redPocketName) redPocketName->SetText(text("winphone_redpocket_name"));
    auto misc = TableManager::GetTable<WinPhoneMiscTbl>();
    auto rewards = TableManager::GetTable<WinPhoneTurntableRewardsTbl>();
    auto noticeTbl = TableManager::GetTable<WinPhoneNoticeConfigTbl>();
    if (_player) {
        WinPhoneData& data = _player->winphoneData;
        // This answer is a snapshot for the button and the first check; signReward asks the same
        // question of the record again when the video has paid.
        _canSign = TimeUtils::IsDailyFirst(data.GetLastSignTime().Ticks());
        _signChipList = misc ? misc->GetSignPhoneChipList() : std::vector<int>{};
        _hasSignCount = data.HasSignCount;
        // These counts are copies: turnReward rebuilds them after a spin, and ReadSignInfo updates
        // the phone chips after a sign-in.
        _winPhoneBaseInfo = WinPhoneBaseInfo(data.GetRemainPlayCount(_player->GameLevel), data.PhoneChipCount,
                                             data.RMBChipCount);
        // The round is brought up to date before the rewards are read, since the next line takes
        // the pool of CurrentRound. In the other order the cells could show a round that has just
        // ended.
        if (rewards && rewards->UpdateTurntableRewardPoolRound(data)) save();
        _rewardInfos = transTurntableRewards(data.CurrentRound);
        _notices = noticeTbl ? noticeTbl->GetWinPhoneNotices() : std::vector<std::string>{};
        save();
    } else {
        eng::Log::Error("WinPhoneView: no player record");
    }

    UpdatePhoneChipSchedule();
    UpdateRMBChipSchedule();
    refreshCalendar();
    // With today's sign-in used and spins left, the wheel is what remains to do, so the screen
    // scrolls there by itself. The ScrollView test here also covers the routine, which makes none
    // of its own.
    if (!_canSign && _winPhoneBaseInfo.remainPlayCount > 0 && ScrollView) StartRoutine(scrollToWheel());
    if (titleTurnable) titleTurnable->SetText(text("winphone_turntable_title", {int64_t{kStagesPerSpin}}));
    refreshSpinCount();
    refreshWheel();
    if (Marquee && !_notices.empty()) {
        // One line per notice with no line break after the last, which matches the notice count
        // that Update hands to the marquee step.
        std::string joined;
        for (size_t i = 0; i < _notices.size(); ++i) joined += (i ? "\n" : "") + _notices[i];
        Marquee->SetText(joined);
    }
    // A wheel stopped part way by StopAllRoutines, or one that finished earlier, leaves a cell
    // lit; opening the screen clears it.
    HideAllTurnOccludes();
    // Both buttons answer again, even if the previous visit ended with a video still pending.
    _showingAd = false;
}

void WinPhoneView::refreshCalendar() {
    if (btnSign)
        if (AtlasManager* atlas = AtlasManager::Instance()) atlas->SetButtonEnable(btnSign, _canSign);
    // Days beyond the last cell are logged and left out; both loops below stay within the cells
    // that exist.
    if (_signChipList.size() > SignDayItems.size())
        eng::Log::Error("WinPhoneView: the calendar has " + std::to_string(_signChipList.size()) +
                        " days but the screen only " + std::to_string(SignDayItems.size()) + " cells");
    // Cells past a shorter calendar have no day to show.
    for (size_t k = 0; k < SignDayItems.size(); ++k)
        SignDayItems[k]->node()->SetActive(k < _signChipList.size());
    // Counts days from 1 because setData receives the day number, while both lists start at 0: day
    // 3 uses cell 2 and chip entry 2.
    for (size_t n = 1; n <= _signChipList.size() && n <= SignDayItems.size(); ++n)
        SignDayItems[n - 1]->setData(_hasSignCount, static_cast<int>(n), _signChipList[n - 1]);
}

// Shows the cached number, so _winPhoneBaseInfo has to be rebuilt before this is called after a
// spin.
void WinPhoneView::refreshSpinCount() {
    if (!countTurnable) return;
    int64_t left = _winPhoneBaseInfo.remainPlayCount;
    countTurnable->SetText(Lang ? Lang->GetStringFormat("winphone_left_times", left) : "winphone_left_times");
}

void WinPhoneView::refreshWheel() {
    AtlasManager* atlas = AtlasManager::Instance();
    // Stops at the shorter list; a cell with no reward of its own keeps what it showed before.
    for (size_t k = 0; k < _rewardInfos.size() && k < TurnTableItems.size(); ++k) {
        const TurntableRewardInfo& info = _rewardInfos[k];
        WinPhoneTurnTableItem* cell = TurnTableItems[k];
        if (cell->ReardName) cell->ReardName->SetText(info.rewardName);
        if (!cell->Icon) continue;
        cell->Icon->SetSprite(atlas ? atlas->GetSprite(iconFor(info.rewardType)) : nullptr);
        // The native size comes from the sprite just set, so it must follow SetSprite. The scale
        // then shrinks the result: an icon 100 wide shows at 50 for a red-packet chip and at 60
        // for the other types.
        cell->Icon->SetNativeSize();
        float s = info.rewardType == WinPhoneMiscTbl::RMB_CHIP ? 0.5f : 0.6f;
        cell->Icon->node()->scale = {s, s};
    }
}

// Moves by a fixed step per frame, so its duration depends on the frame rate. From -580, nineteen
// steps of 25 reach -105, still below -100, so a twentieth follows and the list rests at -80,
// slightly past the limit.
eng::Routine WinPhoneView::scrollToWheel() {
    ScrollView->localPosition.y = kScrollFrom;
    co_await eng::NextFrame{};
    while (ScrollView->localPosition.y < kScrollStopBelow) {
        ScrollView->localPosition.y += kScrollStep;
        co_await eng::NextFrame{};
    }
}

void WinPhoneView::Update(float dt) {
    if (_notices.empty() || !Marquee) return;
    _moveY = _eachNoticeWeight * static_cast<float>(_notices.size());
    _currentDis =
        WinPhoneMotion::MarqueeStep(_currentDis, dt, MarqueeeSpeed, static_cast<int>(_notices.size()));
    // Built from the resting place plus the offset, so _currentDis alone carries the marquee's
    // progress and the x position stays fixed.
    Marquee->node()->localPosition = {_marqueeInitPosition.x, _marqueeInitPosition.y + _currentDis};
}

void WinPhoneView::hideMe() {
    if (UIManager* ui = UIManager::Instance()) ui->CloseUI();
    // Opened over a stage, the screen paused its countdown.
    if (PuzzleControl* board = PuzzleControl::Instance()) board->stage().continueGame();
}

void WinPhoneView::showChangeTips() {
    tip("winphone_tips");
}

// Without a DataManager there is no cooldown to read and the answer is true. The tip quotes the
// ADCD setting, with 3 as its default, rather than the time that is left.
bool WinPhoneView::adReady() const {
    DataManager* dm = DataManager::Instance();
    if (dm && dm->ADCDTimes() > 0) {
        tip("adcdtiming", {int64_t{Config::Get<int>("ADCD", 3)}});
        return false;
    }
    return true;
}

// A press during a pending video is ignored without a tip; the other refusals, a missing
// SDKManager aside, tell the player why. Nothing is granted here, as that waits for the success
// callback.
void WinPhoneView::signHandler() {
    if (_showingAd) return;
    if (!_canSign) {
        tip("winphone_signed");
        return;
    }
    if (!adReady()) return;
    SDKManager* sdk = SDKManager::Instance();
    if (!sdk) return;
    // Set before the call, so that a callback arriving at once can still clear it. Set afterwards,
    // it would stay true and block both buttons.
    _showingAd = true;
    // The callbacks hold a reference to the node instead of this view, because the screen may be
    // closed while the video plays.
    sdk->PlayVideoAd(
        AdType::WinPhone,
        [ref = node()->Ref()] {
            if (WinPhoneView* view = alive(ref)) view->signReward();
        },
        // A video that did not pay leaves the screen answering presses again.
        [ref = node()->Ref()] {
            if (WinPhoneView* view = alive(ref)) view->_showingAd = false;
        });
}

// Decides from the record and not from _canSign, which was read when the screen opened and may be
// out of date by the time the video ends.
void WinPhoneView::signReward() {
    _showingAd = false;
    if (!_player) return;
    WinPhoneData& data = _player->winphoneData;
    // The range test protects the index below and also covers a finished calendar: with 7 days and
    // 7 sign-ins, index 7 is past the end and the tip is shown instead.
    if (TimeUtils::IsDailyFirst(data.GetLastSignTime().Ticks()) && data.HasSignCount >= 0 &&
        data.HasSignCount < static_cast<int>(_signChipList.size())) {
        // The number of sign-ins made is also the index of the next day's chips: after 2 sign-ins,
        // entry 2 pays day 3. It is read before Sign changes the record.
        int chip = _signChipList[data.HasSignCount];
        data.Sign(chip);
        save();
        ReadSignInfo(chip, data.PhoneChipCount);
    } else {
        tip("winphone_signed");
    }
}

// Brings the cache in line with a sign-in already stored, then redraws and opens the reward
// dialog. It writes nothing to the record, so it belongs after Sign and counts one day per call.
void WinPhoneView::ReadSignInfo(int phoneChip, int totalPhoneChipCount) {
    _winPhoneBaseInfo.huaWeiChipCount = totalPhoneChipCount;
    _canSign = false;
    ++_hasSignCount;
    UpdatePhoneChipSchedule();
    refreshCalendar();
    if (UIManager* ui = UIManager::Instance())
        ui->ShowTopUi(views::kReward, {ERewardType::WinPhone_PhoneChip, phoneChip});
}

// Follows the same path as signHandler, with the cached spin count as the first check; turnReward
// tests the record's own count before it spends a spin.
void WinPhoneView::turnHandler() {
    if (_showingAd) return;
    if (_winPhoneBaseInfo.remainPlayCount < 1) {
        tip("winphone_no_drawtimes");
        return;
    }
    if (!adReady()) return;
    SDKManager* sdk = SDKManager::Instance();
    if (!sdk) return;
    _showingAd = true;
    sdk->PlayVideoAd(
        AdType::WinPhone,
        [ref = node()->Ref()] {
            if (WinPhoneView* view = alive(ref)) view->turnReward();
        },
        // A video that did not pay leaves the screen answering presses again.
        [ref = node()->Ref()] {
            if (WinPhoneView* view = alive(ref)) view->_showingAd = false;
        });
}

void WinPhoneView::turnReward() {
    _showingAd = false;
    // The previous spin left its end cell lit, and the new run should start from a dark wheel.
    HideAllTurnOccludes();
    if (!_player) return;
    WinPhoneData& data = _player->winphoneData;
    if (data.GetRemainPlayCount(_player->GameLevel) < 1) {
        tip("winphone_noCount");
        return;
    }
    auto rewards = TableManager::GetTable<WinPhoneTurntableRewardsTbl>();
    if (!rewards) return;
    std::optional<WinPhoneTurntableRewardsConfig> reward = rewards->RandomTurntableReward(data);
    if (!reward) {
        // When the draw yields nothing, the first energy record of the current round stands in for
        // it, so the spin still pays and the wheel has a cell to stop on.
        const auto& pool = rewards->GetPool(data.CurrentRound);
        auto energy = std::find_if(pool.begin(), pool.end(),
                                   [](const auto& r) { return r.rewardType == WinPhoneMiscTbl::ENERGY; });
        if (energy == pool.end()) {
            // The spin is not spent: the table gives nothing to land on.
            eng::Log::Error("WinPhoneView: round " + std::to_string(data.CurrentRound) +
                            " has no energy record to fall back on; the spin is kept");
            return;
        }
        // Copies the record, so the reward stays valid when the round is updated further down.
        reward = *energy;
    }
    // From here the spin counts as used; each early return above leaves the record's spins as they
    // were.
    data.DoPlay(*reward, _player);
    _winPhoneBaseInfo =
        WinPhoneBaseInfo(data.GetRemainPlayCount(_player->GameLevel), data.PhoneChipCount, data.RMBChipCount);
    // The spin is spent as the wheel starts; what it pays shows when it stops.
    refreshSpinCount();
    // Follows DoPlay so that the round is judged with this spin included. The result can be
    // ignored because the save below runs either way.
    rewards->UpdateTurntableRewardPoolRound(data);
    // Stays 0 for chip rewards, and ShowAwardView relies on that to tell them apart. Energy of 5
    // travels as money 5, while 3 red-packet chips travel as money 0 with count 3.
    int energy = reward->rewardType == WinPhoneMiscTbl::ENERGY ? reward->count : 0;
    if (energy > 0)
        if (DataManager* dm = DataManager::Instance()) dm->addEnengy(energy);
    // One save covers the spin, the round and the energy. It comes before the animation, so
    // leaving during the turn loses the show and not the reward.
    save();
    StartRoutine(MoveTurnTable(reward->rewardIndex, energy, reward->rewardType, reward->count));
}

// Lights one cell per step for that step's own time. It changes no reward, so it can be stopped at
// any wait.
eng::Routine WinPhoneView::MoveTurnTable(int endIndex, int money, int rewardType, int count) {
    std::vector<WinPhoneMotion::Step> steps = WinPhoneMotion::WheelSteps(endIndex);
    // A cell that cannot be reached skips the animation but still opens the dialog, because the
    // reward is already in the record.
    if (steps.empty() || endIndex >= static_cast<int>(TurnTableItems.size())) {
        eng::Log::Error("WinPhoneView: the drawn cell " + std::to_string(endIndex) + " is not on the wheel");
        ShowAwardView(endIndex, money, rewardType, count);
        co_return;
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        const WinPhoneMotion::Step& step = steps[i];
        _addTime = step.seconds;
        ShowTurnOccludesSelect(step.cell);
        co_await eng::WaitSeconds{step.seconds};
        // The end cell stays lit under the dialog.
        if (i + 1 < steps.size()) HideTurnOccludesSelect(step.cell);
    }
    ShowAwardView(endIndex, money, rewardType, count);
}

// The chip bars move here and not in turnReward, so they don't give away the result while the
// wheel turns.
void WinPhoneView::ShowAwardView(int endIndex, int money, int rewardType, int count) {
    save();
    UpdatePhoneChipSchedule();
    UpdateRMBChipSchedule();
    refreshSpinCount();
    // The dialog shows what was granted: after a round advance in this visit the cells still show the
    // round the screen opened with.
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    // A positive money value means energy and is tested first. An energy reward with a count of 0
    // matches no branch and opens no dialog.
    if (money > 0) {
        ui->ShowTopUi(views::kReward, {ERewardType::Energy, money});
    } else if (rewardType == WinPhoneMiscTbl::RMB_CHIP) {
        ui->ShowTopUi(views::kReward, {ERewardType::WinPhone_MoneyChip, count});
    } else if (rewardType == WinPhoneMiscTbl::HUAWEI_CHIP) {
        ui->ShowTopUi(views::kReward, {ERewardType::WinPhone_PhoneChip, count});
    }
}

// An index outside the wheel is ignored, so a step aimed at a missing cell passes its time with
// nothing lit.
void WinPhoneView::ShowTurnOccludesSelect(int index) {
    if (index >= 0 && index < static_cast<int>(TurnTableItems.size()))
        TurnTableItems[index]->OccludeActive(true);
}

void WinPhoneView::HideTurnOccludesSelect(int index) {
    if (index >= 0 && index < static_cast<int>(TurnTableItems.size()))
        TurnTableItems[index]->OccludeActive(false);
}

void WinPhoneView::HideAllTurnOccludes() {
    for (WinPhoneTurnTableItem* cell : TurnTableItems) cell->OccludeActive(false);
}

// The bar takes a fraction: 12 chips give 0.12. Dividing by 100.0f matters, as whole-number
// division would show 0 until the hundredth chip.
void WinPhoneView::UpdatePhoneChipSchedule() {
    if (PhoneChipSlider) PhoneChipSlider->SetValue(_winPhoneBaseInfo.huaWeiChipCount / 100.0f);
    if (PhoneChipText) PhoneChipText->SetText(chipProgress(_winPhoneBaseInfo.huaWeiChipCount));
}

void WinPhoneView::UpdateRMBChipSchedule() {
    if (RMBChipSlider) RMBChipSlider->SetValue(_winPhoneBaseInfo.RMBChipCount / 100.0f);
    if (RMBChipText) RMBChipText->SetText(chipProgress(_winPhoneBaseInfo.RMBChipCount));
}

// Keeps the pool's order, which is what ties entry k to wheel cell k. Without the table the list
// is empty and refreshWheel leaves the cells alone.
std::vector<TurntableRewardInfo> WinPhoneView::transTurntableRewards(int currentRound) {
    std::vector<TurntableRewardInfo> infos;
    auto rewards = TableManager::GetTable<WinPhoneTurntableRewardsTbl>();
    if (!rewards) return infos;
    for (const auto& r : rewards->GetPool(currentRound))
        infos.emplace_back(r.rewardType, r.rewardName, r.count);
    return infos;
}

// Reports the screen's cached values, which can differ from the record, for example when the day
// changes while it is open.
void WinPhoneView::DumpProps(nlohmann::json& props) const {
    UIBase::DumpProps(props);
    props["canSign"] = _canSign;
    props["remainPlayCount"] = _winPhoneBaseInfo.remainPlayCount;
    props["huaWeiChipCount"] = _winPhoneBaseInfo.huaWeiChipCount;
    props["RMBChipCount"] = _winPhoneBaseInfo.RMBChipCount;
    props["showingAd"] = _showingAd;
}
