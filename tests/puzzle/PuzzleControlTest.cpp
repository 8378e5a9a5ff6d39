// The board's drag rules through real pointer events on the headless engine.
#include "BoardFixture.h"

namespace {

TEST_F(BoardTest, DealCutsThePictureIntoTheGridAndShowsEveryTile) {
    deal(1);
    ASSERT_EQ(board->cells().size(), 16u);
    ASSERT_EQ(board->sprites().size(), 16u);
    EXPECT_EQ(board->picture()->name(), "puzzle/pic_pt_4");
    EXPECT_FALSE(board->picture()->placeholder());  // a missing picture gets a stand-in, not the checker
    // Tile 5 is row 1, column 1 of the picture, counted from the top-left.
    EXPECT_FLOAT_EQ(board->sprites()[5]->x, 162.5f);
    EXPECT_FLOAT_EQ(board->sprites()[5]->y, 650 - 2 * 162.5f);
    EXPECT_FLOAT_EQ(board->sprites()[5]->width, 162.5f);
    // Cells sit row-major from the top-left of the 650 x 650 area.
    eng::Rect area = board->parts().content->node()->WorldRect();
    EXPECT_FLOAT_EQ(area.size.x, 650);
    for (int k : {0, 3, 5, 15}) {
        eng::Vec2 want{area.center.x - 325 + 162.5f * (k % 4 + 0.5f),
                       area.center.y + 325 - 162.5f * (k / 4 + 0.5f)};
        EXPECT_FLOAT_EQ(board->cells()[static_cast<size_t>(k)]->node()->WorldPosition().x, want.x) << k;
        EXPECT_FLOAT_EQ(board->cells()[static_cast<size_t>(k)]->node()->WorldPosition().y, want.y) << k;
        EXPECT_EQ(board->cells()[static_cast<size_t>(k)]->node()->tag, "Cell");
    }
    expectMirrored();
}

TEST_F(BoardTest, ADragSwapsTheTwoTilesAndTheFloatingTileFollowsTheFinger) {
    deal(1);
    auto [a, b] = twoMisplaced();
    int ta = tileAt(a), tb = tileAt(b);
    eng::LogCapture log;
    eng::Vec2 from = centreOf(a), to = centreOf(b);
    inject(eng::PointerAction::Down, from);
    inject(eng::PointerAction::Move, from + eng::Vec2{30, 0});
    inject(eng::PointerAction::Move, from + eng::Vec2{40, 25});
    ASSERT_TRUE(board->parts().DragImg->node()->activeInHierarchy());
    EXPECT_EQ(board->parts().DragImg->sprite, board->sprites()[static_cast<size_t>(ta)]);
    EXPECT_EQ(centreOf(board->parts().DragImg->node()), (from + eng::Vec2{40, 25}));
    EXPECT_EQ(tileAt(a), ta);  // the tile stays in its cell until the drop
    inject(eng::PointerAction::Move, to);
    inject(eng::PointerAction::Up, to);
    EXPECT_FALSE(board->parts().DragImg->node()->activeInHierarchy());
    EXPECT_EQ(tileAt(a), tb);
    EXPECT_EQ(tileAt(b), ta);
    expectMirrored();
    EXPECT_TRUE(log.contains("拖拉的是：" + std::to_string(a)));
    EXPECT_TRUE(log.contains("交换双方是：" + std::to_string(b) + "," + std::to_string(a)));
    EXPECT_TRUE(log.contains("Not Success, Continue Game"));
}

TEST_F(BoardTest, ADragWithinTheCoolDownIsIgnored) {
    deal(1);
    auto [a, b] = twoMisplaced();
    drag(a, b);
    // A new gesture at once: the cool-down of the first is still running.
    auto [c, d] = twoMisplaced();
    int tc = tileAt(c), td = tileAt(d);
    eng::LogCapture log;
    drag(c, d);
    EXPECT_EQ(tileAt(c), tc);
    EXPECT_EQ(tileAt(d), td);
    EXPECT_FALSE(log.contains("拖拉的是："));
    // Its end still ran the success test.
    EXPECT_TRUE(log.contains("Not Success, Continue Game"));
    wait(0.6f);
    drag(c, d);
    EXPECT_EQ(tileAt(c), td);
}

TEST_F(BoardTest, APressOnALockedTileStartsTheCoolDownButMovesNothing) {
    deal(1);
    // Make a locked tile by dragging one tile home, then try to pick it up.
    int x = twoMisplaced().first;
    int home = tileAt(x);
    drag(x, home);
    wait(0.6f);
    ASSERT_TRUE(board->cells()[static_cast<size_t>(home)]->isRight());
    ASSERT_TRUE(marker(home));
    auto [c, d] = twoMisplaced();
    int tc = tileAt(c);
    drag(home, c);  // locked: nothing picked up
    EXPECT_EQ(tileAt(home), home);
    EXPECT_EQ(tileAt(c), tc);
    drag(c, d);  // inside the cool-down started by the press on the locked tile
    EXPECT_EQ(tileAt(c), tc);
    wait(0.6f);
    drag(c, d);
    EXPECT_NE(tileAt(c), tc);
    expectMirrored();
}

TEST_F(BoardTest, DropsOnALockedTileOnItselfOrOutsideChangeNothing) {
    deal(1);
    // One tile home first, so there is a locked target.
    int a = twoMisplaced().first;
    int home = tileAt(a);
    drag(a, home);
    wait(0.6f);
    ASSERT_TRUE(board->cells()[static_cast<size_t>(home)]->isRight());

    int c = twoMisplaced().first;
    int tc = tileAt(c);
    struct Drop {
        const char* what;
        eng::Vec2 to;
        bool successTest;
    } drops[] = {
        {"on a locked tile", centreOf(home), false},
        {"on itself", centreOf(c) + eng::Vec2{25, 0}, false},
        {"outside the board", eng::Vec2{375, 60}, false},
        {"on nothing", eng::Vec2{-200, -200}, false},
    };
    for (auto& drop : drops) {
        eng::LogCapture log;
        dragPoints(centreOf(c), drop.to);
        EXPECT_TRUE(log.contains("拖拉的是：")) << drop.what;
        EXPECT_FALSE(log.contains("交换双方是：")) << drop.what;
        EXPECT_EQ(log.contains("Not Success, Continue Game"), drop.successTest) << drop.what;
        EXPECT_EQ(tileAt(c), tc) << drop.what;
        EXPECT_FALSE(board->parts().DragImg->node()->activeInHierarchy()) << drop.what;
        EXPECT_FALSE(board->board().isDraging()) << drop.what;
        wait(0.6f);
    }
    expectMirrored();
}

TEST_F(BoardTest, MarkersFollowEverySwap) {
    deal(1);
    // Solve it by drags, checking both cells of every swap.
    for (int k = 0; k < 16; ++k) {
        if (tileAt(k) == k) continue;
        int from = cellHolding(k);
        drag(from, k);
        if (board->solved()) break;  // the winning swap hides every marker
        EXPECT_TRUE(marker(k)) << k;
        EXPECT_EQ(marker(from), tileAt(from) == from) << from;
        expectMirrored();
        wait(0.6f);
    }
    EXPECT_TRUE(board->solved());
}

TEST_F(BoardTest, ASolvedBoardHidesItsLinesAndMarkers) {
    deal(2);
    for (int k = 0; k < 4 && !board->solved(); ++k) {
        if (tileAt(k) == k) continue;
        drag(cellHolding(k), k);
        wait(0.6f);
    }
    ASSERT_TRUE(board->solved());
    for (PuzzleCell* c : board->cells()) {
        EXPECT_FALSE(c->imgRight->activeSelf());
        for (eng::Node* l : c->lines) EXPECT_FALSE(l->activeSelf());
    }
}

TEST_F(BoardTest, ABoardDealtSolvedIsFoundByTheFirstGestureOverACell) {
    deal(3);  // 1 x 1: dealt in place
    ASSERT_TRUE(board->cells()[0]->isRight());
    wait(0.5f);
    EXPECT_FALSE(board->solved());
    wiggle(0);
    EXPECT_TRUE(board->solved());
}

TEST_F(BoardTest, TheHintSolvesTwoCrossedTilesInOneMove) {
    deal(1);
    // Put every tile home but two that hold each other's pieces.
    for (int k = 0; k < 16; ++k)
        if (tileAt(k) != k)
            board->ChangeCellSprite(board->cells()[static_cast<size_t>(k)],
                                    board->cells()[static_cast<size_t>(cellHolding(k))]);
    board->ChangeCellSprite(board->cells()[6], board->cells()[9]);
    ASSERT_FALSE(board->solved());
    ASSERT_EQ(tileAt(6), 9);
    expectMirrored();
    board->AutoChangeCell();
    EXPECT_EQ(tileAt(6), 6);
    EXPECT_EQ(tileAt(9), 9);
    EXPECT_TRUE(board->solved());
    // Solved: a further hint does nothing.
    board->AutoChangeCell();
    EXPECT_EQ(tileAt(6), 6);
}

TEST_F(BoardTest, TheHintMovesTheFirstMisplacedTileHome) {
    deal(1);
    int first = twoMisplaced().first;
    int t = tileAt(first);
    int displaced = tileAt(t);
    board->AutoChangeCell();
    EXPECT_EQ(tileAt(t), t);
    EXPECT_EQ(tileAt(first), displaced);
    expectMirrored();
}

TEST_F(BoardTest, ASmallerGridAfterALargerOneHidesTheSurplusCells) {
    deal(1);
    eng::Node* firstCell = board->cells()[0]->node();
    deal(2);
    ASSERT_EQ(board->cells().size(), 16u);  // pooled, not rebuilt
    EXPECT_EQ(board->cells()[0]->node(), firstCell);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(board->cells()[static_cast<size_t>(k)]->node()->activeSelf(), k < 4) << k;
    for (int k = 4; k < 16; ++k)
        EXPECT_EQ(board->cells()[static_cast<size_t>(k)]->GetItemSprite(), nullptr) << k;
    // The 2 x 2 board fills the same 650 x 650 area and solves by drags over its four cells.
    EXPECT_FLOAT_EQ(board->cells()[3]->node()->size.x, 325);
    for (int k = 0; k < 4 && !board->solved(); ++k) {
        if (tileAt(k) == k) continue;
        drag(cellHolding(k), k);
        wait(0.6f);
    }
    EXPECT_TRUE(board->solved());
}

TEST_F(BoardTest, PastTheTableTheSettingsGiveTheGridAndTheLastRecordThePicture) {
    deal(9);
    EXPECT_EQ(board->board().Horizontal, 6);
    EXPECT_EQ(board->board().Vertical, 5);
    EXPECT_EQ(board->cells().size(), 30u);
    EXPECT_EQ(board->picture()->name(), "puzzle/pic_pt_6");
    EXPECT_FLOAT_EQ(board->cells()[0]->node()->size.x, 650.f / 6);
    EXPECT_FLOAT_EQ(board->cells()[0]->node()->size.y, 130);
    expectMirrored();
}

TEST_F(BoardTest, AMissingGridSettingStopsTheStageWithTheBoardEmpty) {
    deal(1);
    TableManager::RefreshTbl("Config", R"([{"key":"StageVertical","value":"5"}])");
    eng::LogCapture log;
    board->stage().stageLv = 4;
    EXPECT_ANY_THROW(board->initSprites());
    EXPECT_TRUE(log.hasError("config no key:StageHorizontal"));
    EXPECT_TRUE(board->sprites().empty());
    EXPECT_EQ(board->picture(), nullptr);
    for (PuzzleCell* c : board->cells()) EXPECT_FALSE(c->node()->activeSelf());
}

}  // namespace
