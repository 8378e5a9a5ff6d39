#pragma once
// One turntable cell of one round.
#include <string>

#include "engine/Json.h"

struct WinPhoneTurntableRewardsConfig {
    int round = 0;
    int rewardIndex = 0;  // wheel cell 0..7
    int rewardType = 0;   // 1 phone chips, 2 red-packet chips, 3 energy
    std::string rewardName;
    int count = 0;
    int weight = 0;
    int maxDrawCount = 0;  // negative: no cap, 0: never drawn
    PINTU_JSON(WinPhoneTurntableRewardsConfig, round, rewardIndex, rewardType, rewardName, count, weight,
               maxDrawCount)
};
