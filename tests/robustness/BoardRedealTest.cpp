// A new deal ends a drag still in progress (a hint can solve the board mid-drag and the next,
// smaller, stage is dealt under the finger): the late drop must not pull in a hidden cell.
#include <gtest/gtest.h>

#include "puzzle/PuzzleBoard.h"

namespace {

// Deals tile (k + 1) mod n to cell k: every tile out of place.
void dealShifted(PuzzleBoard& b) {
    int k = 0;
    b.deal([&k](int, int to) { return (k++ + 1) % (to + 1); });
}

TEST(BoardRedeal, ADropAfterARedealTouchesOnlyTheNewGrid) {
    PuzzleBoard b;
    b.Horizontal = b.Vertical = 3;
    dealShifted(b);
    ASSERT_TRUE(b.beginDrag(PuzzleBoard::Hit::OnCell(7)));

    b.clear();
    b.Horizontal = 2;
    b.Vertical = 1;
    dealShifted(b);
    b.tick(1);
    PuzzleBoard::DropResult r = b.endDrag(PuzzleBoard::Hit::OnCell(0));
    EXPECT_FALSE(r.swapped);
    EXPECT_FALSE(b.isDraging());
    for (int k = 0; k < b.shownCount(); ++k) EXPECT_GE(b.cell(k).spriteCell, 0) << k;
    EXPECT_FALSE(b.cell(7).shown);
    // The board can still be finished.
    EXPECT_TRUE(b.hint().solved);
}

}  // namespace
