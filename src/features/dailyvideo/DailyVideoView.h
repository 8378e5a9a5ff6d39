#pragma once
// The daily-video list: one progress bar per cash reward, pushed forward by every daily video,
// and a button that trades an interstitial or full-screen advert for one energy point.
#include <vector>

#include "engine/Button.h"
#include "engine/Node.h"
#include "features/RewardViewSupport.h"
#include "features/dailyvideo/DailyVideoCell.h"
#include "features/dailyvideo/DailyVideoRules.h"
#include "ui/UIBase.h"

class DailyVideoView : public UIBase {
  public:
    static constexpr const char* kViewName = "ui_dailyVideo";

    eng::Button* btnVideo = nullptr;
    eng::Button* btnEnergy = nullptr;
    eng::Button* btnClose = nullptr;
    eng::Node* content = nullptr;
    DailyVideoCell* dailyPre = nullptr;
    std::vector<DailyVideoCell*> cells;

    void Init() override;
    void OnEnter(const UIParams& obj) override;
    void Update(float dt) override { UpdateDelay(dt); }

    void videoHandler();
    // The daily video paid out.
    void VideoBack();
    void energyHandler();
    void hideMe();
    void freshContent();
    DailyVideoCell* GetDailyCell(int count);
    void UpdateDelay(float dt) { _lock.Update(dt); }
    float delayTime() const { return _lock.delayTime(); }
    // The energy button's clock, kept for the life of this view object.
    EnergyAdClock& energyClock() { return _energyClock; }

    const char* TypeName() const override { return "DailyVideoView"; }

  private:
    void bind();
    bool _bound = false;
    reward::CloseLock _lock;
    EnergyAdClock _energyClock;
};
