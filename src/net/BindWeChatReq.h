/*
 * Carries two ids as JSON; both are empty until filled in.
 */
#pragma once
#include <string>

#include "engine/Json.h"

// Payload of "bindwechat".
struct BindWeChatReq {
    std::string userId;
    std::string openId;
    PINTU_JSON(BindWeChatReq, userId, openId)
};
