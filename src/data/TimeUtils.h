#pragma once
// Countdown texts and day boundaries.
#include <cstdint>
#include <string>

class TimeUtils {
  public:
    // Milliseconds to seconds, in single precision.
    static float Translate(double value);
    // "mm:ss" (two digits at least): 59 -> "00:59", 60 -> "01:00", 125 -> "02:05".
    static std::string GetCountDownTimeMin(int second);
    // "mm:ss" below 3660 seconds (3600 -> "60:00"), "HH:mm:ss" from 3660 on.
    static std::string GetCountDownTime(int second);
    // Days and hours through the "qrmb_5" text; up to 25 hours count as 0 days.
    static std::string GetDayCountDownTime(int second);
    // True when time (ticks) lies before today's local midnight.
    static bool IsDailyFirst(int64_t time);
};
