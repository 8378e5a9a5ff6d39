#pragma once
// A nickname for the win-a-phone marquee.
#include <string>

#include "engine/Json.h"

struct WinPhoneRobotConfigConfig {
    std::string id;
    std::string nickName;
    PINTU_JSON(WinPhoneRobotConfigConfig, id, nickName)
};
