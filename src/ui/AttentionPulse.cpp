/*
 * Scales the node along a sine around a resting size that is captured once, so repeated beats do
 * not drift.
 */
#include "ui/AttentionPulse.h"

#include <cmath>
#include <numbers>

void AttentionPulse::rest() {
    if (!_restKnown) {
        _restScale = node()->scale;
        _restKnown = true;
    }
    _phase = 0;
    node()->scale = _restScale;
}

void AttentionPulse::SetRunning(bool running) {
    rest();
    SetEnabled(running);
}

void AttentionPulse::Update(float dt) {
    if (!_restKnown) rest();
    _phase = std::fmod(_phase + dt / kPeriod, 1.f);
    // At phase 0.25 the sine is 1 and k is 1.08; at 0.75 it is 0.92.
    float k = 1 + kAmplitude * std::sin(_phase * 2 * std::numbers::pi_v<float>);
    node()->scale = {_restScale.x * k, _restScale.y * k};
}
