/*
 * Checks DateTime and Clock: calendar fields to ticks and back, formatting and exact parsing,
 * local time, arithmetic, and a clock that can be pinned. The tick count, in units of 100
 * nanoseconds from 0001-01-01, is the value that the other forms are checked against. The zone and
 * clock tests change state shared by the whole process, so each clears it before it ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "engine/App.h"
#include "engine/DateTime.h"

using namespace eng;

TEST(DateTime, TicksOfKnownDates) {
    // Monday is 1 in dayOfWeek. The second row is 364 days, or 364 * 864000000000 ticks, and is a
    // Monday again after 52 full weeks. The rows for 1 March 1900 and 2100 follow a February
    // without a leap day.
    const struct {
        int y, mo, d, h, mi, s;
        int64_t ticks;
        int dayOfWeek;
    } cases[] = {
        {1, 1, 1, 0, 0, 0, 0, 1},
        {1, 12, 31, 0, 0, 0, 314496000000000, 1},
        {1900, 3, 1, 0, 0, 0, 599317056000000000, 4},
        {1970, 1, 1, 0, 0, 0, 621355968000000000, 4},
        {2000, 2, 29, 12, 30, 45, 630874242450000000, 2},
        {2024, 12, 31, 23, 59, 59, 638712863990000000, 2},
        {2026, 12, 23, 5, 22, 28, 639336001480000000, 3},
        {2100, 3, 1, 0, 0, 0, 662431392000000000, 1},
        {9999, 12, 31, 23, 59, 59, 3155378975990000000, 5},
    };
    EXPECT_EQ(DateTime::kUnixEpochTicks, 621355968000000000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        DateTime t = DateTime::FromParts(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(t.Ticks(), c.ticks);
        // Building from raw ticks tests the field getters apart from FromParts.
        DateTime back(c.ticks);
        EXPECT_EQ(back.Year(), c.y);
        EXPECT_EQ(back.Month(), c.mo);
        EXPECT_EQ(back.Day(), c.d);
        EXPECT_EQ(back.Hour(), c.h);
        EXPECT_EQ(back.Minute(), c.mi);
        EXPECT_EQ(back.Second(), c.s);
        EXPECT_EQ(back.DayOfWeek(), c.dayOfWeek);
    }
}

TEST(DateTime, CalendarRoundTripsAcrossLeapYearsAndCenturies) {
    // Every day from 1599-12-25 to 2401-01-05: the day after the 31st, 28th/29th February, the
    // 400-year and 100-year boundaries all come back as the same fields.
    DateTime start = DateTime::FromParts(1599, 12, 25);
    DateTime end = DateTime::FromParts(2401, 1, 5);
    int prevDay = start.Day();
    for (DateTime t = start.AddTicks(DateTime::kTicksPerDay); t < end;
         t = t.AddTicks(DateTime::kTicksPerDay)) {
        // ASSERT stops at the first wrong day; EXPECT could report over 290,000 of them.
        ASSERT_EQ(DateTime::FromParts(t.Year(), t.Month(), t.Day()).Ticks(), t.Ticks())
            << t.Format("yyyy-MM-dd");
        // The round trip above would miss an error that FromParts and the getters share, so the
        // day must also rise by one or restart at 1 after a full month. On 2024-03-01 prevDay is
        // 29, which equals DaysInMonth(2024, 2).
        ASSERT_TRUE(
            t.Day() == prevDay + 1 ||
            (t.Day() == 1 && prevDay == DateTime::DaysInMonth(t.AddDays(-1).Year(), t.AddDays(-1).Month())))
            << t.Format("yyyy-MM-dd");
        prevDay = t.Day();
    }
    // A century year is a leap year only when it divides by 400, so 2000 is one and 1900 is not.
    EXPECT_EQ(DateTime::DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DateTime::DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DateTime::DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DateTime::DaysInMonth(2023, 2), 28);
}

TEST(DateTime, FormatsAndParsesTheGamePatterns) {
    // Each row is used both ways: the value must format to the text, and the text must parse to
    // the same ticks.
    const struct {
        const char* pattern;
        const char* text;
        DateTime value;
    } cases[] = {
        {"yyyy-MM-dd HH:mm:ss", "2024-02-29 13:05:09", DateTime::FromParts(2024, 2, 29, 13, 5, 9)},
        {"yyyy-MM-dd HH:mm:ss", "0001-01-01 00:00:00", DateTime::MinValue()},
        {"yyyy-MM-dd HH:mm:ss", "9999-12-31 23:59:59", DateTime::FromParts(9999, 12, 31, 23, 59, 59)},
        {"yyyy-MM-dd", "2026-12-23", DateTime::FromParts(2026, 12, 23)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.text);
        EXPECT_EQ(c.value.Format(c.pattern), c.text);
        auto parsed = DateTime::ParseExact(c.text, c.pattern);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->Ticks(), c.value.Ticks());
    }
    DateTime t = DateTime::FromParts(2026, 3, 7, 8, 9, 10, 456);
    EXPECT_EQ(t.Format("MMddHHmm"), "03070809");
    EXPECT_EQ(DateTime::FromParts(2026, 12, 31, 23, 59).Format("MMddHHmm"), "12312359");
    EXPECT_EQ(t.Format("yyyy-MM-dd HH:mm:ss"), "2026-03-07 08:09:10");
    // Single letters print without a leading zero, and the milliseconds appear only because the
    // pattern asks for fff.
    EXPECT_EQ(t.Format("yyyy/M/d H:m:s.fff"), "2026/3/7 8:9:10.456");
}

TEST(DateTime, BadTextFailsCleanly) {
    // Parsing is strict about width, range and surrounding text. "1231000" is one digit short for
    // MMddHHmm, "13010000" has month 13, and "+024" has the right width but a sign where a digit
    // belongs.
    const std::pair<const char*, const char*> cases[] = {
        {"", "yyyy-MM-dd HH:mm:ss"},
        {"2023-02-29 00:00:00", "yyyy-MM-dd HH:mm:ss"},
        {"2024-13-01 00:00:00", "yyyy-MM-dd HH:mm:ss"},
        {"2024-00-10 00:00:00", "yyyy-MM-dd HH:mm:ss"},
        {"2024-04-31 00:00:00", "yyyy-MM-dd HH:mm:ss"},
        {"2024-01-01 24:00:00", "yyyy-MM-dd HH:mm:ss"},
        {"2024-01-01 12:60:00", "yyyy-MM-dd HH:mm:ss"},
        {"2024-01-01 12:00:60", "yyyy-MM-dd HH:mm:ss"},
        {"0000-01-01 00:00:00", "yyyy-MM-dd HH:mm:ss"},
        {"2024-01-01T12:00:00", "yyyy-MM-dd HH:mm:ss"},
        {"2024-01-01 12:00:00 ", "yyyy-MM-dd HH:mm:ss"},
        {" 2024-01-01 12:00:00", "yyyy-MM-dd HH:mm:ss"},
        {"2024-01-01 12:00", "yyyy-MM-dd HH:mm:ss"},
        {"2024-1-01", "yyyy-MM-dd"},
        {"24-01-01", "yyyy-MM-dd"},
        {"20240-01-01", "yyyy-MM-dd"},
        {"+024-01-01", "yyyy-MM-dd"},
        {"abcd-ef-gh", "yyyy-MM-dd"},
        {"2024-01-01", "MMddHHmm"},
        {"1231000", "MMddHHmm"},
        {"123100000", "MMddHHmm"},
        {"13010000", "MMddHHmm"},
        {"\xe4\xb8\x80-01-01", "yyyy-MM-dd"},
    };
    for (auto [text, pattern] : cases)
        EXPECT_FALSE(DateTime::ParseExact(text, pattern)) << text << " / " << pattern;
}

TEST(DateTime, LocalTimeFollowsTheZone) {
    // The sign in a POSIX TZ value is reversed, so CST-8 lies eight hours ahead of UTC.
    setenv("TZ", "CST-8", 1);  // China Standard Time, no daylight saving, no zone files needed
    tzset();
    EXPECT_EQ(DateTime::UnixEpochLocal().Format("yyyy-MM-dd HH:mm:ss"), "1970-01-01 08:00:00");
    // This count is midnight UTC on 2025-12-23, hence 08:00 in the zone.
    EXPECT_EQ(DateTime::FromUnixLocal(1766448000).Format("yyyy-MM-dd HH:mm:ss"), "2025-12-23 08:00:00");
    // TZ would otherwise stay set for later tests in this process; the second tzset makes the
    // removal take effect.
    unsetenv("TZ");
    tzset();
}

TEST(Clock, FixedClockMovesOnlyWithGameTimeAndAdvance) {
    App::Reset();
    // One second before midnight, so ten steps of 0.1 s must carry Today into 2 January.
    DateTime start = DateTime::FromParts(2026, 1, 1, 23, 59, 59);
    Clock::Set(start);
    EXPECT_TRUE(Clock::IsFixed());
    EXPECT_EQ(Clock::Now(), start);
    EXPECT_EQ(Clock::Now(), start);  // no wall time leaks in
    for (int i = 0; i < 10; ++i) App::Get().Step(0.1f);
    // The tolerance is there because 0.1f is not exactly a tenth.
    EXPECT_NEAR(Clock::Now().SecondsSince(start), 1.0, 1e-6);
    EXPECT_EQ(Clock::Today(), DateTime::FromParts(2026, 1, 2));
    Clock::Advance(86400 * 2);
    EXPECT_EQ(Clock::Now().Format("yyyy-MM-dd"), "2026-01-04");
    // Back to the system clock, which the last check needs and later tests would otherwise not
    // get.
    Clock::Reset();
    EXPECT_FALSE(Clock::IsFixed());
    // The system clock is near the machine's own idea of now.
    std::time_t now = std::time(nullptr);
    // Five seconds allow for the time that passes between the two clock reads.
    EXPECT_NEAR(Clock::Now().SecondsSince(DateTime::FromUnixLocal(now)), 0.0, 5.0);
}

TEST(DateTime, Arithmetic) {
    // Noon on the last day of February in a common year: adding a day must change the month and
    // keep the hour, while Date drops the hour.
    DateTime a = DateTime::FromParts(2026, 2, 28, 12);
    EXPECT_EQ(a.AddDays(1).Format("yyyy-MM-dd HH"), "2026-03-01 12");
    EXPECT_EQ(a.AddSeconds(0.25).Millisecond(), 250);
    EXPECT_DOUBLE_EQ(a.AddDays(1.5).DaysSince(a), 1.5);
    EXPECT_EQ(a.Date(), DateTime::FromParts(2026, 2, 28));
}
