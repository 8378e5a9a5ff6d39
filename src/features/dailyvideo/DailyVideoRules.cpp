#include "features/dailyvideo/DailyVideoRules.h"

bool EnergyAdClock::isVideo = false;

EnergyAdClock::Press EnergyAdClock::press(int64_t nowTicks) {
    Press p;
    // Whole seconds since the last accepted press, the fraction dropped. Unsigned, so the
    // minimum date-time at the first press cannot overflow. A clock moved back behind the last
    // press leaves nothing to count from: the press is taken, rather than locking the button
    // until the clock catches up.
    if (nowTicks >= next) {
        auto elapsed = static_cast<int64_t>((static_cast<uint64_t>(nowTicks) - static_cast<uint64_t>(next)) /
                                            kTicksPerSecond);
        if (elapsed < kCooldownSeconds) {
            p.waitSeconds = kCooldownSeconds - static_cast<int>(elapsed);
            return p;
        }
    }
    next = nowTicks;
    p.accepted = true;
    p.advert = isVideo ? Advert::FullScreen : Advert::Interstitial;
    isVideo = !isVideo;
    return p;
}
