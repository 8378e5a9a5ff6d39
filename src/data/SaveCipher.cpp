#include <algorithm>
#include <cstdint>
#include <cstring>

#include "data/DataManager.h"
#include "engine/Crypto.h"

// The save store's cipher and the reading of a stored record: apart from the manager, so that the
// fuzzer reaches them without a frame loop.

namespace {
constexpr std::string_view kBom = "\xEF\xBB\xBF";
}

std::optional<std::string> DataManager::SaveCipher::Encrypt(std::string_view text, std::string* error) const {
    const std::string* stored = EncryptKept(text, error);
    if (!stored) return std::nullopt;
    return *stored;
}

namespace {
// Whether two groups of 48 bytes are the same (inline: a save compares sixty of them).
bool SameGroup(const char* a, const char* b) {
    uint64_t diff = 0;
    for (int i = 0; i < 6; ++i) {
        uint64_t x, y;
        std::memcpy(&x, a + 8 * i, 8);
        std::memcpy(&y, b + 8 * i, 8);
        diff |= x ^ y;
    }
    return diff == 0;
}
}  // namespace

const std::string* DataManager::SaveCipher::EncryptKept(std::string_view text, std::string* error) const {
    // ECB enciphers each 16-byte block on its own, and Base64 writes each 3 bytes on their own:
    // a group of 48 bytes, 3 blocks, is 64 characters that depend on those bytes alone. A group
    // that is as it was in the last text keeps its characters where they are; the others are
    // enciphered and written, a run of groups at a time. A save changes a few numbers of the
    // record, so most of the text is only compared.
    constexpr size_t kGroup = 48;
    const size_t pad = 16 - text.size() % 16;  // PKCS#7: 1 to 16 bytes, each holding the count
    const size_t padded = text.size() + pad, full = padded / kGroup;
    const size_t lastSize = _lastValid ? _plain.size() : 0;
    // The padded text in groups: straight from the text, the last one or two through a buffer
    // holding the padding.
    char end[2 * kGroup];
    const size_t endFrom = std::min(text.size() / kGroup * kGroup, full * kGroup);
    std::memcpy(end, text.data() + endFrom, text.size() - endFrom);
    std::memset(end + (text.size() - endFrom), static_cast<int>(pad), pad);
    auto group = [&](size_t at) { return at >= endFrom ? end + (at - endFrom) : text.data() + at; };
    _plain.resize(padded);
    _stored.resize(4 * ((padded + 2) / 3));
    auto encode = [&](size_t from, size_t to) {
        for (size_t at = from; at < to; at += kGroup)
            std::memcpy(_plain.data() + at, group(at), std::min(kGroup, to - at));
        _bytes.resize(to - from);
        if (!eng::AesEcbEncryptBlocks(_key, _plain.data() + from, to - from, _bytes.data(), error))
            return false;
        eng::Base64EncodeInto(_bytes.data(), to - from, _stored.data() + from / 3 * 4);
        return true;
    };
    // Groups 0 to full - 1 are whole; the blocks after them, short of a group, end with the
    // padding characters and are always written (with the run before them, if there is one).
    const size_t groups = full + (padded % kGroup ? 1 : 0);
    auto same = [&](size_t k) {
        return k < full && (k + 1) * kGroup <= lastSize &&
               SameGroup(group(k * kGroup), _plain.data() + k * kGroup);
    };
    bool ok = true;
    for (size_t g = 0; ok && g < groups;) {
        if (same(g)) {
            ++g;
            continue;
        }
        size_t first = g;
        while (g < groups && !same(g)) ++g;
        ok = encode(first * kGroup, std::min(g * kGroup, padded));
    }
    _lastValid = ok;
    return ok ? &_stored : nullptr;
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
