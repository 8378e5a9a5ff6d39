#pragma once
#include <string>

#include "engine/Json.h"

// An error as the callers of the transport see it; the server sends the same record.
struct NetError {
    int errorCode = 0;
    std::string errorMsg;
    int action = 0;
    PINTU_JSON(NetError, errorCode, errorMsg, action)
};
