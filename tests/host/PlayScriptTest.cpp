// The play scripts of tests/host/play, run by the game itself, headless, on the desktop host; the
// outcome is read from the saved record and the game's log.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/DataManager.h"
#include "engine/Json.h"
#include "engine/Prefs.h"

namespace {

class PlayScript : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("pintu-play-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    static std::filesystem::path shipped(const char* name) {
        return std::filesystem::path(PINTU_ASSETS).parent_path() / "tests/host/play" / name;
    }
    // Runs the script; the game's exit code (-1 when it did not exit by itself).
    int play(const std::filesystem::path& script) {
        std::filesystem::path game = std::filesystem::path(PINTU_BINARY_DIR) / "pintu";
        if (!std::filesystem::exists(game)) {
            ADD_FAILURE() << "build the game first: " << game;
            return -1;
        }
        // No update check: the start screen opens the save store in its first frame, so the
        // record is there for the adverts whatever the network does.
        std::ofstream(dir / "host.json") << R"({"checkUpdate":false})";
        std::string command = "'" + game.string() + "' --headless --assets '" PINTU_ASSETS "' --data-dir '" +
                              (dir / "data").string() + "' --host-config '" + (dir / "host.json").string() +
                              "' --clock \"2026-03-10 12:00:00\" --script '" + script.string() + "' > '" +
                              (dir / "out.log").string() + "' 2>&1";
        int status = std::system(command.c_str());
        std::ifstream in(dir / "out.log");
        std::stringstream text;
        text << in.rdbuf();
        output = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The player record the run left in its store.
    PlayerData saved() {
        eng::Prefs::Open((dir / "data").string());
        std::string stored = eng::Prefs::GetString(DataManager::PlayerKey);
        eng::Prefs::Close();
        PlayerData p;
        auto text = DataManager::SaveCipher(DataManager::DefaultSaveKey).Decrypt(stored);
        EXPECT_TRUE(text && eng::FromJson(*text, p)) << "the saved record reads";
        return p;
    }

    std::filesystem::path dir;
    std::string output;
};

}  // namespace

TEST_F(PlayScript, VideoWatchedToTheEndPaysACoin) {
    ASSERT_EQ(play(shipped("video_pay.txt")), 0) << output;
    EXPECT_EQ(saved().adCoin, 2) << output;
    EXPECT_EQ(saved().adCount, 2);
}

TEST_F(PlayScript, VideoClosedEarlyPaysNothing) {
    ASSERT_EQ(play(shipped("video_early.txt")), 0) << output;
    EXPECT_EQ(saved().adCoin, 0) << output;
}

TEST_F(PlayScript, WeChatLoginPromptIsAnsweredOnTheOverlayAndByTheScript) {
    ASSERT_EQ(play(shipped("wlogin.txt")), 0) << output;
    size_t agreed = output.find("WeChat login answered");
    size_t refused = output.find("WeChat login was refused");
    EXPECT_EQ(output.find("desktop-openid"), std::string::npos) << "the WeChat ids stay out of the log";
    EXPECT_NE(agreed, std::string::npos) << output;
    EXPECT_NE(refused, std::string::npos) << output;
    EXPECT_LT(agreed, refused);
}

TEST_F(PlayScript, AnAnswerNobodyAskedForStopsTheScript) {
    std::ofstream(dir / "stray.txt") << "frames 2\nhost video pay\nquit\n";
    EXPECT_EQ(play(dir / "stray.txt"), 4);
    EXPECT_NE(output.find("no rewarded video is waiting"), std::string::npos) << output;
}
