#include "data/SignData.h"

#include "engine/DateTime.h"

void SignData::Init() {
    StartTime = eng::Clock::Now().Format("yyyy-MM-dd");
    SignTimeList.clear();
}
