#pragma once
// Keeps its rectangle at half its parent's height plus ExtraHeight, whatever the screen does.
#include "engine/Node.h"

class UIResize : public eng::Behaviour {
  public:
    float ExtraHeight = 0;

    void Awake() override;
    void Update(float dt) override;
    const char* TypeName() const override { return "UIResize"; }

  private:
    eng::Node* _transform = nullptr;
    eng::Node* _parent = nullptr;
};
