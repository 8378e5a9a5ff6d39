/*
 * Converts between a count of 100-ns ticks and calendar fields, writes and reads dates by pattern,
 * and supplies the current moment. A DateTime stores nothing but its ticks, so the getters and
 * Format derive year, month and day afresh through FromDayNumber, while FromParts does the reverse
 * with DaysBeforeYear. ParseExact gathers fields, checks them with Valid and only then builds the
 * value. The Clock functions share gFixed and gFixedNow: the stored moment counts only while the
 * flag is set, and otherwise Now reads the system clock.
 */
#include "engine/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace eng {
namespace {

// Days before each month of a common year, January at index 0; the last entry is the whole year.
// Code that uses it adds the leap day itself.
constexpr int kCumDays[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// The full years before y give 365 days each plus their leap days. For 1970: 718685 + 492 - 19 + 4
// = 719162.
int64_t DaysBeforeYear(int64_t y) {  // days from 0001-01-01 to y-01-01
    --y;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

struct Civil {
    int year, month, day;
};

// Peels off 400-, 100-, 4- and 1-year cycles in turn, leaving n as the zero-based day of the year.
// Expects n >= 0.
Civil FromDayNumber(int64_t n) {
    // n = days since 0001-01-01; the 400-year cycle has 146097 days.
    int64_t y400 = n / 146097;
    n %= 146097;
    int64_t y100 = n / 36524;
    // The last day of a 400-year cycle divides out as a fifth century, so it is held in the
    // fourth. Day 146096 gives 4, becomes 3, and ends as 31 December 400; the cap on y1 does the
    // same for the last day of a leap year.
    if (y100 == 4) y100 = 3;
    n -= y100 * 36524;
    int64_t y4 = n / 1461;
    n %= 1461;
    int64_t y1 = n / 365;
    if (y1 == 4) y1 = 3;
    n -= y1 * 365;
    int year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    bool leap = DateTime::IsLeapYear(year);
    int month = 1;
    while (month < 12) {
        // Here the leap day counts from February, because this is where the month ends; below it
        // counts from March, because that is where the month starts. In a leap year n = 59 stops
        // at February (59 < 60) and gives day 59 - 31 + 1 = 29.
        int next = kCumDays[month] + ((leap && month >= 2) ? 1 : 0);
        if (n < next) break;
        ++month;
    }
    int before = kCumDays[month - 1] + ((leap && month > 2) ? 1 : 0);
    return {year, month, static_cast<int>(n - before + 1)};
}

bool gFixed = false;
DateTime gFixedNow;

}  // namespace

bool DateTime::IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool DateTime::Valid(int year, int month, int day, int hour, int minute, int second) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month) && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 &&
           second >= 0 && second < 60;
}

// The month indexes kCumDays, so it must be 1 to 12 on entry. 1 March 2024 adds 59 + 1 + 1 - 1 =
// 60 days to those before the year.
DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                             int millisecond) {
    int64_t days =
        DaysBeforeYear(year) + kCumDays[month - 1] + ((month > 2 && IsLeapYear(year)) ? 1 : 0) + day - 1;
    int64_t secs = days * 86400 + hour * 3600 + minute * 60 + second;
    return DateTime(secs * kTicksPerSecond + int64_t(millisecond) * kTicksPerMillisecond);
}

DateTime DateTime::FromUnixLocal(int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0.
    return FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

DateTime DateTime::UnixEpochLocal() {
    return FromUnixLocal(0);
}

int DateTime::Year() const {
    return FromDayNumber(_ticks / kTicksPerDay).year;
}
int DateTime::Month() const {
    return FromDayNumber(_ticks / kTicksPerDay).month;
}
int DateTime::Day() const {
    return FromDayNumber(_ticks / kTicksPerDay).day;
}
int DateTime::Hour() const {
    return static_cast<int>((_ticks / (3600 * kTicksPerSecond)) % 24);
}
int DateTime::Minute() const {
    return static_cast<int>((_ticks / (60 * kTicksPerSecond)) % 60);
}
int DateTime::Second() const {
    return static_cast<int>((_ticks / kTicksPerSecond) % 60);
}
int DateTime::Millisecond() const {
    return static_cast<int>((_ticks / kTicksPerMillisecond) % 1000);
}
int DateTime::DayOfWeek() const {
    // Day 0, 0001-01-01, is a Monday, hence the 1 added to make Sunday 0.
    return static_cast<int>((_ticks / kTicksPerDay + 1) % 7);
}
DateTime DateTime::Date() const {
    return DateTime(_ticks - _ticks % kTicksPerDay);
}

// Rounds to whole milliseconds, so 0.0004 s adds nothing. AddDays inherits this.
DateTime DateTime::AddSeconds(double s) const {
    return DateTime(_ticks + static_cast<int64_t>(std::llround(s * 1000.0)) * kTicksPerMillisecond);
}
DateTime DateTime::AddDays(double d) const {
    return AddSeconds(d * 86400.0);
}
double DateTime::SecondsSince(DateTime other) const {
    // Subtracting as integers first keeps full precision: present-day tick counts are too large
    // for a double to hold exactly.
    return static_cast<double>(_ticks - other._ticks) / static_cast<double>(kTicksPerSecond);
}
double DateTime::DaysSince(DateTime other) const {
    return static_cast<double>(_ticks - other._ticks) / static_cast<double>(kTicksPerDay);
}

namespace {
// Width is a minimum: 7 at width 2 gives "07", but 12 at width 1 stays "12".
void AppendNum(std::string& out, int v, int width) {
    std::string s = std::to_string(v);
    while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
    out += s;
}
size_t RunLength(std::string_view p, size_t i) {
    size_t n = 1;
    while (i + n < p.size() && p[i + n] == p[i]) ++n;
    return n;
}
}  // namespace

// Walks the pattern in runs of one repeated character, the run length setting the width. There is
// no escape, so a field letter can't be written literally.
std::string DateTime::Format(std::string_view pattern) const {
    Civil c = FromDayNumber(_ticks / kTicksPerDay);
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        char ch = pattern[i];
        size_t n = RunLength(pattern, i);
        switch (ch) {
            case 'y':
                // 2024 gives "24" for "yy" and "2024" for "yyyy".
                AppendNum(out, n <= 2 ? c.year % 100 : c.year, static_cast<int>(n));
                break;
            case 'M':
                AppendNum(out, c.month, static_cast<int>(n));
                break;
            case 'd':
                AppendNum(out, c.day, static_cast<int>(n));
                break;
            case 'H':
                AppendNum(out, Hour(), static_cast<int>(n));
                break;
            case 'm':
                AppendNum(out, Minute(), static_cast<int>(n));
                break;
            case 's':
                AppendNum(out, Second(), static_cast<int>(n));
                break;
            case 'f': {
                std::string ms;
                AppendNum(ms, Millisecond(), 3);
                // Keeps leading digits, so 45 ms is "045" for "fff" and "0" for "f"; longer runs
                // still give three.
                out += ms.substr(0, std::min<size_t>(n, 3));
                break;
            }
            default:
                out.append(n, ch);
                break;
        }
        i += n;
    }
    return out;
}

std::optional<DateTime> DateTime::ParseExact(std::string_view text, std::string_view pattern) {
    // Fields the pattern doesn't mention keep these values, so a time-only pattern yields a moment
    // on 0001-01-01.
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, ms = 0;
    size_t t = 0;
    for (size_t i = 0; i < pattern.size();) {
        char ch = pattern[i];
        size_t n = RunLength(pattern, i);
        int* target = nullptr;
        switch (ch) {
            case 'y':
                target = &year;
                break;
            case 'M':
                target = &month;
                break;
            case 'd':
                target = &day;
                break;
            case 'H':
                target = &hour;
                break;
            case 'm':
                target = &minute;
                break;
            case 's':
                target = &second;
                break;
            case 'f':
                target = &ms;
                break;
            default:
                break;
        }
        if (target) {
            // A single letter takes one or two digits; a run takes exactly its length (yyyy: 4).
            size_t minDigits = n, maxDigits = n == 1 ? 2 : n;
            size_t d = 0;
            int v = 0;
            // Greedy up to maxDigits: with "M", "12" is taken whole, while "1/" stops after one
            // digit.
            while (d < maxDigits && t + d < text.size() && text[t + d] >= '0' && text[t + d] <= '9') {
                v = v * 10 + (text[t + d] - '0');
                ++d;
            }
            if (d < minDigits) return std::nullopt;
            *target = v;
            t += d;
        } else {
            for (size_t k = 0; k < n; ++k) {
                if (t >= text.size() || text[t] != ch) return std::nullopt;
                ++t;
            }
        }
        i += n;
    }
    // Text left over after the pattern is a failure too.
    if (t != text.size()) return std::nullopt;
    // Must come before FromParts, which would index its month table with whatever was read.
    if (!Valid(year, month, day, hour, minute, second) || ms < 0 || ms > 999) return std::nullopt;
    return FromParts(year, month, day, hour, minute, second, ms);
}

DateTime Clock::Now() {
    if (gFixed) return gFixedNow;
    auto now = std::chrono::system_clock::now();
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    int64_t secs = us / 1'000'000;
    int64_t frac = us % 1'000'000;
    // The time zone conversion works in whole seconds, so the microseconds are added afterwards,
    // ten ticks each.
    return DateTime::FromUnixLocal(secs).AddTicks(frac * 10);
}

void Clock::Set(DateTime moment) {
    gFixed = true;
    gFixedNow = moment;
}
void Clock::Advance(double seconds) {
    // A running clock is first pinned at the present moment, so advancing always leaves it fixed.
    if (!gFixed) Set(Now());
    // Rounds to a tick rather than AddSeconds' millisecond, so short steps don't drift: 1/60 s
    // adds 166667 ticks, not 170000.
    gFixedNow =
        DateTime(gFixedNow.Ticks() + static_cast<int64_t>(std::llround(seconds * DateTime::kTicksPerSecond)));
}
void Clock::OnGameTime(double seconds) {
    if (gFixed) gFixedNow = DateTime(gFixedNow.Ticks() + static_cast<int64_t>(std::llround(seconds * 1e7)));
}
bool Clock::IsFixed() {
    return gFixed;
}
void Clock::Reset() {
    // gFixedNow keeps its old value, but it isn't read again until Set replaces it.
    gFixed = false;
}

}  // namespace eng
