// The stage kept across a kill and the best times: what is stored, what reads back, and what is
// refused as not fitting the board it would be played on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "puzzle/BestTimes.h"
#include "puzzle/StageSave.h"

namespace {

// The tests call StageSave and BestTimes directly on a real preference store in a temporary folder
// that starts out empty for each test. Closing and reopening the store stands for the next run of
// the game. Reading and fitting are separate steps: Load() refuses what cannot be parsed, while
// Fits() compares a stage that was read with the grid its caller passes in.
class StageRecords : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart. Tests within one
        // process share the path, hence the removal that follows.
        _dir = std::filesystem::temp_directory_path() / ("pintu-stage-" + std::to_string(::getpid()));
        std::filesystem::remove_all(_dir);
        eng::Prefs::Open(_dir.string());
    }
    void TearDown() override {
        // Closed before the folder is removed, so the store is not left open on deleted files.
        eng::Prefs::Close();
        std::filesystem::remove_all(_dir);
    }
    // A valid stage to spoil: its tiles are 0 to 3, each once and out of order. The two counters
    // are non-zero and differ, so a lost or swapped one shows in the comparison.
    static SavedStage TwoByTwo() {
        SavedStage s;
        s.stageId = 2;
        s.Horizontal = 2;
        s.Vertical = 2;
        s.tiles = {3, 1, 0, 2};
        s.timeLeft = 41.5f;
        s.extraTimeBought = 1;
        s.hintsUsed = 2;
        return s;
    }
    std::filesystem::path _dir;
};

TEST_F(StageRecords, ASavedStageReadsBackAsItWasAndClearsAway) {
    ASSERT_TRUE(StageSave::Save(TwoByTwo()));
    eng::Prefs::Close();  // the next run
    eng::Prefs::Open(_dir.string());
    auto back = StageSave::Load();
    ASSERT_TRUE(back);
    // Comparing the JSON text covers all the fields that are stored without an equality operator.
    EXPECT_EQ(eng::ToJson(*back), eng::ToJson(TwoByTwo()));
    StageSave::Clear();
    EXPECT_FALSE(StageSave::Load());
}

TEST_F(StageRecords, AStoredStageThatDoesNotReadIsDroppedWithALine) {
    eng::Prefs::SetString(StageSave::kKey, R"({"stageId":"two"})");
    eng::LogCapture log;
    EXPECT_FALSE(StageSave::Load());
    EXPECT_TRUE(log.hasError("saved stage is not readable"));
    // Dropped from the store as well, so the next start does not meet it again.
    EXPECT_FALSE(eng::Prefs::HasKey(StageSave::kKey));
}

TEST_F(StageRecords, OnlyAStageThatFitsItsBoardIsPlayed) {
    struct Case {
        const char* what;
        void (*change)(SavedStage&);
        // The grid handed to Fits(), which may differ from the one saved in the stage.
        int h, v;
        bool fits;
    };
    // A stage fits when the grids agree, the tiles are 0 to h × v − 1 with each present once, and
    // the time is a number not below zero. The case with NaN matters because a plain "less than 0"
    // test is false for it.
    const Case cases[] = {
        {"as saved", [](SavedStage&) {}, 2, 2, true},
        {"the table's grid changed", [](SavedStage&) {}, 3, 2, false},
        {"a tile missing", [](SavedStage& s) { s.tiles.pop_back(); }, 2, 2, false},
        {"a tile twice",
         [](SavedStage& s) {
             // Four tiles, all in range, so neither a count nor a range check would notice; tile 3
             // is missing.
             s.tiles = {0, 0, 1, 2};
         },
         2, 2, false},
        {"a tile past the grid",
         [](SavedStage& s) {
             // For 2 × 2 the highest tile is 3, so 4 is the first one past the end.
             s.tiles = {0, 1, 2, 4};
         },
         2, 2, false},
        {"a negative tile",
         [](SavedStage& s) {
             s.tiles = {0, 1, 2, -1};
         },
         2, 2, false},
        {"time left negative", [](SavedStage& s) { s.timeLeft = -1; }, 2, 2, false},
        {"time left not a number", [](SavedStage& s) { s.timeLeft = std::nanf(""); }, 2, 2, false},
        {"no time left", [](SavedStage& s) { s.timeLeft = 0; }, 2, 2, true},
    };
    for (const Case& c : cases) {
        // A new copy for each case, so the changes do not add up.
        SavedStage s = TwoByTwo();
        c.change(s);
        std::string why;
        EXPECT_EQ(StageSave::Fits(s, c.h, c.v, &why), c.fits) << c.what;
        // The reason is given exactly when the stage is refused.
        EXPECT_EQ(why.empty(), c.fits) << c.what;
    }
}

TEST_F(StageRecords, TheBestTimeOfEachStageIsKeptAndOnlyBeaten) {
    // -1 stands for no time yet, which keeps it apart from a time of 0 seconds.
    EXPECT_EQ(BestTimes::Best(1), -1);
    // Record() returns the best after the call, which need not be the time passed in.
    EXPECT_EQ(BestTimes::Record(1, 95), 95);
    EXPECT_EQ(BestTimes::Record(1, 120), 95);  // slower: the best stays
    EXPECT_EQ(BestTimes::Record(2, 30), 30);
    EXPECT_EQ(BestTimes::Record(1, 61), 61);
    eng::Prefs::Close();
    eng::Prefs::Open(_dir.string());
    EXPECT_EQ(BestTimes::Best(1), 61);
    EXPECT_EQ(BestTimes::Best(2), 30);
    EXPECT_EQ(BestTimes::Best(3), -1);
}

TEST_F(StageRecords, BestTimesShowAsMinutesAndSeconds) {
    // Minutes do not roll over into hours: 4504 = 75 × 60 + 4 gives 75:04. A negative time shows
    // as zero.
    const std::pair<int, const char*> cases[] = {{0, "0:00"},   {9, "0:09"},     {60, "1:00"}, {61, "1:01"},
                                                 {599, "9:59"}, {4504, "75:04"}, {-3, "0:00"}};
    for (auto [seconds, text] : cases) EXPECT_EQ(BestTimes::Format(seconds), text) << seconds;
}

}  // namespace
