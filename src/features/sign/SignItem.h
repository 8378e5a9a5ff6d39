#pragma once
// One day of the sign-in calendar: its caption, and a check mark once that day is signed.
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "tables/SignConfig.h"
#include "ui/UIItemBase.h"

class SignItem : public UIItemBase {
  public:
    eng::Image* BG = nullptr;
    eng::Text* DayNum = nullptr;
    eng::Node* Gou = nullptr;

    void Awake() override;
    void Start() override;
    // Draws calendar day `day` (from 1); config is the day's record, not needed to draw it.
    void setData(const SignConfig* config, int day);

    std::unique_ptr<eng::Component> Clone() const override { return std::make_unique<SignItem>(); }
    const char* TypeName() const override { return "SignItem"; }

  private:
    void bind();
    bool _bound = false;
};
