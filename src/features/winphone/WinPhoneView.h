#pragma once
// The win-a-phone screen: phone-chip and red-packet-chip progress, a daily sign-in calendar paying
// phone chips, an eight-cell turntable (one spin per five stages cleared) and a scrolling marquee.
// Every sign-in and spin is paid for with a rewarded video; the rules are WinPhoneData's.
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "features/winphone/TurntableRewardInfo.h"
#include "features/winphone/WinPhoneBaseInfo.h"
#include "ui/UIBase.h"

class LocalizationManager;
class PlayerData;
class WinPhoneDayItem;
class WinPhoneTurnTableItem;
struct WinPhoneTurntableRewardsConfig;

class WinPhoneView : public UIBase {
  public:
    static constexpr const char* kViewName = "ui_winPhone";
    static constexpr int kStagesPerSpin = 5;
    // ScrollView's travel towards the wheel: from -580 up by 25 a frame while below -100.
    static constexpr float kScrollFrom = -580;
    static constexpr float kScrollStopBelow = -100;
    static constexpr float kScrollStep = 25;

    eng::Button* btnClose = nullptr;
    eng::Button* btnPhone = nullptr;
    eng::Button* btnAddress = nullptr;
    eng::Button* btnRMB = nullptr;
    eng::Button* btnSign = nullptr;
    eng::Button* btnTurn = nullptr;
    eng::Text* titleTurnable = nullptr;
    eng::Text* countTurnable = nullptr;
    eng::Text* phoneName = nullptr;
    eng::Text* redPocketName = nullptr;
    std::vector<WinPhoneDayItem*> SignDayItems;
    std::vector<WinPhoneTurnTableItem*> TurnTableItems;
    eng::Slider* PhoneChipSlider = nullptr;
    eng::Slider* RMBChipSlider = nullptr;
    // The counts beside the bars ("12/100").
    eng::Text* PhoneChipText = nullptr;
    eng::Text* RMBChipText = nullptr;
    eng::Node* ScrollView = nullptr;
    eng::Text* Marquee = nullptr;
    float MarqueeeSpeed = 40;

    void Init() override;
    void OnEnter(const UIParams& obj) override;
    void Update(float dt) override;
    void OnDestroy() override;

    void hideMe();
    void showChangeTips();
    void signHandler();
    void ReadSignInfo(int phoneChip, int totalPhoneChipCount);
    void turnHandler();
    void ShowTurnOccludesSelect(int index);
    void HideTurnOccludesSelect(int index);
    void HideAllTurnOccludes();
    void UpdatePhoneChipSchedule();
    void UpdateRMBChipSchedule();
    std::vector<TurntableRewardInfo> transTurntableRewards(int currentRound);

    // What a test or the scene dump may look at.
    const WinPhoneBaseInfo& baseInfo() const { return _winPhoneBaseInfo; }
    bool canSign() const { return _canSign; }
    bool showingAd() const { return _showingAd; }
    const std::vector<std::string>& notices() const { return _notices; }
    const std::vector<TurntableRewardInfo>& rewardInfos() const { return _rewardInfos; }
    float currentDis() const { return _currentDis; }
    float addTime() const { return _addTime; }

    const char* TypeName() const override { return "WinPhoneView"; }
    void DumpProps(nlohmann::json& props) const override;

  private:
    void bind();
    void signReward();
    void turnReward();
    // False (after the tip) while the advert cooldown runs.
    bool adReady() const;
    void refreshCalendar();
    void refreshWheel();
    void refreshSpinCount();
    eng::Routine scrollToWheel();
    eng::Routine MoveTurnTable(int endIndex, int money, int rewardType, int count);
    void ShowAwardView(int endIndex, int money, int rewardType, int count);

    LocalizationManager* Lang = nullptr;
    PlayerData* _player = nullptr;
    WinPhoneBaseInfo _winPhoneBaseInfo;
    bool _canSign = false;
    int _hasSignCount = 0;
    std::vector<int> _signChipList;
    std::vector<TurntableRewardInfo> _rewardInfos;
    float _addTime = 0;
    bool _showingAd = false;
    std::vector<std::string> _notices;
    float _eachNoticeWeight = 30.5f;
    float _moveY = 0;
    eng::Vec2 _marqueeInitPosition;
    float _currentDis = 0;
    bool _bound = false;
};
