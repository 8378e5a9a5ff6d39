/*
 * Encrypts and decrypts with AES in ECB mode through OpenSSL, converts to and from Base64, and
 * hashes with SHA-256. The AES functions get a prepared cipher context from Context, which keeps
 * one per use and thread and rebuilds it when the key changes. Padded texts go through Run, while
 * whole blocks are encrypted straight into the caller's buffer. A context whose operation fails is
 * dropped, so the next call starts with a new one. The Base64 encoders share one core that writes
 * into memory already sized for the result.
 */
#include "engine/Crypto.h"

#include <openssl/evp.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace eng {
namespace {

// The key's length in bytes alone picks the AES variant; null for any other length, which Context
// reports as an error.
const EVP_CIPHER* CipherFor(size_t keyLen) {
    switch (keyLen) {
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

// The values index the array in Slot, so a new use needs a larger array there. EncryptBlocks is
// apart from Encrypt because turning padding off is a setting that stays with the context.
enum class Use { Decrypt, Encrypt, EncryptBlocks };

// The key schedule of the last key of each use is kept (per thread): the same save key encrypts
// every save of the player record.
struct Kept {
    // The key that ctx was set up with; cleared while a new context is being made, so a failed
    // setup cannot pass for a ready one.
    std::string key;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx{nullptr, EVP_CIPHER_CTX_free};
};
// Being thread local, the slots need no lock, and the context obtained from one must stay on its
// thread.
Kept& Slot(Use use) {
    thread_local Kept kept[3];
    return kept[static_cast<int>(use)];
}

// The context for that use of the key, ready for the next text; null (and *error) when it cannot
// be made.
EVP_CIPHER_CTX* Context(Use use, std::string_view key, std::string* error) {
    const EVP_CIPHER* cipher = CipherFor(key.size());
    if (!cipher) {
        if (error) *error = "AES key must be 16, 24 or 32 bytes, not " + std::to_string(key.size());
        return nullptr;
    }
    Kept& slot = Slot(use);
    // Also true after a failure reset the context, even if the key is the same as before.
    bool fresh = !slot.ctx || slot.key != key;
    if (fresh) {
        slot.ctx.reset(EVP_CIPHER_CTX_new());
        slot.key.clear();
    }
    EVP_CIPHER_CTX* ctx = slot.ctx.get();
    // Whole blocks without padding leave nothing behind in the context: it goes on as it is.
    if (!fresh && ctx && use == Use::EncryptBlocks) return ctx;
    int encrypt = use == Use::Decrypt ? 0 : 1;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    // A fresh context gets cipher and key. A kept one is initialised with nulls, which keeps its
    // key schedule but clears what the last text left, so a new text can begin. Blocks without
    // padding also need padding turned off, since OpenSSL has it on by default.
    if (!ctx ||
        (fresh ? EVP_CipherInit_ex(ctx, cipher, nullptr, k, nullptr, encrypt)
               : EVP_CipherInit_ex(ctx, nullptr, nullptr, nullptr, nullptr, encrypt)) != 1 ||
        (fresh && use == Use::EncryptBlocks && EVP_CIPHER_CTX_set_padding(ctx, 0) != 1)) {
        slot.ctx.reset();
        if (error) *error = "AES initialisation failed";
        return nullptr;
    }
    if (fresh) slot.key.assign(key);
    return ctx;
}

// Into out (its buffer reused: a caller that encrypts every save allocates nothing).
bool Run(bool encrypt, std::string_view key, std::string_view in, std::string& out, std::string* error) {
    // Padding adds between 1 and 16 bytes, so even an empty text encrypts to one block; an empty
    // cipher text therefore cannot be valid.
    if (!encrypt && (in.empty() || in.size() % 16 != 0)) {
        if (error)
            *error =
                "AES cipher text length " + std::to_string(in.size()) + " is not a whole number of blocks";
        return false;
    }
    Use use = encrypt ? Use::Encrypt : Use::Decrypt;
    EVP_CIPHER_CTX* ctx = Context(use, key, error);
    if (!ctx) return false;
    out.resize(in.size() + 16);  // room for the padding block
    int n1 = 0, n2 = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // The update writes the blocks it can finish and the final call the rest behind them.
    // Encrypting 20 bytes gives n1 = 16 and n2 = 16; decrypting those 32 gives 16, with the last
    // block held back, then 4 once its padding is removed.
    if (EVP_CipherUpdate(ctx, o, &n1, reinterpret_cast<const unsigned char*>(in.data()),
                         static_cast<int>(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx, o + n1, &n2) != 1) {
        Slot(use).ctx.reset();  // started afresh next time
        out.clear();
        if (error)
            *error =
                encrypt ? "AES encryption failed" : "AES padding is not valid (wrong key or damaged text)";
        return false;
    }
    // Cuts the buffer from its upper bound to what was written: 20 bytes of plain text had 36
    // reserved and use 32.
    out.resize(static_cast<size_t>(n1 + n2));
    return true;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of every 12-bit value: three bytes become four characters in two lookups.
struct Pairs {
    // Indexed by the 12-bit value, high six bits first, and filled at compile time. Entry 77 is 1
    // * 64 + 13, so it holds "BN".
    char c[4096][2];
    constexpr Pairs() : c{} {
        for (int i = 0; i < 4096; ++i) {
            c[i][0] = kAlphabet[i >> 6];
            c[i][1] = kAlphabet[i & 63];
        }
    }
};
constexpr Pairs kPairs;

// The inverse of kAlphabet; -1 for anything outside it, '=' included, so the decoder must deal
// with padding first.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::optional<std::string> AesEcbEncrypt(std::string_view key, std::string_view plain, std::string* error) {
    std::string out;
    if (!Run(true, key, plain, out, error)) return std::nullopt;
    return out;
}

// Adds no padding: out receives exactly n bytes and must have room for them. With n of 0 nothing
// is written, but a key of the wrong length still fails.
bool AesEcbEncryptBlocks(std::string_view key, const void* in, size_t n, void* out, std::string* error) {
    if (n % 16 != 0) {
        if (error) *error = "AES blocks of " + std::to_string(n) + " bytes are not whole blocks";
        return false;
    }
    EVP_CIPHER_CTX* ctx = Context(Use::EncryptBlocks, key, error);
    if (!ctx) return false;
    int n1 = 0;
    if (n > 0 && EVP_CipherUpdate(ctx, static_cast<unsigned char*>(out), &n1,
                                  static_cast<const unsigned char*>(in), static_cast<int>(n)) != 1) {
        Slot(Use::EncryptBlocks).ctx.reset();
        if (error) *error = "AES encryption failed";
        return false;
    }
    return true;
}

std::optional<std::string> AesEcbDecrypt(std::string_view key, std::string_view cipher, std::string* error) {
    std::string out;
    if (!Run(false, key, cipher, out, error)) return std::nullopt;
    return out;
}

// The caller provides 4 characters for each started group of 3 bytes; no terminating zero is
// written.
void Base64EncodeInto(const void* bytes, size_t n, char* o) {
    const auto* in = static_cast<const unsigned char*>(bytes);
    size_t i = 0;
    // Six bytes at a time from one load of eight: four 12-bit values, four pairs of characters.
    for (; i + 8 <= n; i += 6, o += 8) {
        uint64_t v;
        std::memcpy(&v, in + i, 8);
        // The first byte must be the most significant for the shifts to take the bits in text
        // order. The lowest 16 bits are the two extra bytes, which the next round reads again.
        if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
        std::memcpy(o, kPairs.c[v >> 52], 2);
        std::memcpy(o + 2, kPairs.c[(v >> 40) & 0xFFF], 2);
        std::memcpy(o + 4, kPairs.c[(v >> 28) & 0xFFF], 2);
        std::memcpy(o + 6, kPairs.c[(v >> 16) & 0xFFF], 2);
    }
    for (; i + 3 <= n; i += 3, o += 4) {
        uint32_t v = uint32_t{in[i]} << 16 | uint32_t{in[i + 1]} << 8 | in[i + 2];
        std::memcpy(o, kPairs.c[v >> 12], 2);
        std::memcpy(o + 2, kPairs.c[v & 0xFFF], 2);
    }
    // One or two bytes remain, their missing bits taken as zero. For "M" (77) the sextets are 19
    // and 16, giving "TQ==".
    if (size_t left = n - i) {
        uint32_t v = uint32_t{in[i]} << 16 | (left == 2 ? uint32_t{in[i + 1]} << 8 : 0);
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 63];
        o[2] = left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        o[3] = '=';
    }
}

void Base64EncodeTo(std::string_view bytes, std::string& out) {
    // Rounds up to whole groups: 4 bytes give 4 * (6 / 3) = 8 characters, and none give an empty
    // string.
    out.resize(4 * ((bytes.size() + 2) / 3));
    Base64EncodeInto(bytes.data(), bytes.size(), out.data());
}

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    Base64EncodeTo(bytes, out);
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text, std::string* error) {
    if (text.size() % 4 != 0) {
        if (error) *error = "Base64 length " + std::to_string(text.size()) + " is not a multiple of 4";
        return std::nullopt;
    }
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        int s[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            bool last = i + 4 == text.size();
            // Padding is accepted only at the end of the last group, and a '=' in third place only
            // if the fourth is one too, so "TQ==" passes and "TQ=A" does not.
            if (c == '=' && last && k >= 2 && (k == 3 || text[i + 3] == '=')) {
                s[k] = 0;
                ++pad;
                continue;
            }
            s[k] = Sextet(c);
            if (s[k] < 0 || pad) {
                if (error)
                    *error = "Base64 text has a character outside the alphabet at " + std::to_string(i + k);
                return std::nullopt;
            }
        }
        uint32_t v = uint32_t(s[0]) << 18 | uint32_t(s[1]) << 12 | uint32_t(s[2]) << 6 | uint32_t(s[3]);
        out += static_cast<char>(v >> 16);
        // Each '=' takes away one byte: "TQ==" has pad 2 and yields just "M".
        if (pad < 2) out += static_cast<char>((v >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(v & 0xFF);
    }
    return out;
}

// The 32 bytes of the digest become 64 lowercase digits, the high half of each byte first.
std::string Sha256Hex(std::string_view bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha256(), nullptr);
    static const char* kHex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < n; ++i) {
        out += kHex[md[i] >> 4];
        out += kHex[md[i] & 15];
    }
    return out;
}

}  // namespace eng
