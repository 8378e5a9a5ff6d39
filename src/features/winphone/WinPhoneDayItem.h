#pragma once
// One day of the win-a-phone sign-in calendar: its day and chip captions, and the signed mark.
#include "engine/Text.h"
#include "ui/UIItemBase.h"

class WinPhoneDayItem : public UIItemBase {
  public:
    eng::Text* Day1 = nullptr;
    eng::Text* Day2 = nullptr;
    eng::Text* RewardName1 = nullptr;
    eng::Text* RewardName2 = nullptr;
    eng::Node* Signed = nullptr;

    // Day index (from 1) paying num chips; signed when index <= hasSign.
    void setData(int hasSign, int index, int num);

    std::unique_ptr<eng::Component> Clone() const override { return std::make_unique<WinPhoneDayItem>(); }
    const char* TypeName() const override { return "WinPhoneDayItem"; }

  private:
    void bind();
    bool _bound = false;
};
