// The whole game, headless, playing tests/puzzle/solve_level1.txt: through the start screen
// against the reference server, level 1 solved by drags alone, the level raised and saved, level
// 2's board dealt.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "boot/Game.h"
#include "data/DataManager.h"
#include "engine/App.h"
#include "engine/DateTime.h"
#include "engine/Http.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Script.h"
#include "engine/Settings.h"
#include "server/ServerFixture.h"

namespace {

namespace fs = std::filesystem;

nlohmann::json panelOf(const nlohmann::json& dump) {
    for (const auto& n : dump)
        if (n.value("name", "") == "PuzzlePanel") return n["props"];
    return {};
}

int cellsShown(const nlohmann::json& dump) {
    int n = 0;
    for (const auto& d : dump) n += d.value("name", "") == "PuzzleCell";
    return n;
}

TEST(PlayScript, SolvesLevelOneByDragsAndDealsLevelTwo) {
    char tmpl[] = "/tmp/pintu-play-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fs::path dir = tmpl;
    fs::path script = fs::path(PINTU_ASSETS).parent_path() / "tests/puzzle/solve_level1.txt";
    std::string data = (dir / "data").string();
    // Start-up asks the game server for its documents and connects before the home page shows.
    auto server = servertest::StartServer((dir / "server.sqlite3").string());
    ASSERT_NE(server, nullptr);
    std::string address = "http://127.0.0.1:" + std::to_string(server->port());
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
    for (auto& a : args) argv.push_back(a.data());
    std::string error;
    auto options = eng::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &error, BuildSettingKeys());
    ASSERT_TRUE(options) << error;

    // As the game's main does, with the script's files written into the temporary folder.
    fs::path cwd = fs::current_path();
    fs::current_path(dir);
    eng::Random::Seed(*options->seed);
    eng::Clock::Set(*options->clock);
    eng::Settings::Load(options->settings, options->extra);
    eng::Prefs::Open(options->dataDir);
    int code = RunGame(*options);
    fs::current_path(cwd);
    EXPECT_EQ(code, 0);

    nlohmann::json solved = nlohmann::json::parse(std::ifstream(dir / "board_solved.json"), nullptr, false);
    nlohmann::json next = nlohmann::json::parse(std::ifstream(dir / "board_level2.json"), nullptr, false);
    EXPECT_EQ(panelOf(solved).value("stageLv", 0), 1);
    EXPECT_TRUE(panelOf(solved).value("solved", false));
    EXPECT_EQ(panelOf(next).value("stageLv", 0), 2);
    EXPECT_FALSE(panelOf(next).value("solved", true));
    int n = panelOf(next).value("Horizontal", 0) * panelOf(next).value("Vertical", 0);
    EXPECT_GT(n, 1);
    EXPECT_EQ(cellsShown(next), n);
    EXPECT_TRUE(fs::file_size(dir / "board_midgame.png") > 0);

    // The raised level was saved: a fresh manager reads level 2 back from the store.
    auto* again = eng::App::Get().Root()->CreateChild("DataManager")->AddComponent<DataManager>();
    again->Init();
    ASSERT_NE(again->PlayerData(), nullptr);
    EXPECT_EQ(again->PlayerData()->GameLevel, 2);

    eng::App::Reset();
    eng::Script::Reset();
    eng::Http::Shutdown();
    server.reset();
    eng::Prefs::Close();
    eng::Settings::Clear();
    eng::Clock::Reset();
    eng::Random::Unseed();
    fs::remove_all(dir);
}

}  // namespace
