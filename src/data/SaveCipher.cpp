#include "data/DataManager.h"
#include "engine/Crypto.h"

// The save store's cipher and the reading of a stored record: apart from the manager, so that the
// fuzzer reaches them without a frame loop.

namespace {
constexpr std::string_view kBom = "\xEF\xBB\xBF";
}

std::optional<std::string> DataManager::SaveCipher::Encrypt(std::string_view text, std::string* error) const {
    std::string out;
    if (!EncryptTo(text, out, error)) return std::nullopt;
    return out;
}

bool DataManager::SaveCipher::EncryptTo(std::string_view text, std::string& out, std::string* error) const {
    if (!eng::AesEcbEncryptTo(_key, text, _bytes, error)) return false;
    eng::Base64EncodeTo(_bytes, out);
    return true;
}

std::optional<std::string> DataManager::SaveCipher::Decrypt(std::string_view stored,
                                                            std::string* error) const {
    auto bytes = eng::Base64Decode(stored, error);
    if (!bytes) return std::nullopt;
    auto plain = eng::AesEcbDecrypt(_key, *bytes, error);
    if (!plain) return std::nullopt;
    if (plain->starts_with(kBom)) plain->erase(0, kBom.size());
    return plain;
}

std::optional<PlayerData> DataManager::ReadRecord(const SaveCipher& cipher, const std::string& stored,
                                                  std::string* error) {
    auto text = cipher.Decrypt(stored, error);
    if (!text) return std::nullopt;
    auto json = eng::json::Parse(*text, error);
    if (!json) return std::nullopt;
    // The reader takes null as "nothing to change", which here would pass off an empty record
    // (no id, level 0) as the player's.
    if (!json->is_object()) {
        if (error) *error = "the record is not a JSON object";
        return std::nullopt;
    }
    ::PlayerData record;
    if (!eng::FromJsonValue(*json, record, error)) return std::nullopt;
    return record;
}
