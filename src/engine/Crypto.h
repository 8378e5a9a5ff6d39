#pragma once
// AES in ECB mode with PKCS#7 padding (128/192/256-bit keys) and standard Base64, through OpenSSL.
// Failures (wrong key length, bad Base64, bad block length, bad padding) come back as nullopt with
// a reason; nothing throws.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

std::optional<std::string> AesEcbEncrypt(std::string_view key, std::string_view plain,
                                         std::string* error = nullptr);
// Whole blocks without padding, n a multiple of 16 (out may be in): for a caller that pads and
// encrypts only the blocks of a text that changed.
bool AesEcbEncryptBlocks(std::string_view key, const void* in, size_t n, void* out,
                         std::string* error = nullptr);
std::optional<std::string> AesEcbDecrypt(std::string_view key, std::string_view cipher,
                                         std::string* error = nullptr);

// Padding "=", no line breaks.
std::string Base64Encode(std::string_view bytes);
// The same into out, whose buffer is reused.
void Base64EncodeTo(std::string_view bytes, std::string& out);
// The same into the 4 * ceil(n / 3) characters at out.
void Base64EncodeInto(const void* bytes, size_t n, char* out);
// Strict: standard alphabet, length a multiple of 4, padding only at the end.
std::optional<std::string> Base64Decode(std::string_view text, std::string* error = nullptr);

// Hex SHA-256 (used to derive identifiers that must not expose what they were made from).
std::string Sha256Hex(std::string_view bytes);

}  // namespace eng
