#pragma once
// The dialog when the countdown runs out, over the board: watch a video for extra time, or give up.
#include "engine/Button.h"
#include "engine/Text.h"
#include "ui/DialogLock.h"
#include "ui/UIBase.h"

class GameFailView : public UIBase {
  public:
    static constexpr const char* kViewName = "ui_gameFail";

    eng::Button* btnTime = nullptr;
    eng::Button* btnSure = nullptr;
    eng::Button* btnClose = nullptr;
    eng::Text* desc = nullptr;
    DialogLock lock;  // delayTime

    void Init() override;
    void OnEnter(const UIParams& obj) override;
    void Update(float dt) override;

    // btnTime: extra time once a video has paid out.
    void continueGame();
    // Give up: back to the home page, the level unchanged.
    void hideMe();

    const char* TypeName() const override { return "GameFailView"; }
    void DumpProps(nlohmann::json& props) const override;

  private:
    void bind();
    void unlock();
    bool _bound = false;
};
