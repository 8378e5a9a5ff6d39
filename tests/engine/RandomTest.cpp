/*
 * Checks that one seed drives all the random sources alike, and that ranges keep to their ends.
 * The generator is global, so each test unseeds it when it leaves.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/Random.h"

using namespace eng;

namespace {

// One draw from every source, in a fixed order.
std::string DrawAll() {
    std::string out;
    for (int i = 0; i < 20; ++i) out += std::to_string(Random::Range(0, 1000000)) + ",";
    for (int i = 0; i < 20; ++i) out += std::to_string(Random::RangeFloat(-5, 5)) + ",";
    out += std::to_string(Random::CryptoSeed()) + "," + Random::Hex(16) + "," + Random::Bytes(8);
    return out;
}

// A destructor does this because a failed ASSERT returns from the test early.
struct SeedReset {
    ~SeedReset() { Random::Unseed(); }
};

}  // namespace

TEST(Random, OneSeedMakesEverySourceReproducible) {
    SeedReset reset;
    Random::Seed(42);
    std::string first = DrawAll();
    // Seeding again must restart every source; one that ran on would change the joined text.
    Random::Seed(42);
    EXPECT_EQ(DrawAll(), first);
    Random::Seed(43);
    EXPECT_NE(DrawAll(), first);

    Random::Unseed();
    EXPECT_FALSE(Random::IsSeeded());
    EXPECT_NE(Random::Hex(32), Random::Hex(32));
}

TEST(Random, RangesIncludeBothEnds) {
    SeedReset reset;
    Random::Seed(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
        seen.insert(v);
    }
    // All of -2 to 2 turned up; with 2000 draws, missing one by chance is practically impossible.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(Random::Range(5, 5), 5);
    // With the ends reversed, the first argument comes back.
    EXPECT_EQ(Random::Range(9, 3), 9);

    for (int i = 0; i < 2000; ++i) {
        float f = Random::RangeFloat(1.5f, 2.5f);
        ASSERT_GE(f, 1.5f);
        ASSERT_LE(f, 2.5f);
        float v = Random::Value();
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
    }
    // An odd length counts digits, not whole bytes.
    EXPECT_EQ(Random::Hex(7).size(), 7u);
    EXPECT_EQ(Random::Hex(7).find_first_not_of("0123456789abcdef"), std::string::npos);
}
