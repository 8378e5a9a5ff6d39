#pragma once
// Keeps its rectangle at half its parent's height plus ExtraHeight, whatever the screen does.
#include "engine/Node.h"

class UIResize : public eng::Behaviour {
  public:
    float ExtraHeight = 0;

    void Update(float dt) override;
    const char* TypeName() const override { return "UIResize"; }
};
