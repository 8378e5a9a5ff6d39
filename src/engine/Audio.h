#pragma once
// The mixer: SDL audio when a device opens, silence that still keeps time otherwise (headless
// runs, machines without sound). Players (AudioSource) hand it voices.
#include <memory>

namespace eng {

struct Voice;

class Audio {
  public:
    // Opens the device unless silent is asked for, on a thread of its own so that start-up does
    // not wait for it: false when silent. Until the device plays (and for good without one, which
    // is logged in one line) voices keep time silently.
    static bool Init(bool silent);
    static void Shutdown();
    static bool HasDevice();
    // Advances silent voices by game time (the frame calls this).
    static void Update(float dt);

    // Engine-internal: voice bookkeeping for players.
    static void Start(const std::shared_ptr<Voice>& v);
    static void Stop(const std::shared_ptr<Voice>& v);
    static bool Playing(const Voice& v);
    static double Position(const Voice& v);
    // Copies a player's settings into its voice (under the mixer's lock).
    static void Configure(Voice& v, float volume, bool loop, float pitch);
};

}  // namespace eng
