#pragma once
// One cash withdrawal tier.
#include <string>

#include "engine/Json.h"

struct WithDrawConfig {
    int id = 0;
    int condStage = 0;  // unlocked while GameLevel > condStage
    int needCoin = 0;
    float rmb = 0;
    int withDrawFlag = 0;  // 1: completes locally, no payout message
    PINTU_JSON(WithDrawConfig, id, condStage, needCoin, rmb, withDrawFlag)
};
