/*
 * Keeps the sign-in calendar as date texts and works out day numbers from the first day on each
 * call. Signed days are matched as text, so they must be stored in kDatePattern.
 */
#include "data/SignData.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

void SignData::Init() {
    StartTime = eng::Clock::Now().Format(kDatePattern);
    SignTimeList.clear();
}

std::optional<eng::DateTime> SignData::GetStartTime() const {
    auto start = eng::DateTime::ParseExact(StartTime, kDatePattern);
    if (!start) eng::Log::Error("SignData: the calendar's first day \"" + StartTime + "\" is not yyyy-MM-dd");
    return start;
}

void SignData::SetStartTime(eng::DateTime time) {
    StartTime = time.Format(kDatePattern);
}

int SignData::GetDayNumber() const {
    auto start = GetStartTime();
    // 0 also results when the first day is tomorrow.
    if (!start) return 0;
    // Both are midnights, so the difference is whole days; round away float noise only.
    double days = std::round(eng::Clock::Today().DaysSince(*start));
    // Bounded before the cast, since converting a double outside int's range is undefined.
    if (days < -1e6) return -1'000'000;
    if (days > 1e6) return 1'000'000;
    // Started today gives 1, three days ago 4.
    return static_cast<int>(days) + 1;
}

int SignData::GetCurDayNum() const {
    // Only the top is capped; 0 and negatives pass through.
    return std::min(GetDayNumber(), kCalendarDays);
}

std::string SignData::DateOfDay(int day) const {
    auto start = GetStartTime();
    return start ? start->AddDays(day - 1).Format(kDatePattern) : std::string();
}

bool SignData::HasSigned(const std::string& date) const {
    // DateOfDay's empty result counts as not signed.
    return !date.empty() && std::find(SignTimeList.begin(), SignTimeList.end(), date) != SignTimeList.end();
}

bool SignData::Signed() const {
    return HasSigned(eng::Clock::Now().Format(kDatePattern));
}
