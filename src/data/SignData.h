#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "engine/Json.h"

// Daily sign-in state: the calendar's first day and every day signed ("yyyy-MM-dd").
class SignData {
  public:
    static constexpr const char* kDatePattern = "yyyy-MM-dd";
    // The calendar's length: day numbers beyond it stay on its last day.
    static constexpr int kCalendarDays = 7;

    std::string StartTime;
    std::vector<std::string> SignTimeList;

    // A fresh calendar starting today.
    void Init();

    // Midnight of StartTime; none (logged) when the stored text is not a date.
    std::optional<eng::DateTime> GetStartTime() const;
    void SetStartTime(eng::DateTime time);
    // Today's place in the calendar counted from 1 on StartTime, not capped: below 1 when the
    // device date is before StartTime (or StartTime is unreadable), above 7 past the calendar.
    int GetDayNumber() const;
    // The current calendar day as shown: GetDayNumber, at most 7.
    int GetCurDayNum() const;
    // The date of calendar day `day` ("yyyy-MM-dd"); empty when StartTime is unreadable.
    std::string DateOfDay(int day) const;
    bool HasSigned(const std::string& date) const;
    // Whether today is in SignTimeList.
    bool Signed() const;

    PINTU_JSON(SignData, StartTime, SignTimeList)
};
