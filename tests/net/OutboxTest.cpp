// Reports the server did not take: kept in the store while the network is down, sent again in the
// order they were made once the server answers (after a retry pause, or at the next run's
// connect), and a session the server lost mended by a quiet reconnect.
#include <gtest/gtest.h>

#include <atomic>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "net/AddAdCountReq.h"
#include "net/CheckAuditReq.h"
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
    // The audit reports a server was sent, in order, as read under the built-in key.
    static std::vector<CheckAuditReq> Sent(const RawServer& server, size_t from = 0) {
        std::vector<CheckAuditReq> out;
        auto reqs = server.requests();
        for (size_t i = from; i < reqs.size(); ++i) {
            CheckAuditReq r;
            EXPECT_TRUE(eng::FromJson(Cryption(kKey).ConductDecrypt(RawRequest::Parse(reqs[i]).body), r));
            out.push_back(r);
        }
        return out;
    }
    static std::string Taken() {
        return RawServer::Http(200, Cryption(kKey).ConductEncryption(R"({"status":"success","msg":"{}"})"));
    }
    static bool IsReportId(const std::string& id) {
        return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
    }
};

TEST_F(Outboxes, ReportsKeptWhileTheServerIsDownGoOutInOrderAndOutliveTheRun) {
    eng::Log::SetQuiet(true);
    std::atomic<bool> down{true};
    RawServer server([&](const std::string&) -> std::optional<std::string> {
        if (down) return std::string();  // the connection closes unanswered
        return Taken();
    });
    NetWork* net = MakeNet(server.base());
    net->SendReport("checkaudit", Audit("first"));
    // Kept from the moment it is made, before any answer.
    EXPECT_EQ(net->outbox().size(), 1u);
    EXPECT_TRUE(eng::Prefs::HasKey(Outbox::kKey));
    ASSERT_TRUE(Pump([&] { return server.count() == 1 && net->requestCount() == 0; }));
    // Behind the one waiting, not beside it.
    net->SendReport("checkaudit", Audit("second"));
    EXPECT_EQ(net->outbox().size(), 2u);
    ASSERT_TRUE(Pump([&] { return net->requestCount() == 0; }));  // the first one tried again
    std::string firstId = Sent(server).at(0).reportId;
    EXPECT_TRUE(IsReportId(firstId)) << firstId;

    // The app is killed here; the next run finds the reports in the store.
    eng::App::Get().Root()->FindDeep("NetWork")->Destroy();
    eng::App::Get().Step(0);
    down = false;
    size_t before = server.count();
    NetWork* next = MakeNet(server.base());
    next->SendReport("checkaudit", Audit("third"));
    ASSERT_TRUE(Pump([&] { return next->outbox().empty() && next->requestCount() == 0; }));
    auto sent = Sent(server, before);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].content, "first");
    EXPECT_EQ(sent[1].content, "second");
    EXPECT_EQ(sent[2].content, "third");
    EXPECT_EQ(sent[0].reportId, firstId) << "sent again under the id it was made with";
    EXPECT_NE(sent[1].reportId, sent[0].reportId);
    EXPECT_NE(sent[2].reportId, sent[1].reportId);
    EXPECT_FALSE(eng::Prefs::HasKey(Outbox::kKey));
    eng::Log::SetQuiet(false);
}

TEST_F(Outboxes, AWaitingReportIsTriedAgainEveryTenSecondsUntilTheServerAnswers) {
    eng::Log::SetQuiet(true);
    std::atomic<bool> down{true};
    RawServer server([&](const std::string&) -> std::optional<std::string> {
        if (down) return std::string();
        return Taken();
    });
    NetWork* net = MakeNet(server.base());
    net->SendReport("checkaudit", Audit("a"));
    ASSERT_TRUE(Pump([&] { return server.count() == 1 && net->requestCount() == 0; }));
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
    auto sent = Sent(server);
    ASSERT_EQ(sent.size(), 3u);
    for (const auto& r : sent) EXPECT_EQ(r.reportId, sent[0].reportId) << "one report, one id";
    eng::Log::SetQuiet(false);
}

TEST_F(Outboxes, AReportTheServerReadAndRefusedIsNotSentAgain) {
    eng::Log::SetQuiet(true);
    RawServer server([&](const std::string&) -> std::optional<std::string> {
        return RawServer::Http(
            200,
            Cryption(kKey).ConductEncryption(
                R"({"status":"error","msg":"{\"errorCode\":4003,\"errorMsg\":\"bad record\",\"action\":0}"})"));
    });
    NetWork* net = MakeNet(server.base());
    net->SendReport("checkaudit", Audit("refused"));
    ASSERT_TRUE(Pump([&] { return server.count() == 1 && net->requestCount() == 0; }));
    EXPECT_TRUE(net->outbox().empty());
    Run(11);
    EXPECT_EQ(server.count(), 1u);
    eng::Log::SetQuiet(false);
}

// A 200 whose body is not our server's answer says nothing about whether the server has the
// report: it is a failed try, logged, and the report goes again (under its id) until one reads.
TEST_F(Outboxes, AnAnswerThatDoesNotReadIsAFailedTry) {
    eng::Log::SetQuiet(true);
    Cryption builtIn(kKey);
    const std::pair<const char*, std::string> bodies[] = {
        {"html page", "<html><body>Welcome to the airport wifi</body></html>"},
        {"empty body", ""},
        {"msg not a string", builtIn.ConductEncryption(R"({"status":"success","msg":{"adCoin":1}})")},
        {"not an envelope", builtIn.ConductEncryption(R"(["success","{}"])")},
        {"under another key",
         Cryption("0123456789abcdef").ConductEncryption(R"({"status":"success","msg":"{}"})")},
        {"past the answer cap", std::string(eng::kMaxBodyBytes + 1, 'a')},
    };
    for (const auto& [name, body] : bodies) {
        SCOPED_TRACE(name);
        std::atomic<int> answered{0};
        RawServer server([&](const std::string&) -> std::optional<std::string> {
            return answered++ == 0 ? RawServer::Http(200, body) : Taken();
        });
        NetWork* net = MakeNet(server.base());
        eng::LogCapture log;
        net->SendReport("checkaudit", Audit(name));
        ASSERT_TRUE(Pump([&] { return server.count() == 1 && net->requestCount() == 0; }));
        EXPECT_EQ(net->outbox().size(), 1u) << "kept";
        EXPECT_TRUE(log.hasError("/checkaudit")) << "logged";
        Run(10.5f);
        ASSERT_TRUE(Pump([&] { return net->outbox().empty() && net->requestCount() == 0; }));
        auto sent = Sent(server);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[1].reportId, sent[0].reportId);
        eng::App::Reset();
    }
    eng::Log::SetQuiet(false);
}

// Killed while the report is on its way: the next run sends it again, with the id it was made with.
TEST_F(Outboxes, AReportInFlightWhenTheAppIsKilledIsSentByTheNextRun) {
    eng::Log::SetQuiet(true);
    std::atomic<bool> hold{true};
    RawServer server([&](const std::string&) -> std::optional<std::string> {
        if (hold) return std::nullopt;  // never answered
        return Taken();
    });
    NetWork* net = MakeNet(server.base());
    net->SendReport("checkaudit", Audit("in flight"));
    ASSERT_TRUE(Pump([&] { return server.count() == 1; }));
    eng::App::Reset();  // the app is gone, its transfer with it
    eng::Http::Shutdown();
    hold = false;
    NetWork* next = MakeNet(server.base());
    ASSERT_TRUE(Pump([&] { return next->outbox().empty() && server.count() == 2; }));
    auto sent = Sent(server);
    EXPECT_EQ(sent[1].content, "in flight");
    EXPECT_EQ(sent[1].reportId, sent[0].reportId);
    eng::Log::SetQuiet(false);
}

// Report ids come from the system's entropy: --seed fixes the game's random sources, and two runs
// with the same seed must still never send the same id.
TEST_F(Outboxes, ReportIdsDifferUnderTheSameSeed) {
    std::vector<std::string> ids;
    for (int run = 0; run < 2; ++run) {
        eng::Random::Seed(7);
        Outbox::Entry e{"addadcount", eng::ToJson(AddAdCountReq{})};
        ASSERT_TRUE(Outbox::GiveReportId(e));
        AddAdCountReq req;
        ASSERT_TRUE(eng::FromJson(e.json, req));
        EXPECT_TRUE(IsReportId(req.reportId)) << req.reportId;
        ids.push_back(req.reportId);
        EXPECT_FALSE(Outbox::GiveReportId(e)) << "an id is given once";
    }
    eng::Random::Unseed();
    EXPECT_NE(ids[0], ids[1]);
}

// Reports an older build left in the store have no id: the first load gives each one and stores
// it, so that every try from then on carries the same id.
TEST_F(Outboxes, ReportsStoredByAnOlderBuildAreGivenAnIdOnce) {
    eng::Log::SetQuiet(true);
    eng::Prefs::SetString(
        Outbox::kKey,
        R"({"entries":[{"id":"checkaudit","json":"{\"content\":\"old\"}"},)"
        R"({"id":"addadcount","json":"{\"adType\":1,\"aAdInfo\":{\"a_showId\":\"s-old\"}}"}]})");
    std::atomic<bool> down{true};
    RawServer server([&](const std::string&) -> std::optional<std::string> {
        if (down) return std::string();
        return Taken();
    });
    NetWork* net = MakeNet(server.base());
    ASSERT_EQ(net->outbox().size(), 2u);
    std::string stored = eng::Prefs::GetString(Outbox::kKey);
    CheckAuditReq audit;
    ASSERT_TRUE(eng::FromJson(net->outbox().front().json, audit));
    EXPECT_TRUE(IsReportId(audit.reportId));
    EXPECT_NE(stored.find(audit.reportId), std::string::npos) << "stored with its id: " << stored;
    // Read again (a later run): the ids stay.
    net->outbox().Forget();
    std::string again = net->outbox().front().json;
    EXPECT_EQ(eng::Prefs::GetString(Outbox::kKey), stored);
    EXPECT_NE(again.find(audit.reportId), std::string::npos) << again;
    // Sent with it, try after try.
    ASSERT_TRUE(Pump([&] { return server.count() == 1 && net->requestCount() == 0; }));
    down = false;
    Run(10.5f);
    ASSERT_TRUE(Pump([&] { return server.count() >= 2 && net->requestCount() == 0; }));
    auto sent = Sent(server);
    EXPECT_EQ(sent[0].reportId, audit.reportId);
    EXPECT_EQ(sent[1].reportId, audit.reportId);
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
    // Its first try finds no server.
    ASSERT_TRUE(Pump([&] { return net->requestCount() == 0; }));
    EXPECT_EQ(net->outbox().size(), 1u);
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
