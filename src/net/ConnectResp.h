#pragma once
#include <string>

#include "engine/Json.h"

// Answer of "connect": the session the server opened and the player's figures.
struct ConnectResp {
    std::string token;
    std::string signKey;
    int adCoin = 0;
    int adCount = 0;
    bool guest = false;
    PINTU_JSON(ConnectResp, token, signKey, adCoin, adCount, guest)
};
