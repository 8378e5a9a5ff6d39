#pragma once
#include <string>

#include "engine/Json.h"

// Payload of "withdraw": the tier id in decimal digits.
struct WithdrawReq {
    std::string withdrawId;
    PINTU_JSON(WithdrawReq, withdrawId)
};
