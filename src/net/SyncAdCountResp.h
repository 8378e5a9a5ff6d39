/*
 * Holds the two advert figures of the answer, both zero by default.
 */
#pragma once
#include <string>

#include "engine/Json.h"

// Answer of "syncadcount".
struct SyncAdCountResp {
    int adCoin = 0;
    int adCount = 0;
    PINTU_JSON(SyncAdCountResp, adCoin, adCount)
};
