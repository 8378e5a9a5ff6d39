#pragma once
#include <string>

#include "engine/Json.h"

// Payload of "checkaudit": the game id followed by "-inAudit".
struct CheckAuditReq {
    std::string content;
    // 32 lower-case hex digits made once per report: a report sent again carries the same id,
    // so the server counts it once. Empty from a client that predates it.
    std::string reportId;
    PINTU_JSON(CheckAuditReq, content, reportId)
};
