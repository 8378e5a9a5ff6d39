/*
 * Declares a dialog that holds its widgets as plain pointers, null until bind finds them, and a
 * close lock that advances only through Update.
 */
#pragma once
// The energy dialog: watch one rewarded video for the "adEnergy" setting's worth of energy.
#include "engine/Button.h"
#include "engine/Text.h"
#include "features/RewardViewSupport.h"
#include "ui/UIBase.h"

class GetEnergyView : public UIBase {
  public:
    static constexpr const char* kViewName = "ui_getEnergy";

    eng::Button* btnSure = nullptr;
    eng::Button* btnEnergy = nullptr;
    eng::Text* descText = nullptr;
    eng::Text* energyText = nullptr;

    void Init() override;
    void OnEnter(const UIParams& obj) override;
    void Update(float dt) override { UpdateDelay(dt); }

    void energyHandler();
    void hideMe();
    void UpdateDelay(float dt) { _lock.Update(dt); }
    float delayTime() const { return _lock.delayTime(); }

    const char* TypeName() const override { return "GetEnergyView"; }

  private:
    void bind();
    // Set by the first bind; later calls return at once, so each button keeps a single listener
    // from this class.
    bool _bound = false;
    reward::CloseLock _lock;
};
