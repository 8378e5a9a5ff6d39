// The whole game, headless with a fixed seed and clock, playing the scripts of tests/puzzle/play
// from the home page: a won stage, a lost one bought back with a video, a stage left through the
// exit dialog, and play pressed with too little energy. The outcome is read from the scene dumps
// the scripts write, the saved record and the game's log.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "boot/Game.h"
#include "data/DataManager.h"
#include "engine/App.h"
#include "engine/DateTime.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Script.h"
#include "engine/Settings.h"
#include "server/ServerFixture.h"
#include "tables/TableManager.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder holding the server's database, the game's store and
// whatever the script writes. A test calls play once, checks the returned code, then reads the
// results through dump, find and saved. The engine services used here are process-wide, so play
// sets them up and TearDown puts them back.
class PlayScript : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/pintu-play-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        data = (dir / "data").string();
    }
    void TearDown() override {
        // The server and the store keep files inside dir, so both are closed before the folder is
        // removed. The clock and seed are reset so that the next test does not inherit them.
        server.reset();
        eng::App::Reset();
        eng::Script::Reset();
        eng::Http::Shutdown();
        eng::Prefs::Close();
        eng::Settings::Clear();
        eng::Clock::Reset();
        eng::Random::Unseed();
        fs::remove_all(dir);
    }

    // Runs tests/puzzle/play/<name> as the game's main does, the script's files written into the
    // temporary folder; prepare runs on the store first.
    int play(const char* name, const std::function<void()>& prepare = {}) {
        // parent_path drops the last component, so an asset folder of /x/assets gives
        // /x/tests/puzzle/play/<name>. A trailing slash on PINTU_ASSETS would leave the path
        // inside the asset folder.
        fs::path script = fs::path(PINTU_ASSETS).parent_path() / "tests/puzzle/play" / name;
        // Start-up asks the game server for its documents and connects before the home page shows.
        if (!server) server = servertest::StartServer((dir / "server.sqlite3").string());
        // ASSERT macros need a void function, so play records the failure with EXPECT and returns
        // -1, which the caller's check for 0 then reports.
        EXPECT_NE(server, nullptr);
        if (!server) return -1;
        std::string address = "http://127.0.0.1:" + std::to_string(server->port());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the game reads it.
        std::ofstream(dir / "host.json") << R"({"versionURL":")" << address << R"(/version.json"})";
        std::vector<std::string> args{"pintu",         "--headless",
                                      "--assets",      PINTU_ASSETS,
                                      "--data-dir",    data,
                                      "--seed",        "7",
                                      "--clock",       "2026-03-10 12:00:00",
                                      "--host-config", (dir / "host.json").string(),
                                      "--Url",         address + "/",
                                      "--geoUrl",      address,
                                      "--script",      script.string()};
        std::vector<char*> argv;
        // These pointers refer to the strings in args, which must neither grow nor go away until
        // parsing is done.
        for (auto& a : args) argv.push_back(a.data());
        std::string error;
        auto options = eng::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &error, BuildSettingKeys());
        EXPECT_TRUE(options) << error;
        if (!options) return -1;
        fs::path cwd = fs::current_path();
        // Relative file names in a script resolve against the working directory, and dump looks
        // for them in dir. It is process-wide, hence the restore after the run. A relative
        // PINTU_ASSETS would stop resolving from here on.
        fs::current_path(dir);
        eng::Random::Seed(*options->seed);
        eng::Clock::Set(*options->clock);
        eng::Settings::Load(options->settings, options->extra);
        eng::Prefs::Open(options->dataDir);
        eng::Resources::SetRoot(options->assets);
        // This has to come after the store and asset root are set, since storeConfig uses both,
        // and before RunGame, so that the game starts from the prepared data.
        if (prepare) prepare();
        int code = RunGame(*options);
        fs::current_path(cwd);
        return code;
    }
    nlohmann::json dump(const char* file) const {
        // With exceptions off, a missing or malformed dump parses to a discarded value instead of
        // throwing here.
        return nlohmann::json::parse(std::ifstream(dir / file), nullptr, false);
    }
    // Returns the first node with that name, or null. The pointer refers into the dump passed in,
    // so that dump must outlive it.
    static const nlohmann::json* find(const nlohmann::json& dump, const std::string& name) {
        for (const auto& n : dump)
            if (n.value("name", "") == name) return &n;
        return nullptr;
    }
    // The record the run saved, read back by a fresh manager.
    PlayerData saved() {
        eng::App::Reset();
        auto* again = eng::App::Get().Root()->CreateChild("DataManager")->AddComponent<DataManager>();
        again->Init();
        EXPECT_NE(again->PlayerData(), nullptr);
        // Returns a copy, because the record is reached through the manager. A missing record has
        // already failed the check above and yields an empty one rather than a null dereference.
        return again->PlayerData() ? *again->PlayerData() : PlayerData{};
    }
    // A "Config" table as a download would have stored it, with the shipped rows and these changes.
    static void storeConfig(const std::map<std::string, std::string>& values) {
        nlohmann::json table = nlohmann::json::parse(*eng::Resources::ReadText("Config/Config.json"));
        // Only rows already in the shipped table are changed; a key in values without a row is
        // ignored.
        for (auto& row : table)
            if (auto it = values.find(row["key"]); it != values.end()) row["value"] = it->second;
        eng::Prefs::SetString("Config", table.dump());
    }

    // Reads the asset file directly, so changes made by storeConfig do not show here. Values are
    // stored as text, hence the conversion.
    static int shipped(const std::string& key) {
        nlohmann::json table = nlohmann::json::parse(*eng::Resources::ReadText("Config/Config.json"));
        for (auto& row : table)
            if (row["key"] == key) return std::stoi(row["value"].get<std::string>());
        ADD_FAILURE() << key;
        return 0;
    }

    fs::path dir;
    std::string data;
    std::unique_ptr<srv::GameServer> server;
};

TEST_F(PlayScript, WinsStageOneAndSeesTheSuccessDialogWithTheLevelAndTheBookSaved) {
    ASSERT_EQ(play("win_stage1.txt"), 0);
    nlohmann::json solved = dump("board_solved.json");
    const nlohmann::json* panel = find(solved, "PuzzlePanel");
    ASSERT_NE(panel, nullptr);
    // The fallbacks in these lookups are the wrong answers (0, false, true), so a property missing
    // from the dump fails the test.
    EXPECT_EQ((*panel)["props"].value("stageLv", 0), 1);
    EXPECT_TRUE((*panel)["props"].value("solved", false));
    EXPECT_FALSE((*panel)["props"].value("isUpdateTime", true)) << "the countdown stopped on the win";

    nlohmann::json success = dump("success.json");
    EXPECT_NE(find(success, "ui_gameSuccess"), nullptr);
    EXPECT_NE(find(success, "btnSure"), nullptr) << "unlocked after the delay";
    EXPECT_EQ(find(success, "PuzzlePanel"), nullptr) << "the dialog sits over the home page";
    nlohmann::json home = dump("home_after.json");
    EXPECT_EQ(find(home, "ui_gameSuccess"), nullptr);
    ASSERT_NE(find(home, "stageText"), nullptr);
    // rfind with position 0 can match only at the start, so this is a prefix test and the rest of
    // the label is free to vary.
    EXPECT_EQ((*find(home, "stageText")).value("text", "").rfind("第2关", 0), 0u);
    EXPECT_GT(fs::file_size(dir / "success.png"), 0u);

    PlayerData p = saved();
    EXPECT_EQ(p.GameLevel, 2);
    EXPECT_NE(std::find(p.books.begin(), p.books.end(), 1), p.books.end()) << "the picture joined the book";
}

TEST_F(PlayScript, LosesAStageAndBuysExtraTimeWithAVideo) {
    // Only the countdown is shortened, to 20; the extra time keeps its shipped value.
    ASSERT_EQ(play("lose_extra_time.txt", [] { storeConfig({{"GameTime", "20"}}); }), 0);
    nlohmann::json lost = dump("lost.json");
    ASSERT_NE(find(lost, "ui_gameFail"), nullptr);
    EXPECT_NE(find(lost, "PuzzlePanel"), nullptr) << "the board stays behind the dialog";
    nlohmann::json relived = dump("relived.json");
    EXPECT_EQ(find(relived, "ui_gameFail"), nullptr);
    const nlohmann::json* panel = find(relived, "PuzzlePanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE((*panel)["props"].value("isUpdateTime", false));
    float left = (*panel)["props"].value("remainTime", 0.f);
    // The lower bound lies well above the 20 the stage began with, so a countdown merely restarted
    // from GameTime would fail.
    EXPECT_GT(left, 55);
    EXPECT_LE(left, 60) << "the extra time from the shipped table, a moment after the pay-out";
    EXPECT_EQ(saved().GameLevel, 1);
}

TEST_F(PlayScript, LeavesAStageThroughTheExitDialog) {
    ASSERT_EQ(play("leave_stage.txt"), 0);
    nlohmann::json left = dump("left.json");
    EXPECT_EQ(find(left, "PuzzlePanel"), nullptr);
    EXPECT_EQ(find(left, "ui_exitGame"), nullptr);
    EXPECT_NE(find(left, "btnEnterGame"), nullptr) << "back on the home page";
    PlayerData p = saved();
    EXPECT_EQ(p.GameLevel, 1);
    // A fresh store starts with full energy, so one stage entered and left costs exactly one
    // stageEnergy.
    EXPECT_EQ(p.Energy, shipped("MaxEnergy") - shipped("stageEnergy")) << "the energy spent stays spent";
}

TEST_F(PlayScript, WithTooLittleEnergyPlayAsksForTheEnergyDialog) {
    // Created before play so that it captures the log of the whole run.
    eng::LogCapture log;
    ASSERT_EQ(play("low_energy.txt",
                   [] {
                       TableManager::Init();
                       auto* dm =
                           eng::App::Get().Root()->CreateChild("DataManager")->AddComponent<DataManager>();
                       dm->Init();
                       dm->PlayerData()->Energy = 0;
                       dm->SavePlayerData();
                       // Drops the scene built for this preparation. The zero energy survives
                       // because it was saved first, and the game loads it with its own manager.
                       eng::App::Reset();
                   }),
              0);
    EXPECT_TRUE(log.contains("asking for ui_getEnergy"));
    EXPECT_EQ(find(dump("asked.json"), "PuzzlePanel"), nullptr) << "no stage without energy";
    EXPECT_EQ(saved().Energy, 0);
}

}  // namespace
