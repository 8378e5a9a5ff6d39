// The rules the reward screens decide by, headless and without the engine: the energy button's
// clock, who may sign, the strip, the claim's refusals in order, the time note and the host's
// WeChat login answer.
#include <gtest/gtest.h>

#include "features/dailyvideo/DailyVideoRules.h"
#include "features/sign/SignRules.h"
#include "features/withdraw/WithDrawRules.h"

namespace {

// Exercises the reward rules with literal inputs, so each result can be worked out by hand from
// its row. Times are counted in ticks of 100 nanoseconds, ten million to the second, which lets a
// case sit one tick short of a limit. The case tables name the failing row through SCOPED_TRACE.
// EnergyAdClock is the one subject here that carries state between calls: each object holds its
// own last press, while the static isVideo holds the next advert kind for all of them. The tests
// on it therefore set isVideo first and depend on the order of their presses.
constexpr int64_t kSecond = 10'000'000;
constexpr int64_t kHour = 3600 * kSecond;
// An ordinary moment, in ticks.
constexpr int64_t kT0 = 638'770'000'000'000'000;

TEST(EnergyAdClock, OnePressPerThirtySecondsAlternatingInterstitialAndFullScreen) {
    // The flag is static and outlives a test; false makes the next accepted press an interstitial,
    // whatever ran before.
    EnergyAdClock::isVideo = false;
    EnergyAdClock clock;
    using A = EnergyAdClock::Advert;
    struct Case {
        int64_t at;
        bool accepted;
        int wait;
        A advert;
    };
    // One clock runs through the rows in order, so each row depends on those above it. The wait is
    // 30 minus the whole seconds since the last accepted press: 12.7 s counts as 12 and leaves 18,
    // one tick under 30 s counts as 29 and leaves 1. Refused presses do not restart the wait, or
    // the press at 30 s would fail after the one at 12.7 s. They do not switch the advert kind
    // either: the single refusal at 61 s still leaves full screen next.
    const Case cases[] = {
        {kT0, true, 0, A::Interstitial},                          // the first press of the run
        {kT0 + 12 * kSecond + 7 * kSecond / 10, false, 18, A{}},  // 12.7 s later: 30 - 12
        {kT0 + 29 * kSecond + kSecond - 1, false, 1, A{}},        // a hair short of 30 s
        {kT0 + 30 * kSecond, true, 0, A::FullScreen},
        {kT0 + 60 * kSecond, true, 0, A::Interstitial},
        {kT0 + 61 * kSecond, false, 29, A{}},
        // A clock moved back behind the last press does not lock the button until it catches up.
        {kT0 - 3600 * kSecond, true, 0, A::FullScreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at - kT0);
        EnergyAdClock::Press p = clock.press(c.at);
        EXPECT_EQ(p.accepted, c.accepted);
        // Only one of the two fields has a meaning per row: the advert for an accepted press, the
        // wait for a refused one. The other holds a filler value in the table and is not compared.
        if (c.accepted)
            EXPECT_EQ(p.advert, c.advert);
        else
            EXPECT_EQ(p.waitSeconds, c.wait);
    }
}

TEST(EnergyAdClock, TheAdvertKindIsSharedByEveryViewWhileEachViewKeepsItsOwnClock) {
    EnergyAdClock::isVideo = false;
    EnergyAdClock first, second;
    EXPECT_EQ(first.press(kT0).advert, EnergyAdClock::Advert::Interstitial);
    // One second after the first clock's press, so a shared wait would refuse this with 29 seconds
    // left. The advert kind has moved on all the same.
    EnergyAdClock::Press p = second.press(kT0 + kSecond);
    EXPECT_TRUE(p.accepted) << "a new view object starts ready";
    EXPECT_EQ(p.advert, EnergyAdClock::Advert::FullScreen);
}

// The argument is the number already watched: 19 still allows the twentieth, 20 allows no more.
// The 400 shows that the limit is a comparison and not a test for exactly 20.
TEST(DailyVideoRules, TwentyDailyVideosPerRecord) {
    EXPECT_TRUE(DailyVideoRules::CanWatch(0));
    EXPECT_TRUE(DailyVideoRules::CanWatch(19));
    EXPECT_FALSE(DailyVideoRules::CanWatch(20));
    EXPECT_FALSE(DailyVideoRules::CanWatch(400));
}

TEST(SignRules, OneSignInPerCalendarDayOnDaysOneToSevenOnly) {
    using R = SignRules::Refusal;
    struct Case {
        const char* name;
        bool signedToday;
        int day;
        size_t count;
        size_t tableDays;
        R expected;
    };
    // The columns are signed today, day number, dates in the record and days in the table. Being
    // signed today is decided first, so day 9 with a full record still answers AlreadySigned.
    // After that the day must lie between 1 and 7 and within the table, which is why day 4 fails
    // against three table days, and the record must hold fewer than seven dates.
    const Case cases[] = {
        {"first day", false, 1, 0, 7, R::None},
        {"seventh day", false, 7, 6, 7, R::None},
        {"already signed wins over everything", true, 9, 7, 7, R::AlreadySigned},
        {"eighth day", false, 8, 3, 7, R::OutsideCalendar},
        {"device date before the first day", false, 0, 0, 7, R::OutsideCalendar},
        {"far before", false, -40, 0, 7, R::OutsideCalendar},
        {"a short table", false, 4, 0, 3, R::OutsideCalendar},
        {"a record already holding seven dates", false, 5, 7, 7, R::OutsideCalendar},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SignRules::Check(c.signedToday, c.day, c.count, c.tableDays), c.expected);
    }
}

TEST(SignRules, TheStripStartsTwentyFiveUnitsIntoTheFirstCellAndGrowsOneCellPerSignIn) {
    // The first sign-in gives 25 and each further one adds 67: two give 25 + 67 = 92, seven give
    // 25 + 6 * 67 = 427. The width stops there, so 30 dates give 427 as well. The figures are
    // whole numbers, so comparing the floats exactly holds.
    const std::pair<size_t, float> cases[] = {{0, 0}, {1, 25}, {2, 92}, {7, 427}, {30, 427}};
    for (auto [n, width] : cases) EXPECT_EQ(SignRules::StripWidth(n), width) << n;
}

TEST(WithDrawRules, EachRefusedClaimNamesTheFirstReasonInOrder) {
    using R = WithDrawRules::Refusal;
    // Everything met: tier 1 current, 30 coins needed and held, level 3 above condStage 2.
    const WithDrawRules::Claim ok{false, 1, 1, 30, 30, 3, 2};
    struct Case {
        const char* name;
        WithDrawRules::Claim claim;
        R expected;
        const char* key;
    };
    // Builds a row from a copy of the claim that passes, so a row states just what it breaks. The
    // refused rows for a finished, a wrong and a short-of-coins claim also break a later
    // condition, which pins the order of the checks.
    auto with = [&](auto change) {
        WithDrawRules::Claim c = ok;
        change(c);
        return c;
    };
    const Case cases[] = {
        {"all met", ok, R::None, ""},
        {"claimed, whatever else", with([](auto& c) { c.isFinish = true, c.currentId = 2, c.adCoin = 0; }),
         R::Finished, "withdraw_finish"},
        {"not the current tier, whatever the coins and level",
         with([](auto& c) { c.currentId = 2, c.adCoin = 0, c.gameLevel = 1; }), R::NotCurrent,
         "withdraw_lastRed"},
        {"coins short", with([](auto& c) { c.adCoin = 29, c.gameLevel = 1; }), R::NotEnoughCoins,
         "withdraw_adCoin"},
        {"level equal to condStage", with([](auto& c) { c.gameLevel = 2; }), R::NeedLevel,
         "withdraw_needLevel"},
        {"new-player tier at level 1", with([](auto& c) { c.condStage = 0, c.gameLevel = 1; }), R::None, ""},
        {"condStage 1 at level 1", with([](auto& c) { c.condStage = 1, c.gameLevel = 1; }), R::NeedLevel,
         "withdraw_needLevel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        R r = WithDrawRules::Check(c.claim);
        EXPECT_EQ(r, c.expected);
        // Compares the characters and not the pointers. A claim that is not refused maps to an
        // empty key, not to a null one.
        EXPECT_STREQ(WithDrawRules::TipKey(r), c.key);
    }
}

TEST(WithDrawRules, TheTimeNoteShowsForFortyEightHoursAfterTheClaim) {
    EXPECT_TRUE(WithDrawRules::ShowTimeNote(kT0, kT0));
    EXPECT_TRUE(WithDrawRules::ShowTimeNote(kT0, kT0 + 47 * kHour));
    // The window is half open: the last tick before 48 hours still shows the note, and 48 hours
    // exactly does not. A claim time of 0 means that no time is known and hides it.
    EXPECT_TRUE(WithDrawRules::ShowTimeNote(kT0, kT0 + 48 * kHour - 1));
    EXPECT_FALSE(WithDrawRules::ShowTimeNote(kT0, kT0 + 48 * kHour));
    EXPECT_FALSE(WithDrawRules::ShowTimeNote(0, kT0)) << "a claim time not kept over a restart";
}

TEST(WithDrawRules, TheBarCountsClearedStagesAgainstTheCondition) {
    // Level 1 means no stage cleared yet, so the bar is (level - 1) / condStage: level 3 against 4
    // gives 2 / 4 = 0.5. A condition of 0 counts as met instead of dividing by zero, and the
    // result is held between 0 and 1 for level 40 and level 0.
    EXPECT_EQ(WithDrawRules::Progress(1, 0), 1.0f);
    EXPECT_EQ(WithDrawRules::Progress(1, 5), 0.0f);
    EXPECT_EQ(WithDrawRules::Progress(3, 4), 0.5f);
    EXPECT_EQ(WithDrawRules::Progress(40, 5), 1.0f);
    EXPECT_EQ(WithDrawRules::Progress(0, 5), 0.0f);
    // The list scrolls by 100 units per tier, and tier ids start at 1, so tier 1 needs no offset.
    EXPECT_EQ(WithDrawRules::ContentY(1), 0.0f);
    EXPECT_EQ(WithDrawRules::ContentY(2), 100.0f);
}

TEST(WithDrawRules, AWeChatLoginAnswerNeedsBothIds) {
    struct Case {
        const char* answer;
        bool ok;
        const char* openId;
        const char* userId;
    };
    // The answer is split at the colons: the first two parts are the ids, and anything after a
    // second colon is dropped. An empty part on either side refuses the whole answer, so half a
    // pair is never returned.
    const Case cases[] = {
        {"open-1:user-1", true, "open-1", "user-1"},
        {"o:u:extra", true, "o", "u"},
        {"", false, "", ""},
        {"no-colon", false, "", ""},
        {":user-1", false, "", ""},
        {"open-1:", false, "", ""},
        {":", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        auto ids = WithDrawRules::ParseWeChatLogin(c.answer);
        ASSERT_EQ(ids.has_value(), c.ok);
        // A refused answer holds no ids, and reading them from the empty optional would be
        // undefined.
        if (!ids) continue;
        EXPECT_EQ(ids->openId, c.openId);
        EXPECT_EQ(ids->userId, c.userId);
    }
}

}  // namespace
