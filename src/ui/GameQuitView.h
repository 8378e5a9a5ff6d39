#pragma once
// The prompt of the back key: leave the game, or stay where the player was.
#include "engine/Button.h"
#include "ui/UIBase.h"

class GameQuitView : public UIBase {
  public:
    static constexpr const char* kViewName = "ui_gamequit";

    eng::Button* btnSure = nullptr;    // leave the game
    eng::Button* btnCancel = nullptr;  // stay
    eng::Button* btnClose = nullptr;   // stay

    void Init() override;
    void ClickSure();
    void ClickCancel();

    const char* TypeName() const override { return "GameQuitView"; }

  private:
    void bind();
    bool _bound = false;
};
