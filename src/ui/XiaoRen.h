#pragma once
// Two decorative figures that walk back and forth across the screen, pausing at each end.
#include "engine/Node.h"

class XiaoRen : public eng::Behaviour {
  public:
    static constexpr float kSpeed = 50;  // units per second
    static constexpr float kEdge = 385;  // turn at |x| >= this
    static constexpr float kPause = 3;   // seconds

    eng::Node* Ani1 = nullptr;
    eng::Node* Ani2 = nullptr;
    float stopTime1 = 0, stopTime2 = 0;
    bool isLeft1 = true, isLeft2 = true;

    void Update(float dt) override;
    const char* TypeName() const override { return "XiaoRen"; }

  private:
    static void walk(eng::Node* figure, float& stopTime, bool& isLeft, float dt);
};
