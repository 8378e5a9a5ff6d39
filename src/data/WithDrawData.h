#pragma once
#include "engine/DateTime.h"
#include "engine/Json.h"

// One withdrawal tier as the player sees it; entries follow the withdrawal table by position.
class WithDrawData {
  public:
    int id = 0;
    bool isFinish = false;
    // Decided once when the entry is made (tier's condStage below the level at that moment).
    bool unlock = false;
    // When the tier was withdrawn; memory only, so after a load it is the minimum date-time.
    eng::DateTime moneyTime;

    PINTU_JSON(WithDrawData, id, isFinish, unlock)
};
