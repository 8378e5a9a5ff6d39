#include "data/WinPhoneData.h"

#include "engine/DateTime.h"

void WinPhoneData::Init() {
    CurrentRound = 1;
    DrawCountList.clear();
    LastSignTime = eng::Clock::Now().AddDays(-1).Format("yyyy-MM-dd HH:mm:ss");
}
