// The built game, run as its own process against the reference server: a stage in progress killed
// with SIGKILL and reopened as it was at the next start; a kept stage that no longer fits dropped;
// the peek at the whole picture; the best time shown in the success dialog and the book.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "data/DataManager.h"
#include "engine/Prefs.h"
#include "puzzle/BestTimes.h"
#include "puzzle/GameProcess.h"
#include "puzzle/StageSave.h"
#include "server/ServerFixture.h"

namespace {

namespace fs = std::filesystem;
using gameprocess::GameProcess;

// Runs the built game as separate processes that share one data folder within a test, so a later
// run finds what an earlier one stored. A script makes the game dump its scene; the test then
// compares dumps, searches the log and opens the store itself. The store is opened here just while
// no game process is running: play waits for the exit, and the killed run is waited for first.
// SetUp gives every test a new folder and server.
class ResumeGame : public gameprocess::GameProcess {
  protected:
    // The scripts drag fixed cells, so they depend on the deal this seed produces; another seed
    // needs other drags.
    ResumeGame() : GameProcess("7", "pintu-resume") {}
    // The text of the first shown node of that name whose path goes through under.
    static std::string text(const nlohmann::json& d, const std::string& name, const std::string& under) {
        // There is no slash after under, so it matches the beginning of a path component: ui_book
        // would also match ui_bookmark.
        for (const auto& n : d)
            if (n.value("name", "") == name && n.value("path", "").find("/" + under) != std::string::npos)
                return n.value("text", "");
        // Differs from an empty string, so a missing node is told apart from one without text.
        return "(not shown)";
    }
    // Gives -1 when the board is not shown or the field is missing.
    static float remain(const nlohmann::json& d) {
        const nlohmann::json* board = find(d, "PuzzlePanel");
        return board ? (*board)["props"].value("remainTime", -1.f) : -1.f;
    }
};

TEST_F(ResumeGame, AStageKilledMidwayReopensAsItWasWithoutChargingEnergyAgain) {
    // The 7 seconds after the last drag are longer than the 5.5 allowed below, so a game that
    // saved on moves alone would reopen with too much time and fail.
    pid_t first = start("first.txt",
                        "until btnEnterGame 20\n"
                        "tap btnEnterGame\n"
                        "wait 0.3\n"
                        "drag PuzzleCell#2 PuzzleCell#0\n"
                        "wait 0.7\n"
                        "drag PuzzleCell#4 PuzzleCell#2\n"
                        "wait 7\n"
                        "dump before.json\n"
                        // Frames at the pace of real time until the test kills the game.
                        "until neverShown 120\n");
    // This must stop the test on -1, because kill with pid -1 signals every process the user may
    // signal.
    ASSERT_GT(first, 0);
    // The file counts as present once it parses as JSON, so a half-written dump is not read.
    ASSERT_TRUE(appears("before.json")) << log("first.txt");
    ::kill(first, SIGKILL);
    // Reaps the killed process before the store is opened; the result is -1 for a death by signal
    // and is ignored.
    wait(first);
    nlohmann::json before = dump("before.json");
    int energyAfterCharge = record().Energy;

    // This script taps nothing: the board has to come up by itself.
    ASSERT_EQ(play("second.txt",
                   "until PuzzlePanel 20\n"
                   "dump after.json\n"
                   "quit\n"),
              0)
        << log("second.txt");
    nlohmann::json after = dump("after.json");
    EXPECT_EQ(arrangement(after), arrangement(before));
    // Rules out two empty maps comparing equal.
    EXPECT_EQ(arrangement(after).size(), 9u);
    // Saved on every move and every five seconds: never more than that lost, never time gained.
    EXPECT_LE(remain(after), remain(before) + 5.5f);
    // With 100 seconds left in the first dump, the reopened board may show from 97 to 105.5.
    EXPECT_GE(remain(after), remain(before) - 3.f);
    EXPECT_EQ(record().Energy, energyAfterCharge);
    EXPECT_NE(log("second.txt").find("reopens as it was left"), std::string::npos);
}

TEST_F(ResumeGame, AKeptStageThatNoLongerFitsIsDroppedNotPlayed) {
    struct Case {
        const char* what;
        std::string stage;
    };
    // The second case is consistent in itself, four tiles for 2 x 2, but stage 1 has nine cells.
    // The third has text where a number belongs.
    const Case cases[] = {
        {"a stage the player is not on",
         R"({"stageId":9999,"Horizontal":3,"Vertical":3,"tiles":[0,1,2,3,4,5,6,7,8],"timeLeft":100})"},
        {"a board of the wrong size",
         R"({"stageId":1,"Horizontal":2,"Vertical":2,"tiles":[0,1,2,3],"timeLeft":100})"},
        {"not a stage at all", R"({"stageId":"one"})"},
    };
    for (const Case& c : cases) {
        store([&] { eng::Prefs::SetString(StageSave::kKey, c.stage); });
        ASSERT_EQ(play("drop.txt",
                       "until btnEnterGame 20\n"
                       "dump home.json\n"
                       "quit\n"),
                  0)
            << c.what << "\n"
            << log("drop.txt");
        EXPECT_EQ(find(dump("home.json"), "PuzzlePanel"), nullptr) << c.what;
        EXPECT_NE(log("drop.txt").find("saved stage"), std::string::npos) << c.what;
        // The key must be gone from the store, not merely skipped, or the next start would meet it
        // again.
        store([&] { EXPECT_FALSE(eng::Prefs::HasKey(StageSave::kKey)) << c.what; });
    }
}

TEST_F(ResumeGame, ThePeekShowsTheWholePictureWhileTheCountdownRuns) {
    ASSERT_EQ(play("peek.txt",
                   "until btnEnterGame 20\n"
                   "tap btnEnterGame\n"
                   "wait 0.5\n"
                   "dump board.json\n"
                   "tap btnPeek\n"
                   "wait 1\n"
                   "dump peek.json\n"
                   "shot peek.png\n"
                   "tap peekImage\n"
                   "wait 0.5\n"
                   "dump hidden.json\n"
                   "quit\n"),
              0)
        << log("peek.txt");
    nlohmann::json board = dump("board.json"), peek = dump("peek.json"), hidden = dump("hidden.json");
    EXPECT_EQ(find(board, "peekImage"), nullptr);
    const nlohmann::json* shown = find(peek, "peekImage");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->value("sprite", ""), "puzzle/pic_pt_1");
    EXPECT_EQ(find(hidden, "peekImage"), nullptr);
    // The script waits 1 second before this dump and 0.5 before the next; both limits leave a
    // tenth of a second of slack.
    EXPECT_LT(remain(peek), remain(board) - 0.9f);
    EXPECT_LT(remain(hidden), remain(peek) - 0.4f);
}

TEST_F(ResumeGame, TheBestTimeShowsInTheSuccessDialogAndTheBook) {
    ASSERT_EQ(play("win.txt",
                   "until btnEnterGame 20\n"
                   "tap btnEnterGame\n"
                   "wait 0.3\n"
                   "drag PuzzleCell#2 PuzzleCell#0\n"
                   "wait 0.7\n"
                   "drag PuzzleCell#4 PuzzleCell#2\n"
                   "wait 0.7\n"
                   "drag PuzzleCell#7 PuzzleCell#3\n"
                   "wait 0.7\n"
                   "drag PuzzleCell#8 PuzzleCell#4\n"
                   "wait 0.7\n"
                   "drag PuzzleCell#6 PuzzleCell#5\n"
                   "wait 4.5\n"
                   "dump success.json\n"
                   "shot success.png\n"
                   "tap btnBook#1\n"  // the dialog's, over the home page's

                   "wait 1\n"
                   "dump book.json\n"
                   "shot book.png\n"
                   "quit\n"),
              0)
        << log("win.txt");
    int best = -1;
    store([&] { best = BestTimes::Best(1); });
    // The waits up to the last drag add up to 0.3 + 4 x 0.7 = 3.1 seconds, which the range
    // encloses with room for the drags themselves. The starting value -1 fails here if nothing was
    // stored.
    ASSERT_GE(best, 2);
    ASSERT_LE(best, 5);
    std::string shown = BestTimes::Format(best);
    // This is the first win on a new store, so the time used and the best time are the same.
    EXPECT_EQ(text(dump("success.json"), "bestTime", "ui_gameSuccess"),
              "本次用时 " + shown + "　最佳 " + shown);
    EXPECT_EQ(text(dump("book.json"), "bestTime", "ui_book"), "最佳 " + shown);
}

}  // namespace
