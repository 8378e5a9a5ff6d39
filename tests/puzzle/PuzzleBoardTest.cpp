// The board's rules without any widgets: the deal, the cut and the pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "engine/Random.h"
#include "puzzle/PuzzleBoard.h"

namespace {

int seededRange(int lo, int hi) {
    return eng::Random::Range(lo, hi);
}

TEST(PuzzleBoard, DealIsAPermutationAndThePoolOnlyGrows) {
    eng::Random::Seed(7);
    PuzzleBoard b;
    b.Horizontal = 6;
    b.Vertical = 4;
    b.clear();
    b.deal(seededRange);
    ASSERT_EQ(b.cells().size(), 24u);
    std::vector<int> tiles;
    for (auto& c : b.cells()) {
        EXPECT_TRUE(c.shown);
        tiles.push_back(c.spriteCell);
    }
    std::sort(tiles.begin(), tiles.end());
    for (int i = 0; i < 24; ++i) EXPECT_EQ(tiles[static_cast<size_t>(i)], i);

    // A smaller grid after a larger one keeps the pool and hides the surplus.
    b.clear();
    b.Horizontal = b.Vertical = 3;
    b.deal(seededRange);
    ASSERT_EQ(b.cells().size(), 24u);
    for (auto& c : b.cells()) {
        EXPECT_EQ(c.shown, c.index < 9) << c.index;
        if (c.index < 9)
            EXPECT_LT(c.spriteCell, 9);
        else
            EXPECT_EQ(c.spriteCell, -1);
    }
    eng::Random::Unseed();
}

TEST(PuzzleBoard, DealIsUniformOverArrangements) {
    // A 3 x 1 board: all six arrangements about equally often.
    eng::Random::Seed(11);
    PuzzleBoard b;
    b.Horizontal = 3;
    b.Vertical = 1;
    std::map<std::vector<int>, int> seen;
    for (int run = 0; run < 6000; ++run) {
        b.clear();
        b.deal(seededRange);
        seen[{b.cell(0).spriteCell, b.cell(1).spriteCell, b.cell(2).spriteCell}]++;
    }
    ASSERT_EQ(seen.size(), 6u);
    for (auto& [order, count] : seen) EXPECT_NEAR(count, 1000, 150);
    eng::Random::Unseed();
}

TEST(PuzzleBoard, TileRectsCountRowsFromTheTop) {
    // Rectangles are in texture coordinates from the bottom-left, so row 0 sits highest.
    struct Case {
        int k, h, v;
        PuzzleTileRect want;
    } cases[] = {
        {0, 5, 5, {0, 520, 130, 130}},           {4, 5, 5, {520, 520, 130, 130}},
        {5, 5, 5, {0, 390, 130, 130}},           {24, 5, 5, {520, 0, 130, 130}},
        {3, 2, 4, {325, 325, 325, 162.5f}},  // non-square grid: row 1, column 1
        {6, 3, 3, {0, 0, 650.f / 3, 650.f / 3}},
    };
    for (auto& c : cases) {
        PuzzleTileRect r = PuzzleBoard::tileRect(c.k, c.h, c.v);
        EXPECT_FLOAT_EQ(r.x, c.want.x) << c.k;
        EXPECT_FLOAT_EQ(r.y, c.want.y) << c.k;
        EXPECT_FLOAT_EQ(r.w, c.want.w) << c.k;
        EXPECT_FLOAT_EQ(r.h, c.want.h) << c.k;
    }
}

}  // namespace
