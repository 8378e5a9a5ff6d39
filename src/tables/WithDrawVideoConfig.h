#pragma once
// One daily-video progress bar: its cash amount and the step sizes by progress band.
#include <string>

#include "engine/Json.h"

struct WithDrawVideoConfig {
    int id = 0;
    float amount = 0;
    float firstDegree = 0;
    float secondDegree = 0;
    float thirdDegree = 0;
    float fourthDegree = 0;
    float maxProgress = 0;
    PINTU_JSON(WithDrawVideoConfig, id, amount, firstDegree, secondDegree, thirdDegree, fourthDegree,
               maxProgress)
};
