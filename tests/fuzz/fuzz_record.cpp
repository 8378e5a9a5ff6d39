// The stored player record read back by the save store: the first byte picks whether the rest is
// the stored text as it is (mostly refused by the cipher) or the record's plain JSON, encrypted
// here with the save key so that the record reader sees it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/DataManager.h"
#include "engine/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const DataManager::SaveCipher cipher(DataManager::DefaultSaveKey);
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string stored = rest;
    if (data[0] & 1) {
        auto encrypted = cipher.Encrypt(rest);
        if (!encrypted) return 0;
        stored = *encrypted;
    }
    std::string error;
    if (auto record = DataManager::ReadRecord(cipher, stored, &error)) {
        // What was read writes back out.
        std::string text;
        eng::json::WriteValue(text, *record);
    }
    return 0;
}
