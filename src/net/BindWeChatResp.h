/*
 * Holds one flag as JSON, false until an answer sets it.
 */
#pragma once
#include <string>

#include "engine/Json.h"

// Answer of "bindwechat".
struct BindWeChatResp {
    bool success = false;
    PINTU_JSON(BindWeChatResp, success)
};
