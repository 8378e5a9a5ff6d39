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
#include "puzzle/StageSave.h"
#include "server/ServerFixture.h"

namespace {

namespace fs = std::filesystem;

// Each test runs the game binary on a script of taps, drags and waits, then asserts on the scene
// dumps that script wrote, on the log caught from stderr and on the preference store left on disk.
// SetUp makes a temporary folder, the server and a host config naming that server; start() forks
// the game, wait() reaps it, and play() does both. Runs within a test share one data folder, which
// is how a second run finds what the first one kept. The test opens that same store itself, in the
// gaps when no game process is running.
class GameProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/pintu-resume-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        server = servertest::StartServer((dir / "server.sqlite3").string());
        ASSERT_NE(server, nullptr);
        // The port is asked of the running server, so the server has to start before the address
        // and host.json can be made.
        address = "http://127.0.0.1:" + std::to_string(server->port());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a game reads it.
        std::ofstream(dir / "host.json") << R"({"versionURL":")" << address << R"(/version.json"})";
    }
    void TearDown() override {
        // The server goes first because its database file lies in the folder removed next.
        server.reset();
        fs::remove_all(dir);
    }

    // Starts the game on a script written into the folder; the process id.
    pid_t start(const std::string& name, const std::string& script) {
        std::ofstream(dir / name) << script;
        fs::path game = fs::path(PINTU_BINARY_DIR) / "pintu";
        // Checked before the fork, because in the child a missing binary would show up as nothing
        // more than exit code 127. ADD_FAILURE does not leave the function, hence the explicit -1.
        if (!fs::exists(game)) {
            ADD_FAILURE() << "build the game first: " << game;
            return -1;
        }
        // The scripts drag cells by number, which fits one particular shuffle, so the seed and
        // those drags have to change together.
        std::vector<std::string> args{game.string(),   "--headless",
                                      "--assets",      PINTU_ASSETS,
                                      "--data-dir",    (dir / "data").string(),
                                      "--seed",        "7",
                                      "--clock",       "2026-03-10 12:00:00",
                                      "--host-config", (dir / "host.json").string(),
                                      "--Url",         address + "/",
                                      "--geoUrl",      address,
                                      "--script",      (dir / name).string()};
        pid_t pid = ::fork();
        if (pid == 0) {
            // Exit code 126 means the folder could not be entered, 127 below that the exec failed.
            // _exit skips the exit handlers and the buffered output copied from the test process.
            if (::chdir(dir.c_str()) != 0) ::_exit(126);
            std::string log = (dir / (name + ".log")).string();
            // The redirected stream survives the exec, so the game's stderr ends up in the file
            // log() reads. Mode "w" empties it, so a script name used again, such as drop.txt,
            // starts with a fresh log.
            std::freopen(log.c_str(), "w", stderr);
            std::freopen("/dev/null", "w", stdout);
            std::vector<char*> argv;
            // execv wants an array of char pointers ended by null. They point into args, which
            // must stay unchanged until the exec.
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return pid;
    }
    static int wait(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A process ended by a signal has no exit code and gives -1, so a crash fails a comparison
        // with 0 just as an error code does.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Blocks until the process ends, so a script played this way has to finish with quit.
    int play(const std::string& name, const std::string& script) { return wait(start(name, script)); }
    // Waits (real time: the game runs on its own) until the file is written whole.
    bool appears(const std::string& file, std::chrono::seconds limit = std::chrono::seconds(60)) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            // Parsing is the test for wholeness: a dump caught half written, say cut off after an
            // opening bracket, is discarded and tried again 20 ms later.
            if (fs::exists(dir / file) && !dump(file).is_discarded()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    nlohmann::json dump(const std::string& file) const {
        // The last argument turns parse exceptions off, so a missing or broken file comes back as
        // a discarded value.
        return nlohmann::json::parse(std::ifstream(dir / file), nullptr, false);
    }
    std::string log(const std::string& name) const {
        std::stringstream s;
        s << std::ifstream(dir / (name + ".log")).rdbuf();
        return s.str();
    }
    // The result points into d, so d has to outlive it; on a temporary dump it can be compared
    // with null but not kept.
    static const nlohmann::json* find(const nlohmann::json& d, const std::string& name) {
        for (const auto& n : d)
            if (n.value("name", "") == name) return &n;
        return nullptr;
    }
    // The text of the first shown node of that name whose path goes through under.
    static std::string text(const nlohmann::json& d, const std::string& name, const std::string& under) {
        for (const auto& n : d)
            if (n.value("name", "") == name && n.value("path", "").find("/" + under) != std::string::npos)
                return n.value("text", "");
        // Differs from an empty text, so a failed comparison tells a missing node from a blank
        // one.
        return "(not shown)";
    }
    // Which tile each shown cell holds, from the dump.
    static std::map<int, int> arrangement(const nlohmann::json& d) {
        std::map<int, int> cells;
        for (const auto& n : d)
            if (n.value("name", "") == "PuzzleCell")
                cells[n["props"].value("index", -1)] = n["props"].value("spriteCell", -1);
        return cells;
    }
    static float remain(const nlohmann::json& d) {
        const nlohmann::json* board = find(d, "PuzzlePanel");
        return board ? (*board)["props"].value("remainTime", -1.f) : -1.f;
    }
    // What the runs left in the store.
    template <class F>
    void store(F&& f) {
        // Opened and closed around each use, so what f sets is on disk before the next game starts
        // and what a finished game wrote is read afresh.
        eng::Prefs::Open((dir / "data").string());
        f();
        eng::Prefs::Close();
    }
    PlayerData record() {
        PlayerData p;
        store([&] {
            // The record is stored encrypted, so it is decrypted first and then parsed; the &&
            // keeps an empty result from being dereferenced.
            auto text = DataManager::SaveCipher(DataManager::DefaultSaveKey)
                            .Decrypt(eng::Prefs::GetString(DataManager::PlayerKey));
            EXPECT_TRUE(text && eng::FromJson(*text, p)) << "the saved record reads";
        });
        return p;
    }

    // Holds the scripts, logs, dumps, host config, server database and game data. The child
    // changes into it, so the bare file names in dump and shot commands land here.
    fs::path dir;
    std::unique_ptr<srv::GameServer> server;
    std::string address;
};

// Two of the five drags that solve this shuffle are made, so the kept board is neither the
// starting one nor a finished one. The 7 second wait is longer than the five seconds between
// saves, so a timed save falls within it.
TEST_F(GameProcess, AStageKilledMidwayReopensAsItWasWithoutChargingEnergyAgain) {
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
    ASSERT_GT(first, 0);
    // The finished dump is the signal that the script has reached its last line; the kill must not
    // come earlier. SIGKILL cannot be caught, so what survives is what was already stored.
    ASSERT_TRUE(appears("before.json")) << log("first.txt");
    ::kill(first, SIGKILL);
    // Reaping makes sure the process is gone before record() opens its store.
    wait(first);
    nlohmann::json before = dump("before.json");
    int energyAfterCharge = record().Energy;

    // This script never taps btnEnterGame: the board has to come up by itself at the start.
    ASSERT_EQ(play("second.txt",
                   "until PuzzlePanel 20\n"
                   "dump after.json\n"
                   "quit\n"),
              0)
        << log("second.txt");
    nlohmann::json after = dump("after.json");
    EXPECT_EQ(arrangement(after), arrangement(before));
    // Two empty maps would be equal too, so the nine cells of the 3 by 3 grid are counted as well.
    EXPECT_EQ(arrangement(after).size(), 9u);
    // Saved on every move and every five seconds: never more than that lost, never time gained.
    EXPECT_LE(remain(after), remain(before) + 5.5f);
    // The game plays on between the dump and the kill, so a save in that gap holds less time than
    // the dump. With 100 s in the first dump, 97 to 105.5 is accepted.
    EXPECT_GE(remain(after), remain(before) - 3.f);
    EXPECT_EQ(record().Energy, energyAfterCharge);
    EXPECT_NE(log("second.txt").find("reopens as it was left"), std::string::npos);
}

TEST_F(GameProcess, AKeptStageThatNoLongerFitsIsDroppedNotPlayed) {
    struct Case {
        const char* what;
        std::string stage;
    };
    // Each text fails in its own way: a full 3 by 3 board under another id, the right id on a 2 by
    // 2 grid, and an id of the wrong type.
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
        // The key has to be gone too, or the same stage would be refused again at the next start.
        store([&] { EXPECT_FALSE(eng::Prefs::HasKey(StageSave::kKey)) << c.what; });
    }
}

TEST_F(GameProcess, ThePeekShowsTheWholePictureWhileTheCountdownRuns) {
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
    // The script waits 1 s and then 0.5 s between the dumps; each bound is a tenth lower to leave
    // room for frame steps.
    EXPECT_LT(remain(peek), remain(board) - 0.9f);
    EXPECT_LT(remain(hidden), remain(peek) - 0.4f);
}

TEST_F(GameProcess, TheBestTimeShowsInTheSuccessDialogAndTheBook) {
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
    // By the waits alone the last drag comes 0.3 + 4 × 0.7 = 3.1 s after play is tapped, and the
    // range leaves a margin around that.
    ASSERT_GE(best, 2);
    ASSERT_LE(best, 5);
    std::string shown = BestTimes::Format(best);
    // The first win in a new folder is its own best, so both halves show the same time, for
    // instance 0:03 twice. The view name is needed because the book has a bestTime node too.
    EXPECT_EQ(text(dump("success.json"), "bestTime", "ui_gameSuccess"),
              "本次用时 " + shown + "　最佳 " + shown);
    EXPECT_EQ(text(dump("book.json"), "bestTime", "ui_book"), "最佳 " + shown);
}

}  // namespace
