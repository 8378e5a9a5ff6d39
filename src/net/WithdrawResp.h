#pragma once
#include <string>

#include "engine/Json.h"

// Answer of "withdraw": whether the claim was accepted, and the figures after it.
struct WithdrawResp {
    bool success = false;
    int adCoin = 0;
    int adCount = 0;
    PINTU_JSON(WithdrawResp, success, adCoin, adCount)
};
