/*
 * Encrypts and then Base64-encodes on the way out, decodes and then decrypts on the way in; a step
 * that fails throws CryptionError with the engine's text.
 */
#include "net/Cryption.h"

#include "engine/Crypto.h"

Cryption::Cryption(const std::string& key) : _key(key) {
    // Bytes count here: 15 ASCII letters and one two-byte character make 17, which is refused.
    if (key.size() != 16 && key.size() != 24 && key.size() != 32)
        throw CryptionError("payload key must be 16, 24 or 32 bytes, not " + std::to_string(key.size()));
}

std::string Cryption::ConductEncryption(const std::string& input) {
    std::string error;
    auto bytes = eng::AesEcbEncrypt(_key, input, &error);
    if (!bytes) throw CryptionError(error);
    return eng::Base64Encode(*bytes);
}

std::string Cryption::ConductDecrypt(const std::string& input) {
    std::string error;
    auto bytes = eng::Base64Decode(input, &error);
    if (!bytes) throw CryptionError(error);
    auto plain = eng::AesEcbDecrypt(_key, *bytes, &error);
    if (!plain) throw CryptionError(error);
    return *plain;
}
