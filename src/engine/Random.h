#pragma once
// The game's random sources. By default they draw from the system's entropy; Seed() (the --seed
// switch) makes every one of them, the "cryptographic" seed source included, reproducible;
// EntropyHex alone never follows the seed.
#include <cstdint>
#include <random>
#include <string>

namespace eng {

class Random {
  public:
    static void Seed(uint64_t seed);
    static void Unseed();
    static bool IsSeeded();

    // Uniform integer in [from, to], both ends included (from > to gives from).
    static int Range(int from, int to);
    // Uniform float in [from, to], both ends possible.
    static float RangeFloat(float from, float to);
    // Uniform float in [0, 1], both ends possible.
    static float Value();
    // Four bytes from the cryptographic source read as a little-endian int32 (seeded: from the seed).
    static int32_t CryptoSeed();
    // Fresh random bytes from the cryptographic source (seeded: from the seed).
    static std::string Bytes(size_t count);
    // Lower-case hex digits.
    static std::string Hex(size_t digits);
    // Lower-case hex digits from the system's entropy, whatever Seed says: for ids that must differ
    // between any two runs (two runs with the same --seed included).
    static std::string EntropyHex(size_t digits);

    // The shared generator, for code that needs a std distribution of its own.
    static std::mt19937_64& Engine();
};

}  // namespace eng
