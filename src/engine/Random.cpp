/*
 * Serves random numbers from one 64-bit Mersenne Twister that starts from std::random_device.
 * Range, Value and, once Seed has been called, Bytes draw from it, so a seeded run repeats only
 * while the calls come in the same order. CryptoSeed and Hex are built on Bytes and follow the
 * seed through it; EntropyHex goes round the generator. The generator and gSeeded carry no lock.
 */
#include "engine/Random.h"

#include <openssl/rand.h>

namespace eng {
namespace {
bool gSeeded = false;
std::mt19937_64& Gen() {
    static std::mt19937_64 gen{std::random_device{}()};
    return gen;
}
}  // namespace

void Random::Seed(uint64_t seed) {
    gSeeded = true;
    Gen().seed(seed);
}
void Random::Unseed() {
    gSeeded = false;
    Gen().seed(std::random_device{}());
}
bool Random::IsSeeded() {
    return gSeeded;
}
std::mt19937_64& Random::Engine() {
    return Gen();
}

int Random::Range(int from, int to) {
    if (to <= from) return from;
    return std::uniform_int_distribution<int>(from, to)(Gen());
}

float Random::Value() {
    // 2^24 + 1 equally likely steps so that both 0 and 1 can come out.
    uint32_t r = std::uniform_int_distribution<uint32_t>(0, 1u << 24)(Gen());
    return static_cast<float>(r) / static_cast<float>(1u << 24);
}

float Random::RangeFloat(float from, float to) {
    return from + (to - from) * Value();
}

std::string Random::Bytes(size_t count) {
    std::string out(count, '\0');
    // Seeded, the test stops before RAND_bytes is called; unseeded, the same loop steps in when
    // OpenSSL reports failure. Each byte costs one 64-bit draw.
    if (gSeeded || RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
        for (auto& c : out) c = static_cast<char>(Gen()() & 0xFF);
    }
    return out;
}

int32_t Random::CryptoSeed() {
    std::string b = Bytes(4);
    uint32_t v = uint32_t(uint8_t(b[0])) | uint32_t(uint8_t(b[1])) << 8 | uint32_t(uint8_t(b[2])) << 16 |
                 uint32_t(uint8_t(b[3])) << 24;
    return static_cast<int32_t>(v);
}

namespace {
std::string toHex(const std::string& bytes, size_t digits) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    out.resize(digits);
    return out;
}
}  // namespace

std::string Random::Hex(size_t digits) {
    // An odd count rounds up: five digits take (5 + 1) / 2 = 3 bytes, and toHex cuts the sixth
    // digit off.
    return toHex(Bytes((digits + 1) / 2), digits);
}

std::string Random::EntropyHex(size_t digits) {
    std::string bytes((digits + 1) / 2, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size())) != 1) {
        std::random_device device;
        for (auto& c : bytes) c = static_cast<char>(device() & 0xFF);
    }
    return toHex(bytes, digits);
}

}  // namespace eng
