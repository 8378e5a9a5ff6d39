#pragma once
// A gentle beat of its node's scale that draws the eye to an entry; disabled, the node rests at
// its own size.
#include "engine/Node.h"

class AttentionPulse : public eng::Behaviour {
  public:
    static constexpr float kPeriod = 0.8f;
    static constexpr float kAmplitude = 0.08f;

    void Update(float dt) override;
    // Enables or disables the beat; either way it starts again from rest.
    void SetRunning(bool running);

    float phase() const { return _phase; }
    const char* TypeName() const override { return "AttentionPulse"; }

  private:
    void rest();
    float _phase = 0;
    bool _restKnown = false;
    eng::Vec2 _restScale{1, 1};
};
