// Reports the server did not take: kept in the store while the network is down, sent again in the
// order they were made once the server answers (after a retry pause, or at the next run's
// connect), and a session the server lost mended by a quiet reconnect.
#include <gtest/gtest.h>

#include <atomic>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "net/AddAdCountReq.h"
#include "net/Cryption.h"
#include "net/NetFixture.h"
#include "net/RawServer.h"
#include "net/SyncAdCountResp.h"
#include "net/WithdrawReq.h"
#include "server/ServerFixture.h"

namespace nettest {
namespace {

const std::string kKey = "d5c39fa26e7b4c18";

class Outboxes : public NetFixture {
  protected:
    // Runs frames of dt seconds of game time (the longest frame the loop takes), letting loopback
    // transfers finish between them.
    void Run(float seconds, float dt = 0.1f) {
        for (float t = 0; t < seconds; t += dt) {
            eng::App::Get().Step(dt);
            Pump([] { return false; }, 20);
        }
    }
    static std::string Audit(const std::string& content) { return R"({"content":")" + content + R"("})"; }
};

TEST_F(Outboxes, ReportsKeptWhileTheServerIsDownGoOutInOrderAndOutliveTheRun) {
    eng::Log::SetQuiet(true);
    std::atomic<bool> down{true};
    Cryption builtIn(kKey);
    RawServer server([&](const std::string&) -> std::optional<std::string> {
        if (down) return std::string();  // the connection closes unanswered
        return RawServer::Http(200, builtIn.ConductEncryption(R"({"status":"success","msg":"{}"})"));
    });
    NetWork* net = MakeNet(server.base());
    net->SendReport("checkaudit", Audit("first"));
    ASSERT_TRUE(Pump([&] { return net->outbox().size() == 1; }));
    // Behind the one waiting, not beside it.
    net->SendReport("checkaudit", Audit("second"));
    EXPECT_EQ(net->outbox().size(), 2u);
    ASSERT_TRUE(Pump([&] { return net->requestCount() == 0; }));  // its own try failed too
    EXPECT_TRUE(eng::Prefs::HasKey(Outbox::kKey));

    // The app is killed here; the next run finds the reports in the store.
    eng::App::Get().Root()->FindDeep("NetWork")->Destroy();
    eng::App::Get().Step(0);
    down = false;
    size_t before = server.count();
    NetWork* next = MakeNet(server.base());
    next->SendReport("checkaudit", Audit("third"));
    ASSERT_TRUE(Pump([&] { return next->outbox().empty() && next->requestCount() == 0; }));
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), before + 3);
    std::vector<std::string> order;
    for (size_t i = before; i < reqs.size(); ++i)
        order.push_back(builtIn.ConductDecrypt(RawRequest::Parse(reqs[i]).body));
    EXPECT_EQ(order, (std::vector<std::string>{Audit("first"), Audit("second"), Audit("third")}));
    EXPECT_FALSE(eng::Prefs::HasKey(Outbox::kKey));
    eng::Log::SetQuiet(false);
}

TEST_F(Outboxes, AWaitingReportIsTriedAgainEveryTenSecondsUntilTheServerAnswers) {
    eng::Log::SetQuiet(true);
    std::atomic<bool> down{true};
    Cryption builtIn(kKey);
    RawServer server([&](const std::string&) -> std::optional<std::string> {
        if (down) return std::string();
        return RawServer::Http(200, builtIn.ConductEncryption(R"({"status":"success","msg":"{}"})"));
    });
    NetWork* net = MakeNet(server.base());
    net->SendReport("checkaudit", Audit("a"));
    ASSERT_TRUE(Pump([&] { return net->outbox().size() == 1; }));
    size_t tries = server.count();
    Run(9);
    EXPECT_EQ(server.count(), tries);  // no hammering of a server that is down
    Run(1.5f);
    // No game time passes while the answer comes: one try, and it failed.
    ASSERT_TRUE(Pump([&] { return server.count() == tries + 1 && net->requestCount() == 0; }));
    EXPECT_EQ(net->outbox().size(), 1u);
    down = false;
    Run(10.5f);
    EXPECT_TRUE(Pump([&] { return net->outbox().empty(); }));
    eng::Log::SetQuiet(false);
}

TEST_F(Outboxes, AnAnswerTheServerGaveIsNeverSentAgain) {
    eng::Log::SetQuiet(true);
    // A report the server read and refused, and one whose answer cannot be read: it has them both.
    RawServer server([&](const std::string& raw) -> std::optional<std::string> {
        if (raw.find("refused") != std::string::npos)
            return RawServer::Http(
                200,
                Cryption(kKey).ConductEncryption(
                    R"({"status":"error","msg":"{\"errorCode\":4003,\"errorMsg\":\"bad record\",\"action\":0}"})"));
        return RawServer::Http(200, "not an answer");
    });
    NetWork* net = MakeNet(server.base());
    net->SendReport("checkaudit", Audit("garbled"));
    ASSERT_TRUE(Pump([&] { return server.count() == 1 && net->requestCount() == 0; }));
    EXPECT_TRUE(net->outbox().empty());
    eng::Log::SetQuiet(false);
}

// Against the real game server, stopped and started again on the same port.
class OutboxAgainstServer : public Outboxes {
  protected:
    void SetUp() override {
        Outboxes::SetUp();
        server = servertest::StartServer(dir.file("server.sqlite3"));
        ASSERT_TRUE(server);
        port = server->port();
        net = MakeNet("http://127.0.0.1:" + std::to_string(port) + "/");
    }
    void TearDown() override {
        server.reset();
        Outboxes::TearDown();
    }
    std::unique_ptr<srv::GameServer> Restart(const std::string& db) {
        server.reset();
        srv::ServerOptions o;
        o.port = port;
        o.db = db;
        o.tables = servertest::AssetTables();
        o.threads = 8;
        o.keepAliveSeconds = 0;
        auto s = std::make_unique<srv::GameServer>(o, srv::GameTables::Load(o.tables),
                                                   std::make_unique<srv::SqliteStorage>(db),
                                                   [](const std::string&) {});
        return s->Start() > 0 ? std::move(s) : nullptr;
    }
    bool Connect() {
        std::optional<bool> back;
        net->Connect("player-o", [&](bool ok) { back = ok; });
        return Pump([&] { return back.has_value(); }) && *back;
    }
    // The player's coins as the server counts them, asked through the game's own session.
    int ServerCoins() {
        std::optional<int> coins;
        net->Send(
            "syncadcount", "",
            [&](const std::string& json) {
                SyncAdCountResp r;
                EXPECT_TRUE(eng::FromJson(json, r));
                coins = r.adCoin;
            },
            [&] { coins = -1; });
        Pump([&] { return coins.has_value(); });
        return coins.value_or(-2);
    }
    static std::string AdView(AdType type) {
        AddAdCountReq req;
        req.adType = static_cast<int>(type);
        req.aAdInfo.a_showId = "show-o";
        return eng::ToJson(req);
    }

    servertest::TempDir dir;
    std::unique_ptr<srv::GameServer> server;
    int port = 0;
    NetWork* net = nullptr;
};

TEST_F(OutboxAgainstServer, AVideoWatchedWhileTheServerIsDownIsCountedOnceItIsBack) {
    eng::Log::SetQuiet(true);
    ASSERT_TRUE(Connect());
    server.reset();
    net->SendReport("addadcount", AdView(AdType::Normal));
    ASSERT_TRUE(Pump([&] { return net->outbox().size() == 1; }));
    server = Restart(dir.file("server.sqlite3"));
    ASSERT_TRUE(server);
    Run(10.5f);
    // Sent again (after a reconnect, if the restart lost the session), and counted once.
    ASSERT_TRUE(Pump([&] { return net->outbox().empty() && net->requestCount() == 0 && net->Connected(); }));
    EXPECT_EQ(ServerCoins(), 1);
    // A report the server refuses (daily videos are never credited) is not kept.
    net->SendReport("addadcount", AdView(AdType::DailyVideo));
    ASSERT_TRUE(Pump([&] { return net->requestCount() == 0; }));
    EXPECT_TRUE(net->outbox().empty());
    Run(11);
    EXPECT_EQ(ServerCoins(), 1);
    eng::Log::SetQuiet(false);
}

TEST_F(OutboxAgainstServer, ASessionTheServerLostIsMendedWithoutThePlayerSeeingIt) {
    eng::Log::SetQuiet(true);
    ASSERT_TRUE(Connect());
    // Restarted on an empty store: the game's token means nothing to it now.
    server = Restart(dir.file("fresh.sqlite3"));
    ASSERT_TRUE(server);
    net->SendReport("addadcount", AdView(AdType::Normal));
    ASSERT_TRUE(Pump([&] { return net->Connected() && net->outbox().empty() && net->requestCount() == 0; }));
    EXPECT_EQ(ServerCoins(), 1);

    // A withdrawal refused for a lost session is the player's to ask again, never resent.
    server = Restart(dir.file("fresher.sqlite3"));
    ASSERT_TRUE(server);
    int failures = 0;
    net->Send("withdraw", eng::ToJson(WithdrawReq{"1"}), nullptr, [&] { ++failures; });
    ASSERT_TRUE(Pump([&] { return failures == 1 && net->Connected(); }));
    EXPECT_TRUE(net->outbox().empty());
    EXPECT_EQ(ServerCoins(), 0);
    eng::Log::SetQuiet(false);
}

}  // namespace
}  // namespace nettest
