// The player is told, once, on the home page when the game had to start over because the stored
// record (or the whole store file) could not be read; the unreadable copy is kept. The game runs
// as a process, headless, against the real server started here.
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
#include "server/ServerFixture.h"

namespace {

namespace fs = std::filesystem;

class RecordNotice : public ::testing::Test {
  protected:
    void SetUp() override {
        dir =
            fs::temp_directory_path() /
            ("pintu-notice-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        server = servertest::StartServer((dir / "server.sqlite3").string());
        ASSERT_TRUE(server);
        std::string base = "http://127.0.0.1:" + std::to_string(server->port());
        std::ofstream(dir / "host.json")
            << R"({"checkUpdate":true,"checkAudit":true,"auditTime":"2020-01-01",)"
            << R"("version":1,"versionURL":")" << base << R"(/version.json"})";
        std::ofstream(dir / "home.txt")
            << "until MainPage 30\nframes 2\ndump home.json\nshot home.png\nquit\n";
    }
    void TearDown() override {
        server.reset();
        if (!HasFailure()) fs::remove_all(dir);
    }

    // Plays the home page once; the text of the tip on it, or "" when none shows.
    std::string TipOnTheHomePage() {
        fs::path game = fs::path(PINTU_BINARY_DIR) / "pintu";
        std::string base = "http://127.0.0.1:" + std::to_string(server->port());
        std::string command = "cd '" + dir.string() + "' && '" + game.string() +
                              "' --headless --seed 7 --assets '" + PINTU_ASSETS +
                              "' --data-dir data --clock \"2026-03-10 12:00:00\" --host-config host.json" +
                              " --Url " + base + "/ --geoUrl " + base + " --script home.txt > out.log 2>&1";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(dir / "out.log");
        auto dump = nlohmann::json::parse(Read(dir / "home.json"), nullptr, false);
        EXPECT_TRUE(dump.is_array()) << Read(dir / "out.log");
        for (const auto& n : dump.is_array() ? dump : nlohmann::json::array())
            if (n.value("name", "") == "TipsText") return n.value("text", "");
        return "";
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string store() const { return (dir / "data" / "prefs.sqlite3").string(); }

    fs::path dir;
    std::unique_ptr<srv::GameServer> server;
};

const std::string kTold = "存档已损坏，已另存备份，进度从头开始";

TEST_F(RecordNotice, AnUnreadableRecordIsKeptAndToldOnce) {
    {
        eng::PrefStore s(store());
        ASSERT_TRUE(s.SetString(DataManager::PlayerKey, "not a record"));
    }
    EXPECT_EQ(TipOnTheHomePage(), kTold);
    {
        eng::PrefStore s(store());
        EXPECT_EQ(s.GetString(DataManager::PlayerCorruptKey), "not a record");
    }
    // The next start loads the new record: nothing to tell.
    EXPECT_EQ(TipOnTheHomePage(), "");
}

TEST_F(RecordNotice, AStoreFileThatIsNoDatabaseIsKeptAndTold) {
    const std::string garbage(4096, 'g');
    std::ofstream(store(), std::ios::binary) << garbage;
    EXPECT_EQ(TipOnTheHomePage(), kTold);
    bool kept = false;
    for (const auto& e : fs::directory_iterator(dir / "data"))
        if (e.path().filename().string().rfind("prefs.sqlite3.broken-", 0) == 0)
            kept = Read(e.path()) == garbage;
    EXPECT_TRUE(kept);
    EXPECT_EQ(TipOnTheHomePage(), "");
}

TEST_F(RecordNotice, AFirstStartIsToldNothing) {
    EXPECT_EQ(TipOnTheHomePage(), "");
}

}  // namespace
