#include "lib/Wire.h"

namespace srv {
namespace {

// Reads the payload as a JSON object; a non-object is not any of our records.
std::optional<nlohmann::json> Object(const std::string& text, std::string* error) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        *error = "not JSON";
        return std::nullopt;
    }
    if (!j.is_object()) {
        *error = "not a JSON object";
        return std::nullopt;
    }
    return j;
}

// A missing key keeps the default; a key of the wrong type makes the record unreadable.
template <class J>
bool Field(const J& j, const char* key, std::string& out, std::string* error) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return true;
    if (!it->is_string()) {
        *error = std::string(key) + " is not a string";
        return false;
    }
    out = it->template get<std::string>();
    return true;
}
template <class J>
bool Field(const J& j, const char* key, int& out, std::string* error) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return true;
    if (!it->is_number_integer() || it->template get<long long>() < INT32_MIN ||
        it->template get<long long>() > INT32_MAX) {
        *error = std::string(key) + " is not a 32-bit integer";
        return false;
    }
    out = it->template get<int>();
    return true;
}

}  // namespace

std::optional<ConnectReq> ReadConnectReq(const std::string& text, std::string* error) {
    auto j = Object(text, error);
    ConnectReq r;
    if (!j || !Field(*j, "playerId", r.playerId, error) || !Field(*j, "gameId", r.gameId, error))
        return std::nullopt;
    return r;
}

std::optional<CheckAuditReq> ReadCheckAuditReq(const std::string& text, std::string* error) {
    auto j = Object(text, error);
    CheckAuditReq r;
    if (!j || !Field(*j, "content", r.content, error)) return std::nullopt;
    return r;
}

std::optional<AddAdCountReq> ReadAddAdCountReq(const std::string& text, std::string* error) {
    auto j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        *error = "not a JSON object";
        return std::nullopt;
    }
    AddAdCountReq r;
    if (!Field(j, "adType", r.adType, error)) return std::nullopt;
    if (auto it = j.find("aAdInfo"); it != j.end() && !it->is_null()) {
        if (!it->is_object()) {
            *error = "aAdInfo is not an object";
            return std::nullopt;
        }
        r.aAdInfo = *it;
    }
    return r;
}

std::optional<BindWeChatReq> ReadBindWeChatReq(const std::string& text, std::string* error) {
    auto j = Object(text, error);
    BindWeChatReq r;
    if (!j || !Field(*j, "userId", r.userId, error) || !Field(*j, "openId", r.openId, error))
        return std::nullopt;
    return r;
}

std::optional<WithdrawReq> ReadWithdrawReq(const std::string& text, std::string* error) {
    auto j = Object(text, error);
    WithdrawReq r;
    if (!j || !Field(*j, "withdrawId", r.withdrawId, error)) return std::nullopt;
    return r;
}

ojson ConnectResp(const std::string& token, const std::string& signKey, const Figures& f, bool guest) {
    return ojson{{"token", token},
                 {"signKey", signKey},
                 {"adCoin", f.adCoin},
                 {"adCount", f.adCount},
                 {"guest", guest}};
}

ojson SyncAdCountResp(const Figures& f) {
    return ojson{{"adCoin", f.adCoin}, {"adCount", f.adCount}};
}

ojson BindWeChatResp(bool success) {
    return ojson{{"success", success}};
}

ojson WithdrawResp(bool success, const Figures& f) {
    return ojson{{"success", success}, {"adCoin", f.adCoin}, {"adCount", f.adCount}};
}

std::string Dump(const ojson& j) {
    // Stored texts are valid UTF-8 (the parser refuses anything else), but never let one bad
    // byte turn an answer into an exception.
    return j.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

std::string SuccessEnvelope(const ojson& msg) {
    return Dump(ojson{{"status", "success"}, {"msg", Dump(msg)}});
}

std::string ErrorEnvelope(const NetError& error) {
    return Dump(ojson{{"status", "error"}, {"msg", Dump(error.ToJson())}});
}

}  // namespace srv
