// Reports counted once: an "addadcount" or "checkaudit" the game sends again with the id it made
// for it (after an answer it never got) is answered as the first time and credits nothing, on
// both stores, over every way a message reaches the server, in the same batch of the store's
// writer as the first one, and across two servers on one PostgreSQL database. Old games, which
// send no id, are served as before. Ids are forgotten after a week, a bounded number at a time.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "PgFixture.h"
#include "ServerFixture.h"
#include "StoreFixture.h"
#include "lib/PgStorage.h"
#include "lib/Reports.h"
#include "lib/SqliteStorage.h"

namespace servertest {
namespace {

// The n-th report id, as the game makes them: 32 lower-case hex characters.
std::string Id(int n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%032x", n);
    return buf;
}

std::string AdView(const std::string& reportId) {
    return R"({"adType":1,"aAdInfo":{"a_showId":"s1"},"reportId":")" + reportId + R"("})";
}

// One message over a raw connection (kept alive by the server in between); the answer's msg, or
// "" when the answer does not read.
std::string Exchange(RawConnection& c, const std::string& target, const std::string& extraHeaders,
                     const std::string& body, const std::string& key) {
    c.Send("POST " + target + " HTTP/1.1\r\nHost: x\r\n" + extraHeaders +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    std::string answer = c.ReadAnswer();
    size_t at = answer.find("\r\n\r\n");
    if (answer.rfind("HTTP/1.1 200", 0) != 0 || at == std::string::npos) return "";
    auto env = nlohmann::json::parse(Cryption(key).ConductDecrypt(answer.substr(at + 4)), nullptr, false);
    return env.is_object() && env["msg"].is_string() ? env["msg"].get<std::string>() : "";
}

class Reports : public ::testing::TestWithParam<Kind> {
  protected:
    Reports() : db(GetParam()) {}
    Database db;
};

TEST_P(Reports, AReportSentAgainIsAnsweredAsTheFirstTimeOverEveryFormAndCountedOnce) {
    std::vector<std::string> log;
    auto server = Serve(db.uri, &log, 3600);
    ASSERT_TRUE(server);
    WireClient player(server->port());
    ASSERT_EQ(player.Connect("p").status, "success");
    auto first = player.Send("addadcount", AdView(Id(1)));
    ASSERT_EQ(first.status, "success") << first.rawMsg;
    EXPECT_EQ(first.rawMsg, R"({"adCoin":1,"adCount":1})");

    // Again on a connection closed after each answer, then twice on one kept alive: as the
    // path's message and in the bare form with the id in the "url" header.
    EXPECT_EQ(player.Send("addadcount", AdView(Id(1))).rawMsg, first.rawMsg);
    RawConnection kept(server->port());
    const std::string body = Cryption(player.signKey).ConductEncryption(AdView(Id(1)));
    const std::string token = "token: " + player.token + "\r\n";
    EXPECT_EQ(Exchange(kept, "/addadcount", token, body, player.signKey), first.rawMsg);
    EXPECT_EQ(Exchange(kept, "/", token + "url: addadcount\r\n", body, player.signKey), first.rawMsg);

    // Another report counts; a game that sends no id, or the "" its serializer writes for one it
    // never set, is credited each time as before.
    EXPECT_EQ(player.Send("addadcount", AdView(Id(2))).rawMsg, R"({"adCoin":2,"adCount":2})");
    for (const char* old : {R"({"adType":1,"aAdInfo":{"a_showId":"s1"}})", R"({"adType":1,"reportId":""})"})
        for (int i = 0; i < 2; ++i) EXPECT_EQ(player.Send("addadcount", old).status, "success");
    // Ids are each player's own.
    WireClient other(server->port());
    ASSERT_EQ(other.Connect("q").status, "success");
    EXPECT_EQ(other.Send("addadcount", AdView(Id(1))).rawMsg, R"({"adCoin":1,"adCount":1})");
    // The next run of the game sends the report it kept: the same answer, under its new key.
    ASSERT_EQ(player.Connect("p").status, "success");
    EXPECT_EQ(player.Send("addadcount", AdView(Id(1))).rawMsg, first.rawMsg);
    EXPECT_EQ(player.Sync().rawMsg, R"({"adCoin":6,"adCount":6})");
    EXPECT_EQ(db.Count("SELECT count(*) FROM ad_views WHERE player_id = 'p'"), 6);

    // The audit report, which comes without a session, is recorded once per id too.
    WireClient audit(server->port());
    const std::string content = R"({"content":"pintu-test-inAudit")";
    for (const std::string& report : {content + R"(,"reportId":")" + Id(7) + "\"}", content + "}"})
        for (int i = 0; i < 2; ++i) {
            auto a = audit.Send("checkaudit", report);
            EXPECT_EQ(a.status, "success") << a.rawMsg;
            EXPECT_EQ(a.rawMsg, "{}");
        }
    EXPECT_EQ(db.Count("SELECT count(*) FROM audit_reports"), 3);

    server.reset();  // every line is in the log
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("sent again") != std::string::npos; }),
              5);
}

TEST_P(Reports, CopiesSentAtOnceCountOnce) {
    auto server = Serve(db.uri);
    ASSERT_TRUE(server);
    WireClient player(server->port());
    ASSERT_EQ(player.Connect("p").status, "success");
    ASSERT_EQ(player.Send("addadcount", AdView(Id(1))).status, "success");
    std::mutex mutex;
    std::set<std::string> answers;
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&] {
            WireClient copy(server->port());
            copy.Adopt(player.token, player.signKey);
            for (int i = 0; i < 8; ++i) {
                auto a = copy.Send("addadcount", AdView(Id(2)));
                std::lock_guard lock(mutex);
                answers.insert(a.status + " " + a.rawMsg);
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(answers, std::set<std::string>{R"(success {"adCoin":2,"adCount":2})"});
    EXPECT_EQ(player.Sync().rawMsg, R"({"adCoin":2,"adCount":2})");
}

INSTANTIATE_TEST_SUITE_P(BothStores, Reports, ::testing::Values(Kind::Sqlite, Kind::Postgres), KindName);

// Holds the store's writer inside a batch (the database locked under it) until the changes
// handed over meanwhile are waiting, so that they go in one batch of their own.
class HeldWriter {
  public:
    HeldWriter(Kind kind, const std::string& uri, srv::Storage& store) {
        store.OpenSession("holder-hash", "holder", "0123456789abcdef", 100);
        if (kind == Kind::Sqlite) {
            sqlite3_open(uri.c_str(), &_lite);
            _held = sqlite3_exec(_lite, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        } else {
            _pg = PQconnectdb(uri.c_str());
            PGresult* r = PQexec(_pg, "BEGIN; SELECT 1 FROM sessions WHERE player_id = 'holder' FOR UPDATE");
            _held = PQresultStatus(r) == PGRES_TUPLES_OK;
            PQclear(r);
        }
        // The session's mark of use goes to the writer, which takes it and waits for the lock.
        _held = _held && store.FindSession("holder-hash", 200, 0).has_value();
    }
    ~HeldWriter() { Release(); }
    HeldWriter(const HeldWriter&) = delete;
    HeldWriter& operator=(const HeldWriter&) = delete;
    bool held() const { return _held; }
    void Release() {
        if (_lite) {
            sqlite3_exec(_lite, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(_lite);
            _lite = nullptr;
        }
        if (_pg) {
            PQclear(PQexec(_pg, "COMMIT"));
            PQfinish(_pg);
            _pg = nullptr;
        }
    }

  private:
    bool _held = false;
    sqlite3* _lite = nullptr;
    PGconn* _pg = nullptr;
};

class ReportStore : public ::testing::TestWithParam<Kind> {
  protected:
    ReportStore() : db(GetParam()) {}
    // One writer on PostgreSQL too, so that holding it holds every batch.
    void SetUp() override {
        if (db.kind == Kind::Sqlite) {
            auto s = std::make_unique<srv::SqliteStorage>(db.uri);
            waiting = [p = s.get()] { return p->waiting(); };
            store = std::move(s);
        } else {
            auto s = std::make_unique<srv::PgStorage>(db.uri, 4, 1);
            waiting = [p = s.get()] { return p->waiting(); };
            store = std::move(s);
        }
    }
    // Waits (yielding, bounded) until the writer has n changes waiting.
    bool WaitingReach(size_t n) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (waiting() != n)
            if (std::chrono::steady_clock::now() > until)
                return false;
            else
                std::this_thread::yield();
        return true;
    }
    Database db;
    std::unique_ptr<srv::Storage> store;
    std::function<size_t()> waiting;
};

// The batch path (on PostgreSQL one statement for all the batch's credits): a report and its
// copy in one batch count once, beside another report and an old game's credit of the same
// player; and for a player the store does not hold yet (each credit then runs alone).
TEST_P(ReportStore, ACopyInTheSameBatchAsItsReportCountsOnce) {
    store->OpenPlayer("q", "g");
    HeldWriter hold(db.kind, db.uri, *store);
    ASSERT_TRUE(hold.held());
    ASSERT_TRUE(WaitingReach(0));
    struct Sent {
        std::string player;
        srv::ReportKey report;
        srv::Credit answer;
    };
    std::vector<Sent> sent = {{"q", {Id(1), 1000}, {}}, {"q", {Id(1), 1000}, {}}, {"q", {Id(2), 1000}, {}},
                              {"q", {"", 1000}, {}},    {"r", {Id(1), 1000}, {}}, {"r", {Id(1), 1000}, {}}};
    std::vector<std::thread> threads;
    for (Sent& s : sent)
        threads.emplace_back(
            [this, p = &s] { p->answer = store->CreditAdView(p->player, 1, "{}", p->report); });
    ASSERT_TRUE(WaitingReach(sent.size()));
    hold.Release();
    for (auto& th : threads) th.join();

    EXPECT_EQ(store->GetFigures("q").adCount, 3);
    EXPECT_EQ(store->GetFigures("r").adCount, 1);
    for (size_t first : {0u, 4u}) {
        const Sent &a = sent[first], &b = sent[first + 1];
        EXPECT_EQ(a.answer.replay + b.answer.replay, 1) << a.player;
        EXPECT_EQ(a.answer.figures.adCount, b.answer.figures.adCount) << a.player;
        EXPECT_EQ(a.answer.figures.adCoin, b.answer.figures.adCoin) << a.player;
    }
    std::multiset<int> credited;
    for (const Sent& s : sent)
        if (s.player == "q" && !s.answer.replay) credited.insert(s.answer.figures.adCount);
    EXPECT_EQ(credited, (std::multiset<int>{1, 2, 3}));
    EXPECT_EQ(db.Count("SELECT count(*) FROM ad_views"), 4);
}

TEST_P(ReportStore, IdsAreKeptAWeekThenForgottenABoundedNumberAtATime) {
    using srv::kPruneRows, srv::kReportKeptSeconds, srv::kPruneEverySeconds;
    store->OpenPlayer("p", "g");
    const long long t0 = 1'800'000'000, now = t0 + kReportKeptSeconds + 1;
    // Old ids of kPruneRows * 2.4, and one exactly a week old at now.
    auto addOld = [&](int from, int count) {
        std::string rows =
            db.kind == Kind::Sqlite
                ? "WITH RECURSIVE n(i) AS (SELECT " + std::to_string(from) +
                      " UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(from + count - 1) +
                      ") SELECT 'p', printf('%032x', i), 1, 1, " + std::to_string(t0) + " FROM n"
                : "SELECT 'p', lpad(to_hex(i), 32, '0'), 1, 1, " + std::to_string(t0) +
                      " FROM generate_series(" + std::to_string(from) + ", " +
                      std::to_string(from + count - 1) + ") i";
        db.Exec("INSERT INTO report_ids(player_id, report_id, ad_coin, ad_count, at) " + rows);
    };
    const int old = kPruneRows * 2 + kPruneRows * 2 / 5;
    addOld(1, old);
    db.Exec("INSERT INTO report_ids VALUES('p', '" + Id(0xffff) + "', 7, 7, " +
            std::to_string(now - kReportKeptSeconds) + ")");
    auto oldLeft = [&] {
        return db.Count("SELECT count(*) FROM report_ids WHERE at = " + std::to_string(t0));
    };
    int next = 0x10000;
    struct Step {
        long long at;  // of the report sent
        int adding;    // old ids added before it
        long long left;
    } steps[] = {
        // Before the week is out none goes.
        {now - kPruneEverySeconds - 1, 0, old},
        // Then each batch of the writer forgets at most kPruneRows until none is left...
        {now, 0, old - kPruneRows},
        {now, 0, old - 2 * kPruneRows},
        {now, 0, 0},
        // ...and once caught up it waits kPruneEverySeconds before it looks again.
        {now, 3, 3},
        {now + kPruneEverySeconds - 1, 0, 3},
        {now + kPruneEverySeconds, 0, 0},
    };
    for (const Step& s : steps) {
        if (s.adding) addOld(100000, s.adding);
        store->CreditAdView("p", 1, "{}", {Id(next++), s.at});
        EXPECT_EQ(oldLeft(), s.left) << "at now + " << s.at - now;
        if (s.at == now && s.left == 0 && !s.adding) {
            // A week to the second is kept, and still answered as a copy.
            srv::Credit copy = store->CreditAdView("p", 1, "{}", {Id(0xffff), now});
            EXPECT_TRUE(copy.replay);
            EXPECT_EQ(copy.figures.adCount, 7);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothStores, ReportStore, ::testing::Values(Kind::Sqlite, Kind::Postgres), KindName);

// Two servers behind a balancer, one PostgreSQL database: a report sent a thousand times over
// both (a client retrying through a proxy that gave up each time) counts once, and every copy
// gets the first answer.
TEST(SharedPostgres, AReportSentAThousandTimesOverTwoServersCountsOnce) {
    Database db(Kind::Postgres);
    auto a = Serve(db.uri);
    auto b = Serve(db.uri);
    ASSERT_TRUE(a && b);
    WireClient onA(a->port());
    ASSERT_EQ(onA.Connect("p").status, "success");
    for (int i = 0; i < 2; ++i) ASSERT_EQ(onA.AddAd().status, "success");

    constexpr int kThreads = 40, kEach = 25;
    std::mutex mutex;
    std::map<std::string, int> answers;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            WireClient c((t % 2 ? a : b)->port());
            c.Adopt(onA.token, onA.signKey);
            for (int i = 0; i < kEach; ++i) {
                auto r = c.Send("addadcount", AdView(Id(42)));
                std::lock_guard lock(mutex);
                ++answers[r.status + " " + r.rawMsg];
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(answers,
              (std::map<std::string, int>{{R"(success {"adCoin":3,"adCount":3})", kThreads * kEach}}));
    EXPECT_EQ(onA.Sync().rawMsg, R"({"adCoin":3,"adCount":3})");
    EXPECT_EQ(db.Count("SELECT count(*) FROM ad_views"), 3);
}

}  // namespace
}  // namespace servertest
