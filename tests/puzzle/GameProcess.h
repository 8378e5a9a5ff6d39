#pragma once
// The built game run as its own process against the reference server on a throwaway store, each
// run on a play script written into the test's folder: what it dumped, logged and left in the
// store is read back by the test.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/DataManager.h"
#include "engine/Prefs.h"
#include "server/ServerFixture.h"

namespace gameprocess {

namespace fs = std::filesystem;

class GameProcess : public ::testing::Test {
  public:
    // The random seed of every run; the temporary folder's name.
    GameProcess(std::string seed = "7", std::string name = "pintu-game")
        : _seed(std::move(seed)), _name(std::move(name)) {}

  protected:
    void SetUp() override {
        std::string tmpl = "/tmp/" + _name + "-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        server = servertest::StartServer((dir / "server.sqlite3").string());
        ASSERT_NE(server, nullptr);
        address = "http://127.0.0.1:" + std::to_string(server->port());
        std::ofstream(dir / "host.json") << R"({"versionURL":")" << address << R"(/version.json"})";
    }
    void TearDown() override {
        server.reset();
        fs::remove_all(dir);
    }

    // Starts the game on a script written into the folder; the process id.
    pid_t start(const std::string& name, const std::string& script) {
        std::ofstream(dir / name) << script;
        fs::path game = fs::path(PINTU_BINARY_DIR) / "pintu";
        if (!fs::exists(game)) {
            ADD_FAILURE() << "build the game first: " << game;
            return -1;
        }
        std::vector<std::string> args{game.string(),   "--headless",
                                      "--assets",      PINTU_ASSETS,
                                      "--data-dir",    (dir / "data").string(),
                                      "--seed",        _seed,
                                      "--clock",       "2026-03-10 12:00:00",
                                      "--host-config", (dir / "host.json").string(),
                                      "--Url",         address + "/",
                                      "--geoUrl",      address,
                                      "--script",      (dir / name).string()};
        pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(dir.c_str()) != 0) ::_exit(126);
            std::string log = (dir / (name + ".log")).string();
            std::freopen(log.c_str(), "w", stderr);
            std::freopen("/dev/null", "w", stdout);
            std::vector<char*> argv;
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
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int play(const std::string& name, const std::string& script) { return wait(start(name, script)); }
    // Waits (real time: the game runs on its own) until the file is written whole.
    bool appears(const std::string& file, std::chrono::seconds limit = std::chrono::seconds(60)) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (fs::exists(dir / file) && !dump(file).is_discarded()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    nlohmann::json dump(const std::string& file) const {
        return nlohmann::json::parse(std::ifstream(dir / file), nullptr, false);
    }
    std::string log(const std::string& name) const {
        std::stringstream s;
        s << std::ifstream(dir / (name + ".log")).rdbuf();
        return s.str();
    }
    static const nlohmann::json* find(const nlohmann::json& d, const std::string& name) {
        for (const auto& n : d)
            if (n.value("name", "") == name) return &n;
        return nullptr;
    }
    // Which tile each shown cell holds, from the dump.
    static std::map<int, int> arrangement(const nlohmann::json& d) {
        std::map<int, int> cells;
        for (const auto& n : d)
            if (n.value("name", "") == "PuzzleCell")
                cells[n["props"].value("index", -1)] = n["props"].value("spriteCell", -1);
        return cells;
    }
    // What the runs left in the store.
    template <class F>
    void store(F&& f) {
        eng::Prefs::Open((dir / "data").string());
        f();
        eng::Prefs::Close();
    }
    PlayerData record() {
        PlayerData p;
        store([&] {
            auto text = DataManager::SaveCipher(DataManager::DefaultSaveKey)
                            .Decrypt(eng::Prefs::GetString(DataManager::PlayerKey));
            EXPECT_TRUE(text && eng::FromJson(*text, p)) << "the saved record reads";
        });
        return p;
    }

    fs::path dir;
    std::unique_ptr<srv::GameServer> server;
    std::string address;

  private:
    std::string _seed, _name;
};

}  // namespace gameprocess
