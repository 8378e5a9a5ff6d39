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

// Runs the game as a separate process and judges it by what it leaves behind. A test may seed the
// store and the server first, then calls play with a script, and afterwards reads the scene dumps,
// the saved record and the server's figures. The test and the game share one folder and one player
// id, so seeding must come before play and the reading after it.
class RewardScript : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test name and process id keep tests that run at the same time in separate folders.
        // Clearing the folder first removes leftovers if a process id comes round again.
        dir =
            std::filesystem::temp_directory_path() /
            ("pintu-rewards-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        server = servertest::StartServer((dir / "server.sqlite3").string());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // server without checking it.
        ASSERT_TRUE(server);
    }
    void TearDown() override {
        // The server goes first because its database lies in the folder that is deleted next.
        server.reset();
        std::filesystem::remove_all(dir);
    }

    static std::filesystem::path shipped(const char* name) {
        return std::filesystem::path(PINTU_ASSETS).parent_path() / "tests/features_rewards/play" / name;
    }
    // Plays the script in the test's folder (so its dumps land there); the game's exit code.
    int play(const std::filesystem::path& script, const std::string& extra = "") {
        std::filesystem::path game = std::filesystem::path(PINTU_BINARY_DIR) / "pintu";
        // A missing game is reported by its path. The -1 also fails callers that expect exit code
        // 0, so they stop there.
        if (!std::filesystem::exists(game)) {
            ADD_FAILURE() << "build the game first: " << game;
            return -1;
        }
        // Read on every call, because a test may replace the server and the new one may listen on
        // another port.
        std::string base = "http://127.0.0.1:" + std::to_string(server->port());
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the game starts.
        std::ofstream(dir / "host.json")
            << R"({"checkUpdate":true,"checkAudit":true,"auditTime":"2020-01-01",)"
            << R"("version":1,"versionURL":")" << base << R"(/version.json"})";
        // Changing into the folder first makes the relative names, data and host.json, resolve
        // there. The fixed seed and clock make runs repeatable, and both output streams go to one
        // log.
        std::string command = "cd '" + dir.string() + "' && '" + game.string() +
                              "' --headless --seed 7 --assets '" + PINTU_ASSETS +
                              "' --data-dir data --clock \"2026-03-10 12:00:00\" --host-config host.json" +
                              " --Url " + base + "/ --geoUrl " + base + " " + extra + " --script '" +
                              script.string() + "' > out.log 2>&1";
        // std::system returns a wait status, not an exit code, so it has to be unpacked. Without a
        // normal exit the result is -1, which cannot pass for success.
        int status = std::system(command.c_str());
        output = read(dir / "out.log");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A file that cannot be opened reads as an empty string. The callers that parse the text then
    // report the failure.
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The shown nodes of a dump, by name (the first of each name).
    nlohmann::json dump(const char* file) {
        // The last argument turns parse exceptions off: a missing or broken dump becomes a value
        // that is not an array. That is reported with the game's output, and an empty array lets
        // the test carry on.
        auto j = nlohmann::json::parse(read(dir / file), nullptr, false);
        EXPECT_TRUE(j.is_array()) << file << "\n" << output;
        return j.is_array() ? j : nlohmann::json::array();
    }
    // The first shown node of that name, below a node named `under` when one is given.
    static const nlohmann::json* shown(const nlohmann::json& d, const std::string& name,
                                       const std::string& under = "") {
        // The slashes on both sides make `under` match a whole path segment at any depth, so
        // SignItem1 would not match SignItem10. The result points into the dump, so the dump must
        // outlive it.
        for (const auto& n : d)
            if (n.value("name", "") == name &&
                (under.empty() || n.value("path", "").find("/" + under + "/") != std::string::npos))
                return &n;
        return nullptr;
    }
    static std::string textOf(const nlohmann::json& d, const std::string& name,
                              const std::string& under = "") {
        const nlohmann::json* n = shown(d, name, under);
        // The fallback differs from an empty string, so a node that is missing can be told from
        // one without text.
        return n ? n->value("text", "") : "(not shown)";
    }
    // The player record the run left in its store.
    PlayerData saved() {
        // Opens the store that the game wrote, so it is called only after play has returned. It is
        // closed again at once, since Prefs is shared by the whole test process.
        eng::Prefs::Open((dir / "data").string());
        std::string stored = eng::Prefs::GetString(DataManager::PlayerKey);
        eng::Prefs::Close();
        PlayerData p;
        // Decrypting comes first and gives nothing on failure; the parse is then skipped. Either
        // failure is reported, and the record returned may hold only defaults.
        auto text = DataManager::SaveCipher(DataManager::DefaultSaveKey).Decrypt(stored);
        EXPECT_TRUE(text && eng::FromJson(*text, p)) << "the saved record reads\n" << output;
        return p;
    }

    // A record in the store before the run, as an earlier run of the game left it.
    void seed(const PlayerData& p) {
        // The game has not run yet, so its data folder must be made here.
        std::filesystem::create_directories(dir / "data");
        eng::Prefs::Open((dir / "data").string());
        // Encrypted with the same key and stored under the same name that saved() reads, so the
        // game takes it for its own record.
        auto stored = DataManager::SaveCipher(DataManager::DefaultSaveKey).Encrypt(eng::ToJson(p));
        ASSERT_TRUE(stored);
        eng::Prefs::SetString(DataManager::PlayerKey, *stored);
        eng::Prefs::Close();
    }
    // A player who logged in an hour before the fixed clock, on the same day. The GUID is the one
    // the wire clients connect with, so the record and the server's counters belong to the same
    // player.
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
        // Connecting again with the same id returns the player's current figures in the reply.
        servertest::WireClient client(server->port());
        return client.Connect(kGuid).msg;
    }
    static constexpr const char* kGuid = "rewards-play-guid";

    std::filesystem::path dir;
    // Held by pointer so that a test can stop this server and start one with other tables.
    std::unique_ptr<srv::GameServer> server;
    std::string output;
};

TEST_F(RewardScript, BuyingEnergyWithAVideoFromTheEnergyDialog) {
    PlayerData none = record(0);
    // Starting from zero, the final 5 can only have come from the video.
    none.Energy = 0;
    seed(none);
    ASSERT_EQ(play(shipped("energy.txt")), 0) << output;
    auto open = dump("energy_open.json");
    EXPECT_EQ(textOf(open, "descText", "ui_getEnergy"), "观看一段视频，即可获得5点体力");
    EXPECT_EQ(textOf(open, "energyText", "ui_getEnergy"), "+5");
    ASSERT_NE(shown(open, "btnSure", "ui_getEnergy"), nullptr);
    // The fallback of true makes a dump without this field fail instead of passing as locked.
    EXPECT_EQ(shown(open, "btnSure", "ui_getEnergy")->value("interactable", true), false);
    // The dump is a temporary that lasts until the statement ends, which is enough for a
    // comparison with null.
    EXPECT_EQ(shown(dump("energy_paid.json"), "ui_getEnergy"), nullptr) << "closed after the video";
    PlayerData p = saved();
    EXPECT_EQ(p.Energy, 5);
    EXPECT_EQ(p.adCoin, 1);
}

TEST_F(RewardScript, SigningInOnTheFirstDayFreeAndOnTheSecondAfterAVideo) {
    // Nothing is seeded, so the game starts with an empty store and the one coin checked below was
    // earned in this run.
    ASSERT_EQ(play(shipped("sign.txt")), 0) << output;
    auto refused = dump("sign_refused.json");
    EXPECT_EQ(textOf(refused, "TipsText"), "签到失败");
    auto day2 = dump("sign_day2.json");
    int checks = 0;
    // shown() stops at the first node of a name, so the check marks are counted over the whole
    // dump.
    for (const auto& n : day2) checks += n.value("name", "") == "Gou";
    EXPECT_EQ(checks, 2) << "two check marks";
    EXPECT_NE(shown(day2, "Gou", "SignItem1"), nullptr);
    EXPECT_NE(shown(day2, "Gou", "SignItem2"), nullptr);
    EXPECT_EQ(shown(day2, "Gou", "SignItem3"), nullptr);
    ASSERT_NE(shown(day2, "progSign"), nullptr);
    EXPECT_EQ(shown(day2, "progSign")->at("rect")[2], 92);
    PlayerData p = saved();
    // The clock starts on the first date, so the script has to reach the next day for the second
    // entry.
    EXPECT_EQ(p.signData.SignTimeList, (std::vector<std::string>{"2026-03-10", "2026-03-11"}));
    EXPECT_EQ(p.adCoin, 1) << "the sign-in video pays its advert coin, nothing else";
}

TEST_F(RewardScript, WatchingDailyVideosUntilTheLimit) {
    PlayerData p = record(0);
    // Two below the limit: two paid videos bring it to 20, and a further press gives the refusal
    // tip.
    p.todayVideoNum = 18;
    seed(p);
    ASSERT_EQ(play(shipped("dailyvideo.txt")), 0) << output;
    auto notice = dump("daily_notice.json");
    EXPECT_EQ(textOf(notice, "desc", "ui_notice"), "观看成功！\n所有红包的进度都增加了");
    EXPECT_EQ(shown(notice, "ui_dailyVideo"), nullptr) << "the list gave way to the notice";
    auto max = dump("daily_max.json");
    EXPECT_EQ(textOf(max, "TipsText"), "视频次数已用完，休息一下吧");
    ASSERT_NE(shown(max, "ui_dailyVideo"), nullptr);
    PlayerData after = saved();
    EXPECT_EQ(after.todayVideoNum, 20);
    EXPECT_EQ(after.adCoin, 0) << "daily videos earn no advert coin";
    ASSERT_EQ(after.videos.size(), 5u);
    for (const auto& bar : after.videos) EXPECT_GT(bar.Progress, 0.0f) << bar.id;
    // The first bar's percentage as the list shows it.
    std::string percent = textOf(max, "progText", "ui_dailyVideo");
    // A missing label reads "(not shown)" and fails here, as its last character is not a percent
    // sign.
    EXPECT_EQ(percent.back(), '%') << percent;
    EXPECT_NE(percent, "0.00%");
}

TEST_F(RewardScript, BindingWeChatThroughTheHostsPromptAndClaimingTheNewPlayerTier) {
    // One advert coin, counted by the server as well as in the record.
    servertest::WireClient client(server->port());
    // The client connects before it adds the advert, so the coin is counted for this player. The
    // server and the seeded record then both start at one.
    ASSERT_EQ(client.Connect(kGuid).status, "success");
    ASSERT_EQ(client.AddAd(1).status, "success");
    seed(record(1));
    ASSERT_EQ(play(shipped("withdraw.txt")), 0) << output;
    EXPECT_EQ(textOf(dump("withdraw_bound.json"), "TipsText"), "微信绑定成功");
    auto claimed = dump("withdraw_claimed.json");
    EXPECT_EQ(textOf(claimed, "coinText"), "0");
    ASSERT_NE(shown(claimed, "timeDesc"), nullptr) << "the fresh claim's time note";
    EXPECT_EQ(shown(claimed, "btnGet")->value("sprite", ""), "ui_btn_ylq");
    EXPECT_EQ(textOf(dump("withdraw_paid.json"), "TipsText"), "提现申请成功，请留意微信到账");
    PlayerData p = saved();
    EXPECT_TRUE(p.BindWeChat);
    // The seeded record carries no WeChat id, so this one must have arrived through the prompt
    // during the run.
    EXPECT_EQ(p.OpenId, "open-7");
    EXPECT_TRUE(p.drawDatas.at(0).isFinish);
    // The claim costs the one coin, 1 - 1 = 0, but leaves the number of adverts watched at 1.
    EXPECT_EQ(p.adCoin, 0);
    EXPECT_EQ(p.adCount, 1) << "the server's counters";
    EXPECT_EQ(output.find("open-7"), std::string::npos) << "the WeChat ids stay out of the log";
}

TEST_F(RewardScript, AClaimTheServerRefusesStaysClaimedAndFollowsTheServersCounters) {
    // The server's tiers were changed since the game's tables were shipped: its new-player tier
    // costs five coins, the game still says one.
    std::filesystem::path tables = dir / "server-tables";
    // Works on a copy, so the shipped tables that the game reads keep the price of one.
    std::filesystem::copy(servertest::AssetTables(), tables);
    std::string tiers = read(tables / "WithDraw.json");
    // The trailing comma keeps the search from matching prices such as 10. Only the first match is
    // changed, and the check below stops the test if the table's layout no longer fits.
    const std::string from = "\"needCoin\": 1,", to = "\"needCoin\": 5,";
    size_t at = tiers.find(from);
    ASSERT_NE(at, std::string::npos);
    tiers.replace(at, from.size(), to);
    std::ofstream(tables / "WithDraw.json") << tiers;
    // The first server is stopped before its successor starts. The new one gets its own database
    // file, so the player and the coin have to be entered again.
    server.reset();
    srv::ServerOptions options;
    options.tables = tables.string();
    server = servertest::StartServer((dir / "server2.sqlite3").string(), options);
    ASSERT_TRUE(server);
    // A bound player with one coin, as the server counts them.
    servertest::WireClient client(server->port());
    ASSERT_EQ(client.Connect(kGuid).status, "success");
    ASSERT_EQ(client.AddAd(1).status, "success");
    // The server is told of the binding as well, with the same ids as the record below, so that
    // both sides see a bound player.
    ASSERT_EQ(client.Bind("open-8", "user-8").msg["success"], true);
    PlayerData p = record(1);
    p.BindWeChat = true;
    p.OpenId = "open-8";
    p.UserId = "user-8";
    seed(p);

    ASSERT_EQ(play(shipped("withdraw_refused.txt")), 0) << output;
    auto claimed = dump("refused_claimed.json");
    // The game takes its own price at once: 1 - 1 = 0. The server, which asks for five, has not
    // answered yet.
    EXPECT_EQ(textOf(claimed, "coinText"), "0") << "committed and costed before the answer";
    EXPECT_EQ(shown(claimed, "btnGet")->value("sprite", ""), "ui_btn_ylq");
    EXPECT_EQ(shown(claimed, "TipsText"), nullptr) << "a refused claim shows no tip";
    PlayerData after = saved();
    EXPECT_TRUE(after.drawDatas.at(0).isFinish) << "a refusal does not undo the claim";
    // The refusal gave the record the server's one coin back, and the script's video added one.
    EXPECT_EQ(after.adCoin, 2) << "the record follows the server";
    // A lower bound is enough: the server held one coin before the claim, and a payout would have
    // had to take it. The fallback of -1 fails if the figure is absent.
    EXPECT_GE(serverFigures().value("adCoin", -1), 1) << "nothing was paid out";
}

}  // namespace
