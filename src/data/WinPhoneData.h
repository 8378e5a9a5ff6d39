#pragma once
#include <string>
#include <vector>

#include "data/WinPhoneDrawCount.h"
#include "engine/Json.h"

// The player's win-a-phone state: sign-in chips, turntable spins, chip counts and the round.
class WinPhoneData {
  public:
    std::string LastSignTime;  // "yyyy-MM-dd HH:mm:ss"
    int HasSignCount = 0;
    int PlayCount = 0;
    int PhoneChipCount = 0;
    int RMBChipCount = 0;
    int CurrentRound = 0;
    std::vector<WinPhoneDrawCount> DrawCountList;

    // A new record: round 1, nothing drawn, and a last sign-in of yesterday so today can be signed.
    void Init();

    PINTU_JSON(WinPhoneData, LastSignTime, HasSignCount, PlayCount, PhoneChipCount, RMBChipCount,
               CurrentRound, DrawCountList)
};
