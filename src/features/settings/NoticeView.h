#pragma once
// A message with a confirm and a close button; for a moment after opening the confirm button is
// locked and the close button hidden.
#include "engine/Button.h"
#include "engine/Text.h"
#include "ui/DialogLock.h"
#include "ui/UIBase.h"

class NoticeView : public UIBase {
  public:
    static constexpr const char* kViewName = "ui_notice";

    eng::Button* btnClose = nullptr;
    eng::Button* btnSure = nullptr;
    eng::Text* desc = nullptr;
    DialogLock lock;  // delayTime

    void Init() override;
    // obj[0]: the message (anything but a string shows no message).
    void OnEnter(const UIParams& obj) override;
    void Update(float dt) override;
    void hideMe();

    const char* TypeName() const override { return "NoticeView"; }
    void DumpProps(nlohmann::json& props) const override;

  private:
    void bind();
    void unlock();
    bool _bound = false;
};
