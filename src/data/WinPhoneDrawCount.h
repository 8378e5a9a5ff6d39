#pragma once
#include "engine/Json.h"

// How often one turntable cell (its rewardIndex) was drawn in the current round.
class WinPhoneDrawCount {
  public:
    int Id = 0;
    int Count = 0;

    WinPhoneDrawCount() = default;
    WinPhoneDrawCount(int mId, int mCount) : Id(mId), Count(mCount) {}

    PINTU_JSON(WinPhoneDrawCount, Id, Count)
};
