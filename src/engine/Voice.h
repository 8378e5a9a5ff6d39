#pragma once
// One playing clip inside the mixer (engine-internal; fields guarded by the mixer's lock).
#include "engine/AudioClip.h"

namespace eng {

struct Voice {
    AudioClipPtr clip;
    double position = 0;  // in frames
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playing = false;
};

}  // namespace eng
