// A paid video's report reaches the server exactly once, whatever the way does to it: the game
// (headless, a play script) and the server run as processes of their own, with a proxy between
// them that answers with a page of its own, holds the report past the game's time-out, drops the
// connection, or sees the server killed -9 between its credit and its answer, and the game itself
// killed while the report is on its way. Once the game's outbox has drained, the server's count
// is the number of videos paid: none lost, none counted twice.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/inotify.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/DataManager.h"
#include "delivery/Processes.h"
#include "engine/Json.h"
#include "engine/Prefs.h"
#include "net/Outbox.h"
#include "server/ServerFixture.h"

namespace delivery {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGuid = "delivery-guid";

// How the way treats the first "addadcount" (every other request goes through untouched).
struct Case {
    const char* name;
    Act act;
    std::string body;                                       // what the proxy answers instead, if it does
    Proxy::Release afterGameKilled = Proxy::Release::None;  // HoldForTest: the game is killed, then this
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ReportDelivery : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("pintu-delivery-" + std::string(GetParam().name) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        game = fs::path(PINTU_BINARY_DIR) / "pintu";
        ASSERT_TRUE(fs::exists(game)) << "build the game first: " << game;
        server =
            std::make_unique<ServerProcess>(std::string(PINTU_BINARY_DIR) + "/server/pintu-server",
                                            (dir / "server.sqlite3").string(), servertest::AssetTables());
        ASSERT_TRUE(server->Start()) << server->log();
        proxy = std::make_unique<Proxy>(server->port());
        Seed();
        std::ofstream(dir / "host.json")
            << R"({"checkUpdate":true,"checkAudit":true,"auditTime":"2020-01-01",)"
            << R"("version":1,"versionURL":")" << proxy->base() << R"(/version.json"})";
        // Frames at the pace of the clock while the report finds its way; the test stops the game
        // once it has seen the outbox drain.
        std::ofstream(dir / "video.txt")
            << "until MainPage 60\nframes 2\nhost request video 1\nhost video pay\n"
               "wait 3.5\nuntil NeverShown 600\n";
        std::ofstream(dir / "again.txt") << "until MainPage 60\nuntil NeverShown 600\n";
    }
    void TearDown() override {
        KillNow(gamePid);
        proxy.reset();
        server.reset();
        if (!HasFailure()) fs::remove_all(dir);
    }

    // The player's record as an earlier run left it: past the guide, energy to play.
    void Seed() {
        PlayerData p;
        p.GameLevel = 1;
        p.Id = "123456789";
        p.NickName = "游客12345";
        p.Energy = 20;
        p.LoginDateTime = "2026-03-10 11:00:00";
        p.GUID = kGuid;
        p.signData.StartTime = "2026-03-10";
        eng::PrefStore store((dir / "data" / "prefs.sqlite3").string());
        auto stored = DataManager::SaveCipher(DataManager::DefaultSaveKey).Encrypt(eng::ToJson(p));
        ASSERT_TRUE(stored && store.SetString(DataManager::PlayerKey, *stored));
    }

    void StartGame(const char* script) {
        int out = ::open((dir / "game.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        gamePid = Spawn({game.string(),   "--headless",
                         "--seed",        "7",
                         "--assets",      PINTU_ASSETS,
                         "--data-dir",    "data",
                         "--clock",       "2026-03-10 12:00:00",
                         "--host-config", "host.json",
                         "--Url",         proxy->base() + "/",
                         "--geoUrl",      proxy->base(),
                         "--Timeout",     "3",
                         "--script",      script},
                        dir.string(), out);
        ::close(out);
    }
    std::string GameLog() const {
        std::ifstream in(dir / "game.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The game's store holds no report waiting. Read on a connection of our own inside a write
    // transaction: taking the write lock waits for a commit of the game's that is under way, whose
    // journal write woke us before the commit could be seen.
    bool OutboxEmpty() const {
        sqlite3* db = nullptr;
        bool empty = false;
        if (sqlite3_open_v2((dir / "data" / "prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
            SQLITE_OK) {
            sqlite3_busy_timeout(db, 10'000);
            sqlite3_stmt* st = nullptr;
            if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
                sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs WHERE key=?1", -1, &st, nullptr) ==
                    SQLITE_OK) {
                sqlite3_bind_text(st, 1, Outbox::kKey, -1, SQLITE_STATIC);
                empty = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 0;
            }
            sqlite3_finalize(st);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
        return empty;
    }

    // Waits, without moving any clock of ours, until done() holds: woken by the game's commits
    // to its store, by the proxy, and by the game's end. False (with the game's log) when the
    // game ended first or nothing came for a long while.
    bool WaitFor(const std::function<bool()>& done) {
        int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(watch, (dir / "data").c_str(), IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_TO);
        int ended = ExitFd(gamePid);
        bool ok = false;
        for (;;) {
            if (done()) {
                ok = true;
                break;
            }
            pollfd p[3] = {{watch, POLLIN, 0}, {proxy->events(), POLLIN, 0}, {ended, POLLIN, 0}};
            // A guard against a test that would hang, never a measure of time.
            if (::poll(p, 3, 120'000) <= 0) {
                ADD_FAILURE() << "nothing happened for two minutes\n" << GameLog();
                break;
            }
            if (p[2].revents) {
                ok = done();
                if (!ok) ADD_FAILURE() << "the game ended first\n" << GameLog();
                break;
            }
            char buf[4096];
            while (::read(watch, buf, sizeof buf) > 0) {
            }
            uint64_t n;
            while (::read(proxy->events(), &n, sizeof n) > 0) {
            }
        }
        ::close(watch);
        ::close(ended);
        return ok;
    }

    // The player's figures as the server keeps them (asked directly, after the game has gone).
    nlohmann::json ServerFigures() {
        servertest::WireClient client(server->port());
        return client.Connect(kGuid).msg;
    }

    fs::path dir, game;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<Proxy> proxy;
    pid_t gamePid = -1;
};

TEST_P(ReportDelivery, OneVideoPaidIsOneVideoCounted) {
    const Case& c = GetParam();
    proxy->body = c.body;
    proxy->SetPlan([act = c.act](const Exchange& e, int seen) {
        return e.message == "addadcount" && seen == 1 ? act : Act::Forward;
    });
    // The server is killed -9 between its credit and its answer, and started again on its file.
    proxy->onAnswered = [this] {
        server->Kill();
        ASSERT_TRUE(server->Start()) << server->log();
        proxy->SetUpstream(server->port());
    };
    StartGame("video.txt");
    if (c.act == Act::HoldForTest) {
        ASSERT_TRUE(WaitFor([&] { return proxy->Holding(); }));
        KillNow(gamePid);
        proxy->Let(c.afterGameKilled);
        // The next run's connect is what sends the kept report; drained once its store holds none.
        proxy->ResetCounts();
        StartGame("again.txt");
        ASSERT_TRUE(
            WaitFor([&] { return proxy->Done() && proxy->Relayed("connect") >= 1 && OutboxEmpty(); }));
    } else {
        // Drained: the game has had a server's answer to the report and holds none waiting.
        ASSERT_TRUE(WaitFor([&] { return proxy->Relayed("addadcount") >= 1 && OutboxEmpty(); }));
    }
    KillNow(gamePid);
    nlohmann::json figures = ServerFigures();
    EXPECT_EQ(figures.value("adCount", -1), 1) << GameLog() << "\n" << server->log();
    EXPECT_EQ(figures.value("adCoin", -1), 1);
}

const Case kCases[] = {
    {"AWorkingNetwork", Act::Forward, ""},
    // Not forwarded: the server never saw it.
    {"APageInsteadOfTheAnswer", Act::AnswerInstead,
     "<html><body>Please sign in to the network</body></html>"},
    // Forwarded and credited, and the game told something else.
    {"APageAfterTheCredit", Act::ForwardAnswerOther, "<html><body>502 Bad Gateway</body></html>"},
    {"AnEmptyBodyAfterTheCredit", Act::ForwardAnswerOther, ""},
    {"ABodyPastTheCapAfterTheCredit", Act::ForwardAnswerOther, std::string((size_t{1} << 20) + 1, 'x')},
    {"DroppedAfterTheCredit", Act::ForwardThenDrop, ""},
    {"ServerKilledBetweenCreditAndAnswer", Act::ForwardThenCrash, ""},
    // Held until the game has given up (its time-out), then credited.
    {"HeldPastTheGamesTimeOutThenCredited", Act::HoldUntilGameGivesUp, ""},
    // Held; the game is killed -9; the report is lost, or the server credits it after all.
    {"GameKilledWhileTheReportIsLost", Act::HoldForTest, "", Proxy::Release::Drop},
    {"GameKilledWhileTheServerCreditsIt", Act::HoldForTest, "", Proxy::Release::Forward},
};
INSTANTIATE_TEST_SUITE_P(Ways, ReportDelivery, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace delivery
