#pragma once
// The rules of one attempt at a stage, apart from any widget: the countdown with its low-time
// warning, and when a full-screen advert follows a result dialog.
#include <functional>

// The attempt's countdown.
class StageClock {
  public:
    // The warning starts on the first frame with less than this many seconds left.
    static constexpr float kWarnBelow = 15;

    bool isUpdateTime = false;  // the countdown is running
    float remainTime = 0;       // seconds left
    bool isShowAni = false;     // the warning has started for this countdown

    struct Tick {
        bool warn = false;     // the warning starts on this frame
        bool expired = false;  // the time ran out on this frame
    };

    // A fresh countdown of that many seconds (a stage start, or extra time): running, warning reset.
    void start(float seconds);
    void pause() { isUpdateTime = false; }
    void resume() { isUpdateTime = true; }
    // One frame: nothing while stopped; otherwise the time runs down, the warning starts once
    // below kWarnBelow, and the time running below zero stops the countdown.
    Tick tick(float dt);

    // The whole seconds shown for a time left: nearest, ties to even (14.5 shows 14, 15.5 shows 16).
    static int shownSeconds(float remain);
};

// Whether a full-screen advert follows a result dialog: only once the level is above fullAdStage,
// and then with fullAdProp percent chance. roll(prop) is drawn only when the level qualifies.
bool FullScreenAdDue(int fullAdStage, int gameLevel, int fullAdProp, const std::function<bool(int)>& roll);
