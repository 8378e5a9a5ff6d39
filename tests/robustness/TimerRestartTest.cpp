// A countdown restarted from its own handler (a repeating timer) must not free the running handler.
#include <gtest/gtest.h>

#include <string>

#include "data/Timer.h"

TEST(TimerRestart, HandlerMayStartTheTimerAgain) {
    Timer t;
    int fired = 0;
    std::string seen;
    std::function<void()> again;
    again = [&t, &fired, &again, &seen, label = std::string(64, 'x')] {
        ++fired;
        if (fired < 3) t.Start(1, again);
        seen = label;  // the closure is still read after the restart
    };
    t.Start(1, again);
    for (int i = 0; i < 5; ++i) t.Update(1);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(seen, std::string(64, 'x'));
    EXPECT_EQ(t.state(), Timer::State::Over);
}
