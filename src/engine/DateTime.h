#pragma once
// Local wall-clock date-times as 100-ns ticks since 0001-01-01 00:00:00, and the clock the game
// reads "now" from. The clock follows the system unless a test, --clock or a play script fixes it;
// a fixed clock then advances with game time.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class DateTime {
  public:
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerMillisecond = 10'000;
    static constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
    static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 00:00:00

    constexpr DateTime() = default;
    constexpr explicit DateTime(int64_t ticks) : _ticks(ticks) {}
    // Calendar fields; out-of-range fields are not normalised (use Valid to check first).
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int millisecond = 0);
    static bool Valid(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    static constexpr DateTime MinValue() { return DateTime(0); }

    // Unix seconds (UTC) to local wall-clock time and back, through the machine's time zone.
    static DateTime FromUnixLocal(int64_t unixSeconds);
    // 1970-01-01 00:00:00 UTC in local time.
    static DateTime UnixEpochLocal();

    static int DaysInMonth(int year, int month);
    static bool IsLeapYear(int year);

    constexpr int64_t Ticks() const { return _ticks; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    int DayOfWeek() const;  // 0 = Sunday
    DateTime Date() const;  // midnight of the same day

    DateTime AddTicks(int64_t t) const { return DateTime(_ticks + t); }
    DateTime AddSeconds(double s) const;
    DateTime AddDays(double d) const;
    // (this - other) in seconds / days, with fraction.
    double SecondsSince(DateTime other) const;
    double DaysSince(DateTime other) const;

    // Patterns: yyyy MM dd HH mm ss fff (and single-letter M d H m s for unpadded), other chars literal.
    std::string Format(std::string_view pattern) const;
    // Exact parse: the text must match the pattern completely and name a real date.
    static std::optional<DateTime> ParseExact(std::string_view text, std::string_view pattern);

    friend constexpr auto operator<=>(DateTime a, DateTime b) = default;

  private:
    int64_t _ticks = 0;
};

class Clock {
  public:
    // Now in local time: the system clock, or the fixed clock when one is set.
    static DateTime Now();
    static DateTime Today() { return Now().Date(); }
    // Fixes the clock at a moment; from then on only Advance (and game time) moves it.
    static void Set(DateTime moment);
    static void Advance(double seconds);
    // Called by the frame loop with the frame's game time; moves a fixed clock only.
    static void OnGameTime(double seconds);
    static bool IsFixed();
    // Back to the system clock.
    static void Reset();
};

}  // namespace eng
