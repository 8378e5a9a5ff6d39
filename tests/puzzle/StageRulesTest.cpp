// The attempt's countdown, the dialog lock and the full-screen advert rule, without widgets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/Utils.h"
#include "engine/Random.h"
#include "puzzle/StageRules.h"
#include "ui/DialogLock.h"

// These tests feed chosen time steps to the countdown and the dialog lock and read what each tick
// reports, with no scene behind them. The steps that must land exactly on a limit are halves,
// quarters and eighths of a second, which floats hold without rounding, so "exactly 15" and
// "exactly 0" can be checked. The advert rule takes its roll as a function, so one test can pass
// in the real draw and then a counter.
TEST(StageClock, ShownSecondsRoundToNearestWithTiesToEven) {
    // Ties go to the even neighbour: 14.5 gives 14 and 15.5 gives 16. The last two rows matter
    // because converting NaN or a float too large for an int is undefined, so they need results of
    // their own: 0 and the largest int.
    const struct {
        float remain;
        int shown;
    } cases[] = {
        {14.5f, 14},
        {15.5f, 16},
        {0.5f, 0},
        {1.5f, 2},
        {2.5f, 2},
        {14.49f, 14},
        {14.51f, 15},
        {299.99f, 300},
        {-0.01f, 0},
        {-0.5f, 0},
        {-0.6f, -1},
        {0, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e30f, std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases) EXPECT_EQ(StageClock::shownSeconds(c.remain), c.shown) << c.remain;
}

TEST(StageClock, WarnsOnceOnTheFirstFrameBelowFifteenAndExpiresBelowZero) {
    StageClock clock;
    clock.start(15.5f);
    EXPECT_FALSE(clock.tick(0.5f).warn) << "exactly 15 s left is not below 15";
    // 15 − 0.25 = 14.75, the first value below the limit.
    StageClock::Tick t = clock.tick(0.25f);
    EXPECT_TRUE(t.warn);
    EXPECT_TRUE(clock.isShowAni);
    int warnings = 0;
    // From 14.75 s, 58 quarter seconds take off 14.5 and leave 0.25, so the next tick lands on
    // exactly 0.
    for (int i = 0; i < 58 && clock.isUpdateTime; ++i) warnings += clock.tick(0.25f).warn;
    EXPECT_EQ(warnings, 0) << "once per countdown";
    EXPECT_TRUE(clock.isUpdateTime) << "0.25 s still left";
    EXPECT_FALSE(clock.tick(0.25f).expired) << "0 left is not yet below 0";
    // One more frame takes the clock from 0 to about −0.017, which ends it and still rounds to 0
    // for display.
    t = clock.tick(1.f / 60);
    EXPECT_TRUE(t.expired);
    EXPECT_FALSE(clock.isUpdateTime);
    EXPECT_EQ(StageClock::shownSeconds(clock.remainTime), 0) << "the frame that ends it shows 0";

    // Stopped, nothing moves; extra time starts a fresh countdown that may warn again.
    float left = clock.remainTime;
    EXPECT_FALSE(clock.tick(5).expired);
    EXPECT_EQ(clock.remainTime, left);
    clock.start(16);
    EXPECT_FALSE(clock.isShowAni);
    // 16 − 1.5 = 14.5 is below 15 again, so the new countdown gives its own warning.
    EXPECT_TRUE(clock.tick(1.5f).warn);
}

TEST(StageClock, PauseAndResumeKeepTheTimeLeft) {
    StageClock clock;
    clock.start(30);
    clock.tick(10);
    clock.pause();
    // This tick falls in the pause and must not count: 30 − 10 leaves 20, and the tick after
    // resuming leaves 10.
    clock.tick(10);
    EXPECT_FLOAT_EQ(clock.remainTime, 20);
    clock.resume();
    clock.tick(10);
    EXPECT_FLOAT_EQ(clock.remainTime, 10);
}

TEST(DialogLock, CountsDownFromAPositiveDelayAndUnlocksOnce) {
    DialogLock lock;
    // start() returns true when the dialog is open at once, so false here means the lock is now
    // counting.
    EXPECT_FALSE(lock.start(0.5f));
    EXPECT_TRUE(lock.locked());
    int unlocks = 0, frame = 0, unlockedAt = -1;
    // Runs on long after the lock opens, so a second unlock would be counted. 4 × 0.125 = 0.5, and
    // counted from 0 the fourth tick is frame 3.
    for (; frame < 60; ++frame)
        if (lock.tick(0.125f)) {
            ++unlocks;
            unlockedAt = frame;
        }
    EXPECT_EQ(unlocks, 1);
    EXPECT_EQ(unlockedAt, 3) << "the fourth eighth of a second reaches 0";
    EXPECT_FALSE(lock.locked());
    // Reopening starts over.
    EXPECT_FALSE(lock.start(1));
    EXPECT_TRUE(lock.locked());
}

TEST(DialogLock, ADelayOfZeroOrLessOpensAtOnce) {
    // Counted down only from a positive value, such a delay would never unlock the dialog.
    for (float delay : {0.f, -1.f, -0.f, std::numeric_limits<float>::quiet_NaN()}) {
        DialogLock lock;
        // NaN is not greater than 0, so it takes the same path as zero and negative delays.
        EXPECT_TRUE(lock.start(delay)) << delay;
        EXPECT_FALSE(lock.locked()) << delay;
        EXPECT_FALSE(lock.tick(1)) << "nothing more to unlock";
    }
}

TEST(FullScreenAd, OnlyAboveTheStageAndThenByChance) {
    // Fixes the draws, so the 50 percent case comes out the same in each run.
    eng::Random::Seed(42);
    auto realRoll = [](int prop) { return Utils::RandomResult(prop); };
    // The rows at 100 and 0 have a certain outcome. At 50 about 100 of 200 are expected, and 41 to
    // 159 are accepted.
    const struct {
        int fullAdStage, level, prop;
        int expectedOf200;  // -1: some but not all
    } cases[] = {
        {5, 6, 100, 200}, {5, 6, 0, 0}, {5, 5, 100, 0}, {5, 1, 100, 0}, {0, 1, 100, 200}, {5, 6, 50, -1},
    };
    for (const auto& c : cases) {
        int shown = 0;
        for (int i = 0; i < 200; ++i) shown += FullScreenAdDue(c.fullAdStage, c.level, c.prop, realRoll);
        if (c.expectedOf200 >= 0)
            EXPECT_EQ(shown, c.expectedOf200) << c.fullAdStage << " " << c.level << " " << c.prop;
        else
            EXPECT_TRUE(shown > 40 && shown < 160) << shown;
    }
    int rolls = 0;
    // This roll would say yes each time and counts its calls, so it shows that the level is tested
    // before any draw is made.
    FullScreenAdDue(5, 5, 100, [&](int) { return ++rolls > 0; });
    EXPECT_EQ(rolls, 0) << "no draw at or below the stage";
    // The generator is shared by the whole process, so later tests must not inherit the fixed
    // seed.
    eng::Random::Unseed();
}
