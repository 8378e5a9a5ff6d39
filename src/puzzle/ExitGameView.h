#pragma once
// The dialog of the board's back button: leave the stage (the energy stays spent) or play on.
#include "engine/Button.h"
#include "ui/DialogLock.h"
#include "ui/UIBase.h"

class ExitGameView : public UIBase {
  public:
    static constexpr const char* kViewName = "ui_exitGame";

    eng::Button* btnClose = nullptr;
    eng::Button* btnSure = nullptr;
    eng::Button* btnCancel = nullptr;
    DialogLock lock;  // delayTime

    void Init() override;
    void OnEnter(const UIParams& obj) override;
    void Update(float dt) override;

    void ClickSure();
    void ClickCancel();

    const char* TypeName() const override { return "ExitGameView"; }
    void DumpProps(nlohmann::json& props) const override;

  private:
    void bind();
    void setLocked(bool locked);
    bool _bound = false;
};
