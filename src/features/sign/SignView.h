#pragma once
// The seven-day sign-in calendar: a check mark on every day signed, a strip that grows with each
// sign-in, and the sign button (the first day free, the others after a rewarded video).
#include <vector>

#include "engine/Button.h"
#include "engine/DateTime.h"
#include "engine/Image.h"
#include "features/sign/SignItem.h"
#include "ui/UIBase.h"

class SignView : public UIBase {
  public:
    static constexpr const char* kViewName = "ui_sign";

    eng::Button* btnSign = nullptr;
    eng::Button* btnClose = nullptr;
    std::vector<SignItem*> SignDayItemList;
    eng::Image* progSign = nullptr;

    void Init() override;
    void OnEnter(const UIParams& obj) override;

    void signHandler();
    // Completes today's sign-in (at once on a free day, after the video otherwise).
    void ClickSignBack();
    // False when today is already signed (with the "sign_haveSignToday" tip when showTip).
    bool IsCanSign(bool showTip, eng::DateTime now);
    void freshPanel();
    void hideMe();

    const char* TypeName() const override { return "SignView"; }

  private:
    void bind();
    bool _bound = false;
    float _stripLeft = 0;
};
