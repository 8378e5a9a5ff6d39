/*
 * Plain arithmetic for the daily sign-in: a check that returns the first refusal that applies, and
 * a strip width that stops growing at the calendar's end.
 */
#include "features/sign/SignRules.h"

#include <algorithm>

SignRules::Refusal SignRules::Check(bool signedToday, int dayNumber, std::size_t signCount,
                                    std::size_t tableDays) {
    if (signedToday) return Refusal::AlreadySigned;
    if (dayNumber < 1 || dayNumber > kCalendarDays) return Refusal::OutsideCalendar;
    if (static_cast<std::size_t>(dayNumber) > tableDays) return Refusal::OutsideCalendar;
    if (signCount >= static_cast<std::size_t>(kCalendarDays)) return Refusal::OutsideCalendar;
    return Refusal::None;
}

float SignRules::StripWidth(std::size_t signCount) {
    if (signCount == 0) return 0;
    // Capped before the subtraction: 9 sign-ins draw like 7, 6 * 67 + 25 = 427.
    std::size_t n = std::min<std::size_t>(signCount, kCalendarDays);
    return static_cast<float>(n - 1) * kCellSpacing + kFirstCellWidth;
}
