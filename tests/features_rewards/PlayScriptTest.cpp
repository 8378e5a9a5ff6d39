// The reward screens played by the game itself, headless, with a fixed seed and clock, against
// the real game server started here on a free port; the outcome is read from the scene dumps,
// the saved record and the server.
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

class RewardScript : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("pintu-rewards-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        server = servertest::StartServer((dir / "server.sqlite3").string());
        ASSERT_TRUE(server);
    }
    void TearDown() override {
        server.reset();
        std::filesystem::remove_all(dir);
    }

    static std::filesystem::path shipped(const char* name) {
        return std::filesystem::path(PINTU_ASSETS).parent_path() / "tests/features_rewards/play" / name;
    }
    // Plays the script in the test's folder (so its dumps land there); the game's exit code.
    int play(const std::filesystem::path& script, const std::string& extra = "") {
        std::filesystem::path game = std::filesystem::path(PINTU_BINARY_DIR) / "pintu";
        if (!std::filesystem::exists(game)) {
            ADD_FAILURE() << "build the game first: " << game;
            return -1;
        }
        std::string command = "cd '" + dir.string() + "' && '" + game.string() + "' --headless --seed 7 --assets '" +
                              PINTU_ASSETS + "' --data-dir data --clock \"2026-03-10 12:00:00\" --Url http://127.0.0.1:" +
                              std::to_string(server->port()) + "/ " + extra + " --script '" + script.string() +
                              "' > out.log 2>&1";
        int status = std::system(command.c_str());
        output = read(dir / "out.log");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The shown nodes of a dump, by name (the first of each name).
    nlohmann::json dump(const char* file) {
        auto j = nlohmann::json::parse(read(dir / file), nullptr, false);
        EXPECT_TRUE(j.is_array()) << file << "\n" << output;
        return j.is_array() ? j : nlohmann::json::array();
    }
    static const nlohmann::json* shown(const nlohmann::json& d, const std::string& name) {
        for (const auto& n : d)
            if (n.value("name", "") == name) return &n;
        return nullptr;
    }
    static std::string textOf(const nlohmann::json& d, const std::string& name) {
        const nlohmann::json* n = shown(d, name);
        return n ? n->value("text", "") : "(not shown)";
    }
    // The player record the run left in its store.
    PlayerData saved() {
        eng::Prefs::Open((dir / "data").string());
        std::string stored = eng::Prefs::GetString(DataManager::PlayerKey);
        eng::Prefs::Close();
        PlayerData p;
        auto text = DataManager::SaveCipher(DataManager::DefaultSaveKey).Decrypt(stored);
        EXPECT_TRUE(text && eng::FromJson(*text, p)) << "the saved record reads\n" << output;
        return p;
    }

    std::filesystem::path dir;
    std::unique_ptr<srv::GameServer> server;
    std::string output;
};

TEST_F(RewardScript, BuyingEnergyWithAVideoFromTheEnergyDialog) {
    ASSERT_EQ(play(shipped("energy.txt"), "--openView ui_getEnergy"), 0) << output;
    auto open = dump("energy_open.json");
    EXPECT_EQ(textOf(open, "descText"), "观看一段视频，即可获得5点体力");
    EXPECT_EQ(textOf(open, "energyText"), "+5");
    ASSERT_NE(shown(open, "btnSure"), nullptr);
    EXPECT_EQ(shown(open, "btnSure")->value("interactable", true), false);
    EXPECT_EQ(shown(dump("energy_paid.json"), "ui_getEnergy"), nullptr) << "closed after the video";
    PlayerData p = saved();
    EXPECT_EQ(p.Energy, 25) << "a full 20 plus 5, past the ceiling";
    EXPECT_EQ(p.adCoin, 1);
}

TEST_F(RewardScript, SigningInOnTheFirstDayFreeAndOnTheSecondAfterAVideo) {
    ASSERT_EQ(play(shipped("sign.txt"), "--openView ui_sign"), 0) << output;
    auto refused = dump("sign_refused.json");
    EXPECT_EQ(textOf(refused, "TipsText"), "签到失败");
    auto day2 = dump("sign_day2.json");
    std::vector<bool> checks;
    for (const auto& n : day2)
        if (n.value("name", "") == "Gou") checks.push_back(true);
    EXPECT_EQ(checks.size(), 2u) << "two check marks";
    ASSERT_NE(shown(day2, "progSign"), nullptr);
    EXPECT_EQ(shown(day2, "progSign")->at("rect")[2], 92);
    PlayerData p = saved();
    EXPECT_EQ(p.signData.SignTimeList, (std::vector<std::string>{"2026-03-10", "2026-03-11"}));
    EXPECT_EQ(p.adCoin, 1) << "the sign-in video pays its advert coin, nothing else";
}

}  // namespace
