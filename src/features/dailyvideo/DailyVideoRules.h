#pragma once
// The daily-video list's limits: how many daily videos a record may watch, and the energy
// button's clock and advert kinds. No engine parts: times are clock ticks (100 ns).
#include <cstdint>

class DailyVideoRules {
  public:
    // Daily videos a player record may watch; the count is never reset.
    static constexpr int kMaxVideos = 20;
    static bool CanWatch(int todayVideoNum) { return todayVideoNum < kMaxVideos; }
};

// The energy-for-advert button of one list view: one accepted press per 30 seconds of wall
// clock, counted from the last accepted press; the first press is always accepted. The advert
// kind alternates over the whole run, interstitial first, whichever view object is pressed.
class EnergyAdClock {
  public:
    static constexpr int kCooldownSeconds = 30;
    static constexpr int64_t kTicksPerSecond = 10'000'000;

    enum class Advert { Interstitial, FullScreen };
    struct Press {
        bool accepted = false;
        // Seconds to wait, for the "ADCD" tip, when refused.
        int waitSeconds = 0;
        // The advert to show, when accepted.
        Advert advert = Advert::Interstitial;
    };

    Press press(int64_t nowTicks);

    // Which advert the next accepted press shows: false → interstitial, true → full-screen.
    static bool isVideo;
    // Moment of the last accepted press (ticks); 0, the minimum date-time, before the first.
    int64_t next = 0;
};
