#pragma once
// One general setting: name, value as text, and a note for the table authors.
#include <string>

#include "engine/Json.h"

struct ConfigConfig {
    std::string key;
    std::string value;  // numbers as text, converted when read
    std::string desc;
    PINTU_JSON(ConfigConfig, key, value, desc)
};
