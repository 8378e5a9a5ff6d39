/*
 * Pairs the player's id with NetPlayer::GameId, empty without an SDKManager.
 */
#pragma once
#include <string>

#include "engine/Json.h"

// Payload of "connect".
struct ConnectReq {
    std::string playerId;
    std::string gameId;
    PINTU_JSON(ConnectReq, playerId, gameId)
};
