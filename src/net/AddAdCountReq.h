#pragma once
#include <string>

#include "engine/Json.h"
#include "net/AAdInfo.h"

// Payload of "addadcount": the kind of the paid-out video and what the host said about it.
struct AddAdCountReq {
    int adType = 0;
    AAdInfo aAdInfo;
    PINTU_JSON(AddAdCountReq, adType, aAdInfo)
};
