#pragma once
// Win-a-phone settings; only the first record is read.
#include <string>

#include "engine/Json.h"

struct WinPhoneMiscConfig {
    bool openFunction = false;
    int addTurnCountStartLevel = 0;
    std::string startTime;
    std::string endTime;
    int huaWeiChipMax = 0;
    int RMBChipMax = 0;
    std::string signPhoneChipStr;  // chips per sign-in day, comma separated
    PINTU_JSON(WinPhoneMiscConfig, openFunction, addTurnCountStartLevel, startTime, endTime, huaWeiChipMax,
               RMBChipMax, signPhoneChipStr)
};
