// The server's storage, every case against both stores: a SQLite file and a real PostgreSQL
// database (a throwaway server of this test program). Then the servers on top of them: two
// servers sharing one PostgreSQL database, and a server restarted between two messages.
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <numeric>
#include <sstream>
#include <thread>

#include "PgFixture.h"
#include "ServerFixture.h"
#include "StoreFixture.h"
#include "lib/Migrations.h"
#include "lib/Payouts.h"
#include "lib/Sessions.h"
#include "lib/Storage.h"

namespace servertest {
namespace {

// The shipped tier table's rules, on tiers of our own.
const srv::GameTables kTiers({{1, 0, 3, 0.3, 0}, {2, 0, 5, 0.5, 0}, {3, 0, 1000000, 100, 0}});

srv::WithdrawOutcome Claim(srv::Storage& s, const std::string& player, int tier) {
    const srv::Tier* t = kTiers.FindTier(tier);
    return s.Withdraw(player, {tier, t ? t->needCoin : 0, t ? t->rmb : 0},
                      [&](const srv::PlayerState& st) { return kTiers.Decide(st, tier); });
}

class Store : public ::testing::TestWithParam<Kind> {
  protected:
    Store() : db(GetParam()) {}
    void SetUp() override { store = db.Open(); }
    void Credit(const std::string& player, int n) {
        for (int i = 0; i < n; ++i) store->CreditAdView(player, 1, R"({"a_showId":"s"})", {});
    }
    Database db;
    std::unique_ptr<srv::Storage> store;
};

TEST_P(Store, KeepsFiguresAndBindingsAcrossReopening) {
    srv::PlayerState fresh = store->OpenPlayer("p1", "game");
    EXPECT_EQ(fresh.figures.adCoin, 0);
    EXPECT_FALSE(fresh.bound);
    Credit("p1", 3);
    EXPECT_EQ(store->GetFigures("p1").adCount, 3);
    EXPECT_EQ(store->GetFigures("nobody").adCoin, 0);  // never seen: zero, and not made

    store->OpenPlayer("p2", "game");
    struct Case {
        const char* player;
        const char* openId;
        bool ok;
    } cases[] = {
        {"p1", "open-1", true},  {"p1", "open-1", true},  // the same account again
        {"p2", "open-1", false},                          // the account is another player's
        {"p1", "open-2", false},                          // the player is bound to another account
        {"p2", "open-2", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store->BindWeChat(c.player, c.openId, "user"), c.ok) << c.player << " " << c.openId;
    store->Ping();

    store.reset();
    store = db.Open();
    srv::PlayerState back = store->OpenPlayer("p1", "");
    EXPECT_EQ(back.figures.adCoin, 3);
    EXPECT_EQ(back.figures.adCount, 3);
    EXPECT_TRUE(back.bound);
}

TEST_P(Store, FiguresStopAtTheLargestInt) {
    store->OpenPlayer("p", "g");
    db.Exec("UPDATE players SET ad_coin = 2147483646, ad_count = 3000000000");
    Credit("p", 2);
    srv::Figures f = store->GetFigures("p");
    EXPECT_EQ(f.adCoin, 2147483647);
    EXPECT_EQ(f.adCount, 2147483647);
}

// Many claims of one tier at once, as replays of one request would arrive: one pays.
TEST_P(Store, ConcurrentClaimsOfOneTierPayOnce) {
    store->OpenPlayer("p", "g");
    ASSERT_TRUE(store->BindWeChat("p", "open-p", "user-p"));
    Credit("p", 10);
    std::atomic<int> paid{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 8; ++i)
                if (!Claim(*store, "p", 1).refusal) ++paid;
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(store->GetFigures("p").adCoin, 7);
    srv::WithdrawOutcome again = Claim(*store, "p", 1);
    EXPECT_EQ(again.refusal, srv::Refusal::AlreadyClaimed);
    EXPECT_EQ(again.figures.adCoin, 7);
    EXPECT_EQ(store->PendingPayouts().size(), 1u);
}

// A claim the database refuses (it would take the coins below zero) fails alone; what other
// callers did at the same time stays.
TEST_P(Store, ARefusedOperationFailsOnlyItsCaller) {
    store->OpenPlayer("p", "g");
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                if (t % 2 == 0) {
                    Credit("p", 1);
                    continue;
                }
                try {
                    store->Withdraw("p", {100 + t * 100 + i, 1000000, 1},
                                    [](const srv::PlayerState&) { return std::optional<srv::Refusal>(); });
                } catch (const srv::StorageError&) {
                    ++refused;
                }
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(refused, 40);
    EXPECT_EQ(store->GetFigures("p").adCoin, 40);
    EXPECT_TRUE(store->PendingPayouts().empty());
}

// Credits from many callers share transactions (on PostgreSQL, one round trip for a batch of
// them): each counts once, a player first seen in the middle of a batch is made, and a credit the
// database refuses (PostgreSQL stores no text that is not UTF-8) fails alone.
TEST_P(Store, BatchedCreditsEachCountOnce) {
    store->OpenPlayer("known", "g");
    const bool refusesBadText = db.kind == Kind::Postgres;
    std::atomic<int> refused{0};
    std::mutex mutex;
    std::map<std::string, std::vector<int>> answered;  // each credit's answered count, by player
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&, t] {
            std::string player = t % 4 == 0 ? "known" : "new-" + std::to_string(t % 4);
            for (int i = 0; i < 40; ++i) {
                if (t == 5 && i % 4 == 0) {
                    try {
                        store->CreditAdView("bad", 1, "{\"a_showId\":\"\xff\xfe\"}", {});
                    } catch (const srv::StorageError&) {
                        ++refused;
                    }
                }
                // Quotes and backslashes travel as they are.
                srv::Figures f = store->CreditAdView(player, 1, R"({"a_showId":"q\"\\"})", {}).figures;
                std::lock_guard lock(mutex);
                answered[player].push_back(f.adCount);
            }
        });
    for (auto& th : threads) th.join();
    for (const char* p : {"known", "new-1", "new-2", "new-3"}) {
        EXPECT_EQ(store->GetFigures(p).adCoin, 160) << p;
        // A player's credits of one batch are each answered with figures of their own: 1 to 160.
        std::vector<int> counts = answered[p];
        std::sort(counts.begin(), counts.end());
        std::vector<int> expected(160);
        std::iota(expected.begin(), expected.end(), 1);
        EXPECT_EQ(counts, expected) << p;
    }
    EXPECT_EQ(refused, refusesBadText ? 10 : 0);
    EXPECT_EQ(store->GetFigures("bad").adCount, refusesBadText ? 0 : 10);
}

TEST_P(Store, PendingPayoutsAreListedAndSettledOnce) {
    for (const char* p : {"a", "b"}) {
        store->OpenPlayer(p, "g");
        ASSERT_TRUE(store->BindWeChat(p, std::string("open-") + p, "user"));
        Credit(p, 8);
    }
    ASSERT_FALSE(Claim(*store, "b", 1).refusal);
    ASSERT_FALSE(Claim(*store, "a", 1).refusal);
    ASSERT_FALSE(Claim(*store, "a", 2).refusal);
    auto pending = store->PendingPayouts();
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0].playerId, "b");  // oldest first
    EXPECT_EQ(pending[2].tierId, 2);
    EXPECT_EQ(pending[2].coins, 5);
    EXPECT_DOUBLE_EQ(pending[2].rmb, 0.5);
    EXPECT_EQ(pending[2].openId, "open-a");
    EXPECT_GT(pending[2].createdAt, 1700000000);
    EXPECT_LT(pending[0].id, pending[1].id);

    EXPECT_EQ(store->MarkPaid(pending[1].id), srv::MarkPaidResult::Marked);
    EXPECT_EQ(store->MarkPaid(pending[1].id), srv::MarkPaidResult::AlreadyPaid);
    EXPECT_EQ(store->MarkPaid(pending[2].id + 1000), srv::MarkPaidResult::NotFound);
    auto left = store->PendingPayouts();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].id, pending[0].id);
    EXPECT_EQ(left[1].id, pending[2].id);
    // A settled tier still counts as claimed.
    EXPECT_EQ(Claim(*store, "a", 1).refusal, srv::Refusal::AlreadyClaimed);
}

// pintu-server payouts, as the studio's payment process calls it.
TEST_P(Store, PayoutsCommandListsAndSettles) {
    store->OpenPlayer("p", "g");
    ASSERT_TRUE(store->BindWeChat("p", "open-p", "user-p"));
    Credit("p", 3);
    ASSERT_FALSE(Claim(*store, "p", 1).refusal);
    long long id = store->PendingPayouts().at(0).id;
    auto run = [&](std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
        std::vector<const char*> argv{"payouts"};
        for (auto& a : args) argv.push_back(a.c_str());
        std::ostringstream o, e;
        int rc = srv::RunPayouts(static_cast<int>(argv.size()), argv.data(), o, e);
        if (out) *out = o.str();
        if (err) *err = e.str();
        return rc;
    };
    std::string out, err;
    ASSERT_EQ(run({"list", "--db", db.uri}, &out), srv::kPayoutsOk);
    EXPECT_NE(out.find(std::to_string(id) + "\tp\t1\t3\t0.3\topen-p\t20"), std::string::npos) << out;

    struct Case {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"mark-paid", std::to_string(id), "--db", db.uri}, srv::kPayoutsOk},
        {{"mark-paid", std::to_string(id), "--db", db.uri}, srv::kPayoutsAlreadyPaid},
        {{"mark-paid", std::to_string(id + 1), "--db", db.uri}, srv::kPayoutsNotFound},
        {{"mark-paid", "1x", "--db", db.uri}, srv::kPayoutsUsage},
        {{"mark-paid", "-1", "--db", db.uri}, srv::kPayoutsUsage},
        {{"mark-paid", "--db", db.uri}, srv::kPayoutsUsage},
        {{"list"}, srv::kPayoutsUsage},
        {{"list", "--db"}, srv::kPayoutsUsage},
        {{"pay", "--db", db.uri}, srv::kPayoutsUsage},
        {{}, srv::kPayoutsUsage},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args, nullptr, &err), c.code) << ::testing::PrintToString(c.args);
        EXPECT_EQ(err.empty(), c.code == srv::kPayoutsOk) << err;
    }
    ASSERT_EQ(run({"list", "--db", db.uri}, &out), srv::kPayoutsOk);
    EXPECT_EQ(out.find("open-p"), std::string::npos) << "a settled payout is still listed: " << out;

    // A database that is not there fails clearly, and no empty one is made in its place.
    std::string missing = db.kind == Kind::Sqlite ? db.uri + ".missing" : PgCluster::Get().Uri("missing");
    EXPECT_EQ(run({"list", "--db", missing}, nullptr, &err), srv::kPayoutsStoreFailed);
    EXPECT_NE(err.find("missing"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// The server's binary hands "payouts" to the command before reading its own options.
TEST(PayoutsCommand, RunsFromTheServerBinary) {
    TempDir d;
    std::string db = d.file("game.sqlite3");
    srv::OpenStorage(db)->OpenPlayer("p", "g");
    const std::string binary = std::string(PINTU_BINARY_DIR) + "/server/pintu-server";
    auto run = [&](const std::string& args) {
        int status =
            std::system((binary + " payouts " + args + " >" + d.file("out") + " 2>&1 </dev/null").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("list --db " + db), srv::kPayoutsOk);
    EXPECT_EQ(run("mark-paid 7 --db " + db), srv::kPayoutsNotFound);
    EXPECT_EQ(run(""), srv::kPayoutsUsage);
}

TEST_P(Store, SessionsAreSharedKeptHashedAndExpireWhenIdle) {
    using namespace std::chrono;
    constexpr seconds kLimit{100};
    auto t = system_clock::time_point(seconds(1'800'000'000));
    auto clock = [&t] { return t; };
    srv::Sessions one(*store, kLimit, clock);
    srv::Session s = one.Open("p");

    // Another server on the same database, and this one after a restart, know the token.
    auto other = db.Open();
    srv::Sessions two(*other, kLimit, clock);
    auto found = two.Find(s.token);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->playerId, "p");
    EXPECT_EQ(found->signKey, s.signKey);
    // The store holds the token's hash only: the token itself finds nothing.
    EXPECT_FALSE(store->FindSession(s.token, duration_cast<seconds>(t.time_since_epoch()).count(), 0));

    // Idle up to the limit is fine, and each use starts the limit over; one second more is not.
    // (A use is marked without the caller waiting; Settle waits for the mark.)
    struct Step {
        int advance;
        bool live;
    } steps[] = {{100, true}, {50, true}, {100, true}, {101, false}, {0, false}};
    for (const Step& step : steps) {
        t += seconds(step.advance);
        EXPECT_EQ(two.Find(s.token).has_value(), step.live) << "after " << step.advance << " s";
        other->Settle();
    }

    // A new connect ends the player's previous session; other players' sessions stay.
    srv::Session first = one.Open("p");
    srv::Session q = one.Open("q");
    srv::Session second = two.Open("p");
    EXPECT_FALSE(one.Find(first.token));
    EXPECT_TRUE(one.Find(second.token));
    EXPECT_TRUE(one.Find(q.token));
    EXPECT_FALSE(one.Find("not-a-token"));
}

// Sessions are read beside the writer: one is found the moment its connect was answered, by
// this server and by another one, while many players connect at once.
TEST_P(Store, ASessionIsFoundAsSoonAsItIsOpened) {
    auto other = db.Open();
    srv::Sessions here(*store), there(*other);
    std::atomic<int> missed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                std::string player = "p" + std::to_string(t) + "-" + std::to_string(i);
                srv::Session s = here.Open(player);
                auto a = here.Find(s.token);
                auto b = there.Find(s.token);
                if (!a || !b || a->playerId != player || b->signKey != s.signKey) ++missed;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(missed, 0);
}

TEST_P(Store, SchemaIsVersionedAndANewerOneIsRefused) {
    store.reset();
    store = db.Open();  // opening again migrates nothing and keeps the one row
    db.Exec("UPDATE schema_version SET version = version");
    store.reset();
    db.Exec("UPDATE schema_version SET version = " + std::to_string(srv::SchemaVersion() + 1));
    try {
        db.Open();
        FAIL() << "a schema newer than the server was accepted";
    } catch (const srv::StorageError& e) {
        EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(BothStores, Store, ::testing::Values(Kind::Sqlite, Kind::Postgres), KindName);

// A file written before the schema had versions: its payouts get numbers, and sessions work.
TEST(SqliteStore, MigratesAFileOfTheFirstLayout) {
    TempDir d;
    std::string path = d.file("old.sqlite3");
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        ASSERT_EQ(sqlite3_exec(db, srv::Migrations().front().sqlite, nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "INSERT INTO players VALUES('old', 'g', 2, 9, 'open-old', 'u', 1, 1);"
                               "INSERT INTO withdrawals VALUES('old', 1, 3, 0.3, 'open-old', 'pending', 5);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    auto store = srv::OpenStorage(path);
    EXPECT_EQ(store->GetFigures("old").adCount, 9);
    auto pending = store->PendingPayouts();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].openId, "open-old");
    EXPECT_EQ(store->MarkPaid(pending[0].id), srv::MarkPaidResult::Marked);
    EXPECT_EQ(Claim(*store, "old", 1).refusal, srv::Refusal::AlreadyClaimed);
    srv::Sessions sessions(*store);
    EXPECT_TRUE(sessions.Find(sessions.Open("old").token));
}

// Every commit used to stay in the write-ahead log, which grew without end under load; the
// writer now checkpoints it back into the file.
TEST(SqliteStore, WriteAheadLogStaysBounded) {
    TempDir d;
    std::string path = d.file("log.sqlite3");
    srv::SqliteStorage store(path);
    store.OpenPlayer("p", "g");
    const std::string info = "{\"a_showId\":\"" + std::string(6000, 'x') + "\"}";  // two pages a view
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) store.CreditAdView("p", 1, info, {});
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(store.GetFigures("p").adCount, 3200);
    // 3,200 views of 6 KB: 20 MB went through the log.
    EXPECT_LT(std::filesystem::file_size(path + "-wal"), 8u << 20);
}

// The PostgreSQL pool survives its connections being cut (a database restart, a proxy): the
// call that meets a dead connection fails, the next ones connect afresh.
TEST(PostgresStore, ReconnectsAfterItsConnectionsWereCut) {
    Database db(Kind::Postgres);
    auto store = db.Open();
    store->OpenPlayer("p", "g");
    db.Exec(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
        "AND pid <> pg_backend_pid()");
    try {
        store->Ping();
    } catch (const srv::StorageError&) {
        // the connection was found dead on this call
    }
    store->CreditAdView("p", 1, "{}", {});
    EXPECT_EQ(store->GetFigures("p").adCoin, 1);
}

TEST(PostgresStore, AnUnreachableDatabaseIsAClearError) {
    try {
        srv::OpenStorage(PgCluster::Get().Uri("no_such_database"));
        FAIL() << "opened a database that does not exist";
    } catch (const srv::StorageError& e) {
        EXPECT_NE(std::string(e.what()).find("no_such_database"), std::string::npos) << e.what();
    }
}

class Servers : public ::testing::TestWithParam<Kind> {
  protected:
    Servers() : db(GetParam()) {}
    Database db;
};

// The game connects once per run; the server may restart (a deploy) before its next message.
TEST_P(Servers, ARestartBetweenConnectAndAMessageLosesNothing) {
    auto server = Serve(db.uri);
    ASSERT_TRUE(server);
    WireClient player(server->port());
    ASSERT_EQ(player.Connect("p").status, "success");
    ASSERT_EQ(player.AddAd().status, "success");
    server.reset();

    server = Serve(db.uri);
    ASSERT_TRUE(server);
    WireClient same(server->port());
    same.Adopt(player.token, player.signKey);
    auto a = same.AddAd();
    ASSERT_EQ(a.status, "success") << a.rawMsg;
    EXPECT_EQ(a.msg["adCoin"], 2);
    EXPECT_EQ(same.Sync().msg["adCount"], 2);
}

INSTANTIATE_TEST_SUITE_P(BothStores, Servers, ::testing::Values(Kind::Sqlite, Kind::Postgres), KindName);

// Two servers on one PostgreSQL database behind a balancer: the player connects on one and
// every later message may reach the other; replays of one claim spread over both pay once.
TEST(SharedPostgres, TwoServersServeOnePlayerAndPayAClaimOnce) {
    Database db(Kind::Postgres);
    auto a = Serve(db.uri);
    auto b = Serve(db.uri);
    ASSERT_TRUE(a && b);
    WireClient onA(a->port());
    ASSERT_EQ(onA.Connect("p").status, "success");
    WireClient onB(b->port());
    onB.Adopt(onA.token, onA.signKey);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(onB.AddAd().status, "success");
    ASSERT_EQ(onB.Bind("open-p", "user-p").msg["success"], true);
    EXPECT_EQ(onA.Sync().msg["adCoin"], 3);

    constexpr int kThreads = 40, kEach = 25;  // 1,000 replays
    std::atomic<int> paid{0}, answered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            WireClient c((t % 2 ? a : b)->port());
            c.Adopt(onA.token, onA.signKey);
            for (int i = 0; i < kEach; ++i) {
                auto r = c.Withdraw("1");
                if (r.status != "success") continue;
                ++answered;
                if (r.msg["success"] == true) ++paid;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(answered, kThreads * kEach);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(onB.Sync().msg["adCoin"], 2);  // tier 1 costs one coin
    auto store = db.Open();
    EXPECT_EQ(store->PendingPayouts().size(), 1u);
}

}  // namespace
}  // namespace servertest
