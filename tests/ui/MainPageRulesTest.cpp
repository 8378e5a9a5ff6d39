// The home page's carousel, stage-id wrap, withdrawal progress and energy seconds, without widgets.
#include <gtest/gtest.h>

#include "ui/MainPageRules.h"

// Ids run from 1, so a multiple of the count maps to the last record and not to 0: 100 with 50
// records gives 50, and 101 gives 1. With a count of 0 the stage comes back unchanged, which
// avoids a division by zero. A negative stage wraps upwards, -1 to 49.
TEST(MainPageRules, StageIdsWrapPastTheTable) {
    const struct {
        int stage, count, id;
    } cases[] = {
        {1, 50, 1},   {50, 50, 50}, {51, 50, 1}, {100, 50, 50},
        {101, 50, 1}, {7, 0, 7},    {3, 1, 1},   {-1, 50, 49},
    };
    for (const auto& c : cases) EXPECT_EQ(MainPageRules::GetStageID(c.stage, c.count), c.id) << c.stage;
}

TEST(MainPageRules, CarouselStaysWithinZeroToFive) {
    MainPageRules::Carousel c;
    EXPECT_FALSE(c.showPre());
    EXPECT_TRUE(c.showNext());
    // The return value tells the caller whether the position moved, and at either end it stays
    // put.
    EXPECT_FALSE(c.pre()) << "below 0: no refresh";
    EXPECT_EQ(c.curStage, 0);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(c.next());
        EXPECT_EQ(c.curStage, i);
    }
    EXPECT_FALSE(c.showNext());
    EXPECT_TRUE(c.showPre());
    EXPECT_FALSE(c.next()) << "past 5: no refresh";
    EXPECT_EQ(c.curStage, 5);
    EXPECT_TRUE(c.pre());
    EXPECT_EQ(c.curStage, 4);
}

TEST(MainPageRules, WithDrawProgressAndItsText) {
    // Progress is adCoin / needCoin held within 0 and 1, so 900 of 400 gives 100% and -5 gives 0%.
    // A missing tier or record, a finished record or a needCoin of 0 counts as complete. The text
    // keeps at most two decimals and drops trailing zeros: 1/3 gives 33.33%, 1/8 gives 12.5%.
    const struct {
        bool tier, record, finished;
        int adCoin, needCoin;
        const char* text;
    } cases[] = {
        {true, true, false, 150, 400, "37.5%"}, {true, true, false, 0, 400, "0%"},
        {true, true, false, 400, 400, "100%"},  {true, true, false, 900, 400, "100%"},
        {true, true, false, 1, 3, "33.33%"},    {true, true, false, 2, 3, "66.67%"},
        {true, true, true, 0, 400, "100%"},     {false, true, false, 0, 400, "100%"},
        {true, false, false, 0, 400, "100%"},   {true, true, false, 5, 0, "100%"},
        {true, true, false, -5, 400, "0%"},     {true, true, false, 1, 8, "12.5%"},
    };
    for (const auto& c : cases) {
        float p = MainPageRules::WithDrawProgress(c.tier, c.record, c.finished, c.adCoin, c.needCoin);
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 1);
        EXPECT_EQ(MainPageRules::ProgressText(p), c.text) << c.adCoin << "/" << c.needCoin;
    }
}

TEST(MainPageRules, EnergySecondsRoundTiesToEven) {
    // Halves go to the even neighbour, 124.5 to 124 and 125.5 to 126, and negative times show as
    // 0.
    const struct {
        float seconds;
        int shown;
    } cases[] = {{125, 125}, {124.5f, 124}, {125.5f, 126}, {0.4f, 0}, {-3, 0}, {299.7f, 300}};
    for (const auto& c : cases) EXPECT_EQ(MainPageRules::EnergySeconds(c.seconds), c.shown) << c.seconds;
}
