#pragma once
// Who may sign today and how the sign-in strip is drawn. No engine parts: the view feeds it what
// the record says.
#include <cstddef>

class SignRules {
  public:
    static constexpr int kCalendarDays = 7;
    // The strip starts this far into the first cell and grows by one cell spacing per sign-in.
    static constexpr float kFirstCellWidth = 25;
    static constexpr float kCellSpacing = 67;

    enum class Refusal {
        None,
        // Already signed today: "sign_haveSignToday", then "sign_fail".
        AlreadySigned,
        // Today is not one of the calendar's days (before its first, after its seventh, past the
        // table, or the calendar is full): "sign_fail" only.
        OutsideCalendar,
    };

    // dayNumber is today's uncapped place in the calendar (1 on its first day).
    static Refusal Check(bool signedToday, int dayNumber, std::size_t signCount, std::size_t tableDays);
    // Width of the strip after signCount sign-ins (0 for none); never wider than the calendar.
    static float StripWidth(std::size_t signCount);
};
