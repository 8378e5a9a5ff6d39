#pragma once
// The reward dialog: the picture of what was gained (energy, phone chips or red-packet chips) and
// its amount; its buttons unlock after a short delay.
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "features/winphone/ERewardType.h"
#include "ui/DialogLock.h"
#include "ui/UIBase.h"

class RewardView : public UIBase {
  public:
    static constexpr const char* kViewName = "ui_reward";

    eng::Button* btnClose = nullptr;
    eng::Button* btnSure = nullptr;
    eng::Text* desc = nullptr;
    eng::Image* imgHb = nullptr;
    eng::Image* imgChip = nullptr;
    eng::Image* imgEnenry = nullptr;
    DialogLock lock;  // delayTime

    void Init() override;
    // obj[0]: the ERewardType, obj[1]: the amount (int).
    void OnEnter(const UIParams& obj) override;
    void Update(float dt) override;
    void hideMe();

    const char* TypeName() const override { return "RewardView"; }
    void DumpProps(nlohmann::json& props) const override;

  private:
    void unlock();
    void bind();
    bool _bound = false;
};
