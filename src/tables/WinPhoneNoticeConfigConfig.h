#pragma once
// A marquee line template of the win-a-phone screen and its relative chance.
#include <string>

#include "engine/Json.h"

struct WinPhoneNoticeConfigConfig {
    int id = 0;
    std::string desc;  // "{0}" takes a nickname
    int prob = 0;
    PINTU_JSON(WinPhoneNoticeConfigConfig, id, desc, prob)
};
