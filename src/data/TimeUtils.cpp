/*
 * Splits second counts into countdown texts by integer division, dropping leftovers, and compares
 * ticks with today's midnight. The thresholds for showing hours and days lie above one full hour
 * and one full day.
 */
#include "data/TimeUtils.h"

#include "engine/DateTime.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "tables/LocalizationManager.h"

namespace {

// Whole minutes only from 60 seconds on, so a minute reads "01:00" rather than "00:60".
std::string minutesAndSeconds(int second) {
    int minutes = 0, seconds = second;
    if (second >= 60) {
        minutes = second / 60;
        seconds = second % 60;
    }
    return eng::Format("{0:00}:{1:00}", minutes, seconds);
}

}  // namespace

float TimeUtils::Translate(double value) {
    return static_cast<float>(value / 1000.0);
}

std::string TimeUtils::GetCountDownTimeMin(int second) {
    return minutesAndSeconds(second);
}

std::string TimeUtils::GetCountDownTime(int second) {
    // 3659 reads "60:59" and 3660 reads "01:01:00".
    if (second < 3660) return minutesAndSeconds(second);
    int hours = second / 3600;
    int minutes = (second / 60) % 60;
    int seconds = second % 60;
    return eng::Format("{0:00}:{1:00}:{2:00}", hours, minutes, seconds);
}

std::string TimeUtils::GetDayCountDownTime(int second) {
    int hours = second / 3600;
    int days = 0;
    // 90000 seconds is 25 hours: 89999 gives 0 days and 24 hours, 90000 gives 1 day and 1 hour.
    if (second >= 90000) {
        days = second / 86400;
        hours = hours % 24;
    }
    auto* lang = LocalizationManager::Instance();
    if (!lang) {
        eng::Log::Error("can not find key in zhhans.txt, key : qrmb_5");
        // Without the texts the caller gets the bare key, not an empty string.
        return "qrmb_5";
    }
    return lang->GetStringFormat("qrmb_5", days, hours);
}

bool TimeUtils::IsDailyFirst(int64_t time) {
    // Strict, so a time exactly at midnight already belongs to today.
    return eng::Clock::Today().Ticks() > time;
}
