#pragma once
// The whole game run in this process as its main runs it, headless, with a fixed seed and clock,
// against a game server of its own on a free port, playing a script in a temporary folder (its
// dumps and shots land there). For tests that look at screens as a player reaches them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "boot/Game.h"
#include "engine/App.h"
#include "engine/DateTime.h"
#include "engine/Http.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Script.h"
#include "engine/Settings.h"
#include "server/ServerFixture.h"

class GameRun : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/pintu-run-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        data = (dir / "data").string();
    }
    void TearDown() override {
        server.reset();
        eng::App::Reset();
        eng::Script::Reset();
        eng::Http::Shutdown();
        eng::Prefs::Close();
        eng::Settings::Clear();
        eng::Clock::Reset();
        eng::Random::Unseed();
        std::filesystem::remove_all(dir);
    }

    // Plays the script text (written to the test's folder) with these extra command-line words;
    // prepare runs on the opened store first. The game's exit code.
    int playText(const std::string& script, const std::vector<std::string>& extra = {},
                 const std::function<void()>& prepare = {}) {
        std::ofstream(dir / "script.txt") << script;
        return playFile(dir / "script.txt", extra, prepare);
    }
    int playFile(const std::filesystem::path& script, const std::vector<std::string>& extra = {},
                 const std::function<void()>& prepare = {}) {
        if (!server) server = servertest::StartServer((dir / "server.sqlite3").string());
        EXPECT_NE(server, nullptr);
        if (!server) return -1;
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
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        std::string error;
        auto options =
            eng::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &error, BuildSettingKeys());
        EXPECT_TRUE(options) << error;
        if (!options) return -1;
        std::filesystem::path cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        eng::Random::Seed(*options->seed);
        eng::Clock::Set(*options->clock);
        eng::Settings::Load(options->settings, options->extra);
        eng::Prefs::Open(options->dataDir);
        eng::Resources::SetRoot(options->assets);
        if (prepare) prepare();
        int code = RunGame(*options);
        std::filesystem::current_path(cwd);
        return code;
    }
    nlohmann::json dump(const char* file) const {
        return nlohmann::json::parse(std::ifstream(dir / file), nullptr, false);
    }
    // The first shown node of that name, or none.
    static const nlohmann::json* find(const nlohmann::json& dump, const std::string& name) {
        for (const auto& n : dump)
            if (n.value("name", "") == name) return &n;
        return nullptr;
    }

    std::filesystem::path dir;
    std::string data;
    std::unique_ptr<srv::GameServer> server;
};
