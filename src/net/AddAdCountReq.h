#pragma once
#include <string>

#include "engine/Json.h"
#include "net/AAdInfo.h"

// Payload of "addadcount": the kind of the paid-out video and what the host said about it.
struct AddAdCountReq {
    int adType = 0;
    AAdInfo aAdInfo;
    // 32 lower-case hex digits made once per report: a report sent again carries the same id,
    // so the server counts it once. Empty from a client that predates it.
    std::string reportId;
    PINTU_JSON(AddAdCountReq, adType, aAdInfo, reportId)
};
