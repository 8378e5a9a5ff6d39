#pragma once
#include <string>

#include "engine/Json.h"

// Payload of "checkaudit": the game id followed by "-inAudit".
struct CheckAuditReq {
    std::string content;
    PINTU_JSON(CheckAuditReq, content)
};
