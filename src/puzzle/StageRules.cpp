/*
 * Counts an attempt down frame by frame, reporting warning and expiry as one-frame events, and
 * decides on the advert.
 */
#include "puzzle/StageRules.h"

#include <cmath>
#include <limits>

void StageClock::start(float seconds) {
    isUpdateTime = true;
    remainTime = seconds;
    isShowAni = false;
}

StageClock::Tick StageClock::tick(float dt) {
    Tick t;
    if (!isUpdateTime) return t;
    remainTime -= dt;
    // isShowAni makes this fire once: 15.2 left minus 0.5 gives 14.7 and warns; resume() keeps the
    // flag, start() clears it.
    if (remainTime < kWarnBelow && !isShowAni) {
        isShowAni = true;
        t.warn = true;
    }
    if (remainTime < 0) {
        isUpdateTime = false;
        t.expired = true;
    }
    return t;
}

int StageClock::shownSeconds(float remain) {
    if (!std::isfinite(remain)) return 0;
    // nearbyint rounds half to even in the default rounding mode.
    double r = std::nearbyint(static_cast<double>(remain));
    // Clamped first, because casting a double outside int's range is undefined.
    constexpr double kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    if (r > kMax) return std::numeric_limits<int>::max();
    if (r < kMin) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

bool FullScreenAdDue(int fullAdStage, int gameLevel, int fullAdProp, const std::function<bool(int)>& roll) {
    // An empty roll counts as not due.
    return fullAdStage < gameLevel && roll && roll(fullAdProp);
}
