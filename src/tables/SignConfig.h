#pragma once
// One day of the sign-in calendar (records are read by position).
#include <string>

#include "engine/Json.h"

struct SignConfig {
    int day = 0;  // 1 on the current day means signing needs no advert
    int rewardType = 0;
    int rewardCount = 0;
    std::string rewardIcon;
    PINTU_JSON(SignConfig, day, rewardType, rewardCount, rewardIcon)
};
