#pragma once
// The server's side of the wire form. The records are the game's own (src/net), so both ends
// write the same keys in the same order; this adds the server's error codes and the envelope.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Json.h"
#include "net/AddAdCountReq.h"
#include "net/BindWeChatReq.h"
#include "net/BindWeChatResp.h"
#include "net/CheckAuditReq.h"
#include "net/ConnectReq.h"
#include "net/ConnectResp.h"
#include "net/NetError.h"
#include "net/SyncAdCountResp.h"
#include "net/WithdrawReq.h"
#include "net/WithdrawResp.h"

namespace srv {

using ojson = nlohmann::ordered_json;

// errorCode values of the NetError records the server answers with. 1000 is the client's own
// transport error, so the server's start at 4001.
enum ErrorCode {
    kMissingToken = 4001,
    kUnknownToken = 4002,
    kUndecryptable = 4003,
    kUnknownMessage = 4004,
    kBadRecord = 4005,
    kStorageFailure = 5001,
};

struct Figures {
    int adCoin = 0;
    int adCount = 0;
};

// The envelope every answer travels in (before encryption): "success" with the answer's JSON
// text in msg, or "error" with a NetError's.
std::string SuccessEnvelope(const std::string& msgJson);
std::string ErrorEnvelope(const NetError& error);

// Compact JSON text of documents the game reads with its serializer (keys in insertion order).
std::string Dump(const ojson& j);

}  // namespace srv
