/*
 * Encrypts text with AES-ECB and carries it as base64, and does the reverse. Encrypt passes the
 * plain text through Run and then Base64Encode; Decrypt goes through Base64Decode, a length check
 * and Run. The constructor admits only keys that CipherFor knows, which Run depends on. Bad input
 * to decryption yields nullopt, while a failing encryption throws.
 */
#include "lib/PayloadCipher.h"

#include <openssl/evp.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace srv {
namespace {

// The key's length in bytes alone picks the AES variant; nullptr marks a length AES does not have.
const EVP_CIPHER* CipherFor(size_t keyBytes) {
    switch (keyBytes) {
        case 16:
            return EVP_aes_128_ecb();
        case 24:
            return EVP_aes_192_ecb();
        case 32:
            return EVP_aes_256_ecb();
        default:
            return nullptr;
    }
}

using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// One pass of AES-ECB with PKCS#7 in the given direction; nullopt when OpenSSL refuses
// (only a decryption with bad padding or a partial block can fail).
std::optional<std::string> Run(const std::string& key, std::string_view in, bool encrypt) {
    Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) throw std::bad_alloc();
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    if (EVP_CipherInit_ex(ctx.get(), CipherFor(key.size()), nullptr, k, nullptr, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // PKCS#7 adds 1 to 16 bytes, so one extra block is always enough: 15 bytes become 16, and 16
    // become 32.
    std::string out(in.size() + 16, '\0');
    int len = 0, tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char*>(in.data()),
                         static_cast<int>(in.size())) != 1)
        return std::nullopt;
    // Writes the last block behind the len bytes already there. When decrypting, this is where the
    // padding is checked and removed, so the result is cut to len + tail.
    if (EVP_CipherFinal_ex(ctx.get(), o + len, &tail) != 1) return std::nullopt;
    out.resize(static_cast<size_t>(len + tail));
    return out;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts the alphabet at compile time: 'A' maps to 0, '/' to 63, and characters outside it, '='
// included, to -1.
constexpr std::array<int, 256> DecodeTable() {
    std::array<int, 256> t{};
    for (int& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
    return t;
}

}  // namespace

PayloadCipher::PayloadCipher(std::string key) : _key(std::move(key)) {
    if (!CipherFor(_key.size()))
        throw std::invalid_argument("payload key must be 16, 24 or 32 bytes, not " +
                                    std::to_string(_key.size()));
}

std::string PayloadCipher::Encrypt(std::string_view plain) const {
    auto out = Run(_key, plain, true);
    if (!out) throw std::runtime_error("AES encryption failed");
    return Base64Encode(*out);
}

std::optional<std::string> PayloadCipher::Decrypt(std::string_view base64) const {
    auto bytes = Base64Decode(base64);
    // Empty input is refused here because Base64Decode accepts it, and even an empty plain text
    // encrypts to one full block. The caller cannot tell which check failed.
    if (!bytes || bytes->empty() || bytes->size() % 16 != 0) return std::nullopt;
    return Run(_key, *bytes, false);
}

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // Three bytes form one 24-bit number, read out as four 6-bit digits. The casts keep bytes
        // above 127 from being sign-extended into the others.
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                     static_cast<unsigned char>(bytes[i + 1]) << 8 | static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += kAlphabet[v & 63];
    }
    // One byte left gives two digits and "==", two give three digits and "=".
    if (size_t rest = bytes.size() - i; rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    static constexpr std::array<int, 256> kTable = DecodeTable();
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int pad = 0;
        unsigned v = 0;
        for (size_t j = 0; j < 4; ++j) {
            char c = text[i + j];
            // Padding counts only in the last two places of the last group. The shift keeps the
            // digits before it in position: "TWE=" still yields the bytes 77 and 97.
            if (c == '=' && last && j >= 2) {
                ++pad;
                v <<= 6;
                continue;
            }
            int d = kTable[static_cast<unsigned char>(c)];
            // Also refuses a digit after padding, as in "TW=E".
            if (d < 0 || pad > 0) return std::nullopt;
            v = v << 6 | static_cast<unsigned>(d);
        }
        out += static_cast<char>(v >> 16 & 255);
        if (pad < 2) out += static_cast<char>(v >> 8 & 255);
        if (pad < 1) out += static_cast<char>(v & 255);
    }
    return out;
}

}  // namespace srv
