#pragma once
// The records the game and the server exchange, in the game's wire form: one JSON object per
// record, keys spelled as the game's field names and written in the game's declaration order
// (ordered_json keeps insertion order). A key the client leaves out keeps its default.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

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

struct NetError {
    int errorCode = 0;
    std::string errorMsg;
    int action = 0;
    ojson ToJson() const {
        return ojson{{"errorCode", errorCode}, {"errorMsg", errorMsg}, {"action", action}};
    }
};

struct Figures {
    int adCoin = 0;
    int adCount = 0;
};

// The request payloads, as far as the server reads them.
struct ConnectReq {
    std::string playerId;
    std::string gameId;
};
struct CheckAuditReq {
    std::string content;
};
struct AddAdCountReq {
    int adType = 0;
    ojson aAdInfo = ojson::object();  // kept as sent; the server stores it for reconciliation
};
struct BindWeChatReq {
    std::string userId;
    std::string openId;
};
struct WithdrawReq {
    std::string withdrawId;
};

// Each Read* takes the decrypted payload text; nullopt (and *error) when it is not the record.
std::optional<ConnectReq> ReadConnectReq(const std::string& text, std::string* error);
std::optional<CheckAuditReq> ReadCheckAuditReq(const std::string& text, std::string* error);
std::optional<AddAdCountReq> ReadAddAdCountReq(const std::string& text, std::string* error);
std::optional<BindWeChatReq> ReadBindWeChatReq(const std::string& text, std::string* error);
std::optional<WithdrawReq> ReadWithdrawReq(const std::string& text, std::string* error);

// The answers, keys in the game's order.
ojson ConnectResp(const std::string& token, const std::string& signKey, const Figures& f, bool guest);
ojson SyncAdCountResp(const Figures& f);
ojson BindWeChatResp(bool success);
ojson WithdrawResp(bool success, const Figures& f);

// Compact JSON text; a byte that is not UTF-8 is replaced rather than thrown on.
std::string Dump(const ojson& j);

// The envelope every answer travels in, before encryption.
std::string SuccessEnvelope(const ojson& msg);
std::string ErrorEnvelope(const NetError& error);

}  // namespace srv
