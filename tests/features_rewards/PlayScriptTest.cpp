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
        dir =
            std::filesystem::temp_directory_path() /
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
        std::string base = "http://127.0.0.1:" + std::to_string(server->port());
        std::ofstream(dir / "host.json")
            << R"({"checkUpdate":true,"checkAudit":true,"auditTime":"2020-01-01",)"
            << R"("version":1,"versionURL":")" << base << R"(/version.json"})";
        std::string command = "cd '" + dir.string() + "' && '" + game.string() +
                              "' --headless --seed 7 --assets '" + PINTU_ASSETS +
                              "' --data-dir data --clock \"2026-03-10 12:00:00\" --host-config host.json" +
                              " --Url " + base + "/ --geoUrl " + base + " " + extra + " --script '" +
                              script.string() + "' > out.log 2>&1";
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

    // A record in the store before the run, as an earlier run of the game left it.
    void seed(const PlayerData& p) {
        std::filesystem::create_directories(dir / "data");
        eng::Prefs::Open((dir / "data").string());
        auto stored = DataManager::SaveCipher(DataManager::DefaultSaveKey).Encrypt(eng::ToJson(p));
        ASSERT_TRUE(stored);
        eng::Prefs::SetString(DataManager::PlayerKey, *stored);
        eng::Prefs::Close();
    }
    static PlayerData record(int adCoin) {
        PlayerData p;
        p.GameLevel = 1;
        p.Id = "123456789";
        p.NickName = "游客12345";
        p.Energy = 20;
        p.adCoin = adCoin;
        p.LoginDateTime = "2026-03-10 11:00:00";
        p.GUID = kGuid;
        p.signData.StartTime = "2026-03-10";
        return p;
    }
    // The server's figures for the player (a new session, after the game has gone).
    nlohmann::json serverFigures() {
        servertest::WireClient client(server->port());
        return client.Connect(kGuid).msg;
    }
    static constexpr const char* kGuid = "rewards-play-guid";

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

TEST_F(RewardScript, BindingWeChatThroughTheHostsPromptAndClaimingTheNewPlayerTier) {
    // One advert coin, counted by the server as well as in the record.
    servertest::WireClient client(server->port());
    ASSERT_EQ(client.Connect(kGuid).status, "success");
    ASSERT_EQ(client.AddAd(1).status, "success");
    seed(record(1));
    ASSERT_EQ(play(shipped("withdraw.txt"), "--openView ui_withDraw"), 0) << output;
    EXPECT_EQ(textOf(dump("withdraw_bound.json"), "TipsText"), "微信绑定成功");
    auto claimed = dump("withdraw_claimed.json");
    EXPECT_EQ(textOf(claimed, "coinText"), "0");
    ASSERT_NE(shown(claimed, "timeDesc"), nullptr) << "the fresh claim's time note";
    EXPECT_EQ(shown(claimed, "btnGet")->value("sprite", ""), "ui_btn_ylq");
    EXPECT_EQ(textOf(dump("withdraw_paid.json"), "TipsText"), "提现申请成功，请留意微信到账");
    PlayerData p = saved();
    EXPECT_TRUE(p.BindWeChat);
    EXPECT_EQ(p.OpenId, "open-7");
    EXPECT_TRUE(p.drawDatas.at(0).isFinish);
    EXPECT_EQ(p.adCoin, 0);
    EXPECT_EQ(p.adCount, 1) << "the server's counters";
    EXPECT_EQ(output.find("open-7"), std::string::npos) << "the WeChat ids stay out of the log";
}

TEST_F(RewardScript, AClaimTheServerRefusesStaysClaimedAndFollowsTheServersCounters) {
    // The server's tiers were changed since the game's tables were shipped: its new-player tier
    // costs five coins, the game still says one.
    std::filesystem::path tables = dir / "server-tables";
    std::filesystem::copy(servertest::AssetTables(), tables);
    std::string tiers = read(tables / "WithDraw.json");
    const std::string from = "\"needCoin\": 1,", to = "\"needCoin\": 5,";
    size_t at = tiers.find(from);
    ASSERT_NE(at, std::string::npos);
    tiers.replace(at, from.size(), to);
    std::ofstream(tables / "WithDraw.json") << tiers;
    server.reset();
    srv::ServerOptions options;
    options.tables = tables.string();
    server = servertest::StartServer((dir / "server2.sqlite3").string(), options);
    ASSERT_TRUE(server);
    // A bound player with one coin, as the server counts them.
    servertest::WireClient client(server->port());
    ASSERT_EQ(client.Connect(kGuid).status, "success");
    ASSERT_EQ(client.AddAd(1).status, "success");
    ASSERT_EQ(client.Bind("open-8", "user-8").msg["success"], true);
    PlayerData p = record(1);
    p.BindWeChat = true;
    p.OpenId = "open-8";
    p.UserId = "user-8";
    seed(p);

    ASSERT_EQ(play(shipped("withdraw_refused.txt"), "--openView ui_withDraw"), 0) << output;
    auto claimed = dump("refused_claimed.json");
    EXPECT_EQ(textOf(claimed, "coinText"), "0") << "committed and costed before the answer";
    EXPECT_EQ(shown(claimed, "btnGet")->value("sprite", ""), "ui_btn_ylq");
    EXPECT_EQ(shown(claimed, "TipsText"), nullptr) << "a refused claim shows no tip";
    PlayerData after = saved();
    EXPECT_TRUE(after.drawDatas.at(0).isFinish) << "a refusal does not undo the claim";
    // The refusal gave the record the server's one coin back, and the script's video added one.
    EXPECT_EQ(after.adCoin, 2) << "the record follows the server";
    EXPECT_GE(serverFigures().value("adCoin", -1), 1) << "nothing was paid out";
}

}  // namespace
