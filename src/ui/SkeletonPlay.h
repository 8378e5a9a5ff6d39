#pragma once
// Restarts the skeletal animation on its node on demand, from the setup pose.
#include <string>

#include "engine/SkeletonAnimation.h"

class SkeletonPlay : public eng::Behaviour {
  public:
    // Replays the configured starting animation with its loop flag.
    void Play();
    void Play(const std::string& animationName, bool loop);

    const char* TypeName() const override { return "SkeletonPlay"; }

  private:
    eng::SkeletonAnimation* skeleton();
    eng::SkeletonAnimation* _skeleton = nullptr;
};
