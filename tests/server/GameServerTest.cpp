// The game server over real HTTP on loopback with a real SQLite file: every message's full
// exchange, the withdrawal rules, and every way a request can be refused.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <map>
#include <thread>

#include "ServerFixture.h"
#include "lib/CommandLine.h"

namespace servertest {
namespace {

using nlohmann::json;

// Runs the game server on loopback with a SQLite file in a temporary directory and talks to it as
// the game does, through WireClient's encrypted messages. The fixture gives each test a fresh
// server, and Player prepares an account by connecting, then earning coins, then binding, since
// later messages need the session that Connect hands out. Tests of connections, start-up documents
// and restarts start servers with their own options or on an existing file. The last tests leave
// HTTP out and call the command-line parser, the built binary, the withdrawal table and the
// storage directly.
class Server : public ::testing::Test {
  protected:
    void SetUp() override {
        server = StartServer(dir.file("game.sqlite3"), {}, &log);
        ASSERT_TRUE(server);
    }
    WireClient Client() { return WireClient(server->port()); }
    // A connected, bound player with coins ad views.
    WireClient Player(const std::string& id, int coins, bool bind = true) {
        // Connect comes first because it fills in the token and sign key that the following
        // messages are sent with.
        WireClient c = Client();
        c.Connect(id);
        // One view earns one coin, so the view count also starts at coins; a withdrawal lowers
        // only the coins.
        for (int i = 0; i < coins; ++i) c.AddAd();
        if (bind) c.Bind("open-" + id, "user-" + id);
        return c;
    }
    // Members are destroyed in reverse order: the server goes first, while the log it was given
    // and the directory with its database still exist. Keep server declared last.
    TempDir dir;
    std::vector<std::string> log;
    std::unique_ptr<srv::GameServer> server;
};

// An empty string passes, so callers check the length separately. The cast matters because isalnum
// is undefined for negative char values.
bool IsAlnum(const std::string& s) {
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

TEST_F(Server, FullExchangeOfEveryMessage) {
    WireClient c = Client();
    auto connect = c.Connect("player-1");
    ASSERT_EQ(connect.status, "success");
    // Compared as raw text rather than as parsed JSON, so a change in key order or spacing fails
    // too.
    EXPECT_EQ(connect.rawMsg, R"({"token":")" + c.token + R"(","signKey":")" + c.signKey +
                                  R"(","adCoin":0,"adCount":0,"guest":true})");  // keys in the game's order
    EXPECT_GE(c.token.size(), 32u);                                              // at least 128 random bits
    EXPECT_EQ(c.signKey.size(), 16u);
    EXPECT_TRUE(IsAlnum(c.signKey));

    // Type 2 is left out because the daily video earns no coin; the refusal test below sends it
    // and expects an error.
    for (int type : {1, 3, 4}) EXPECT_EQ(c.AddAd(type).status, "success");
    auto sync = c.Sync();
    ASSERT_EQ(sync.status, "success");
    EXPECT_EQ(sync.rawMsg, R"({"adCoin":3,"adCount":3})");

    auto bind = c.Bind();
    ASSERT_EQ(bind.status, "success");
    EXPECT_EQ(bind.rawMsg, R"({"success":true})");

    auto draw = c.Withdraw("1");  // tier 1 costs 1 coin
    ASSERT_EQ(draw.status, "success");
    // Three views gave 3 coins and tier 1 took 1, which leaves 2. The view count stays 3 because
    // paying out does not undo views.
    EXPECT_EQ(draw.rawMsg, R"({"success":true,"adCoin":2,"adCount":3})");

    // The audit report comes under the built-in key, with or without a session.
    EXPECT_EQ(Client().Send("checkaudit", R"({"content":"pintu-test-inAudit"})").status, "success");

    // A new run: the figures and the binding are kept, the session is new and the old one is gone.
    std::string oldToken = c.token, oldKey = c.signKey;
    // Connect overwrites the token and key inside c, which is why the old pair was copied just
    // before.
    auto again = c.Connect("player-1");
    EXPECT_EQ(again.msg["guest"], false);
    EXPECT_EQ(again.msg["adCoin"], 2);
    EXPECT_EQ(again.msg["adCount"], 3);
    EXPECT_NE(c.token, oldToken);
    EXPECT_NE(c.signKey, oldKey);
    WireClient stale = Client();
    stale.Adopt(oldToken, kKey);  // the refusal comes under the built-in key
    EXPECT_EQ(stale.Sync().msg["errorCode"], srv::kUnknownToken);
    // The refused use of the old token must not disturb the new session of the same player.
    EXPECT_EQ(c.Sync().status, "success");

    // Nothing secret reaches the log.
    for (const auto& line : log) {
        // The account ids sent when binding count as secrets here, just like the tokens and sign
        // keys. Every line logged so far is searched for each of them.
        for (const std::string& secret :
             {oldToken, oldKey, c.signKey, std::string("open-1"), std::string("user-1")})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

TEST_F(Server, WithdrawRules) {
    struct Case {
        const char* name;
        int coins;
        bool bind;
        std::vector<std::string> claims;  // in order; only the last is judged
        bool paid;
        int coinsAfter;
    };
    // The coin figures follow from the tier costs. In "second after first" 20 coins become 19
    // after tier 1 and 9 after tier 2, so tier 2 costs 10. In the replay case the first claim
    // takes 1 coin and the second takes nothing, which leaves 19.
    const Case cases[] = {
        {"first tier paid", 5, true, {"1"}, true, 4},
        {"no binding", 5, false, {"1"}, false, 5},
        {"not enough coins", 0, true, {"1"}, false, 0},
        {"out of order", 20, true, {"2"}, false, 20},
        {"second after first", 20, true, {"1", "2"}, true, 9},
        {"replayed claim never pays twice", 20, true, {"1", "1"}, false, 19},
        {"unknown tier", 20, true, {"99"}, false, 20},
    };
    // The number gives each case a player of its own, so claims and bindings of one case cannot
    // affect the next.
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        WireClient c = Player("rules-" + std::to_string(n++), k.coins, k.bind);
        WireClient::Answer a;
        for (const auto& tier : k.claims) a = c.Withdraw(tier);
        // A claim turned down by the rules is still a successful exchange: the status says
        // "success" and only the "success" field inside the message is false.
        ASSERT_EQ(a.status, "success");
        EXPECT_EQ(a.msg["success"], k.paid);
        EXPECT_EQ(a.msg["adCoin"], k.coinsAfter);
        // The view count equals the coins first earned, whatever was paid out since.
        EXPECT_EQ(a.msg["adCount"], k.coins);
        // Asking again shows that the stored figure matches the one in the withdrawal's answer.
        EXPECT_EQ(c.Sync().msg["adCoin"], k.coinsAfter);
    }
}

TEST_F(Server, ConcurrentReplaysOfOneClaimPayOnce) {
    WireClient c = Player("racer", 5);
    // Counted from several threads at once, so it has to be atomic.
    std::atomic<int> paid{0};
    std::vector<std::thread> threads;
    // The threads only read c, and the main thread leaves it alone until all of them are joined.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            WireClient copy(server->port());  // a connection per thread, replaying one session
            copy.Adopt(c.token, c.signKey);
            auto a = copy.Withdraw("1");
            EXPECT_EQ(a.status, "success") << a.rawMsg;
            // The default of false keeps an answer without this field from throwing inside the
            // thread, which would end the whole test program.
            if (a.msg.value("success", false)) ++paid;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(paid, 1);
    // One payment of 1 coin out of 5 leaves 4. A second payment would show here even if its answer
    // had been miscounted.
    EXPECT_EQ(c.Sync().msg["adCoin"], 4);
}

TEST_F(Server, BindingIsOneAccountPerPlayer) {
    // Both players are made without the automatic binding, since the bindings are what is tested.
    WireClient a = Player("bind-a", 0, false), b = Player("bind-b", 0, false);
    EXPECT_EQ(a.Bind("open-x", "user-x").msg["success"], true);
    EXPECT_EQ(a.Bind("open-x", "user-x").msg["success"], true);  // the same account again
    EXPECT_EQ(a.Bind("open-y", "user-y").msg["success"], false);
    EXPECT_EQ(b.Bind("open-x", "user-x").msg["success"], false);  // taken by a
    EXPECT_EQ(b.Bind("", "user-b").msg["success"], false);
    // Two refused attempts leave b unbound, so a free account can still be bound to it.
    EXPECT_EQ(b.Bind("open-b", "user-b").msg["success"], true);
}

// Sends one malformed or misplaced request per case and expects an error message the client can
// decrypt, with the right code and a text that names the faulty field. The figures checked at the
// end show that no refused request was credited.
TEST_F(Server, RefusalsAnswerANetErrorUnderTheRightKey) {
    Cryption builtIn(kKey), other("0123456789abcdef");
    WireClient player = Player("errors", 1);
    // With alsoRight at 0 only code is accepted. An empty names matches any text, so those cases
    // leave the wording open.
    struct Case {
        const char* name;
        bool connected;
        std::string id;
        std::string body;  // sent as is
        int code;
        int alsoRight = 0;  // another code that is as right
        std::string names;  // what the error's text names
    };
    // Built after Player has connected, since the sign key exists only from then on. The cases
    // that reach the payload checks of a connected player are encrypted with it.
    Cryption session(player.signKey);
    // Builds an otherwise valid advert view with one field set to the given value, so a refusal
    // can only come from that field.
    auto adView = [&](const std::string& field, const std::string& value) {
        json info{{"a_ecpm", "1.5"}};
        info[field] = value;
        return session.ConductEncryption(json{{"adType", 1}, {"aAdInfo", info}}.dump());
    };
    // The id is given as JSON text, quotes included, so that the same helper can also insert a
    // number or an object.
    auto withId = [](const std::string& record, const std::string& id) {
        json j = json::parse(record);
        j["reportId"] = json::parse(id);
        return j.dump();
    };
    const std::string ad = R"({"adType":1})", audit = R"({"content":"pintu-test-inAudit"})";
    const Case cases[] = {
        {"missing token", false, "syncadcount", "", srv::kMissingToken},
        {"unknown message", true, "teleport", session.ConductEncryption("{}"), srv::kUnknownMessage},
        {"not base64", true, "addadcount", "%%%not base64%%%", srv::kUndecryptable},
        // A wrong key yields valid padding about once in 256, and then garbage that is no record.
        {"wrong key", true, "addadcount", other.ConductEncryption(R"({"adType":1})"), srv::kUndecryptable,
         srv::kBadRecord},
        {"partial block", true, "addadcount", "QUJD", srv::kUndecryptable},
        {"not JSON", true, "addadcount", session.ConductEncryption("adType=1"), srv::kBadRecord},
        {"not an object", true, "withdraw", session.ConductEncryption("[1]"), srv::kBadRecord},
        {"int field as text", true, "addadcount", session.ConductEncryption(R"({"adType":"1"})"),
         srv::kBadRecord},
        {"daily video earns no coin", true, "addadcount", session.ConductEncryption(R"({"adType":2})"),
         srv::kBadRecord},
        {"aAdInfo not an object", true, "addadcount",
         session.ConductEncryption(R"({"adType":1,"aAdInfo":3})"), srv::kBadRecord},
        {"tier not a number", true, "withdraw",
         session.ConductEncryption(R"({"withdrawId":"1; DROP TABLE players"})"), srv::kBadRecord},
        {"payload missing", true, "bindwechat", "", srv::kBadRecord},
        {"connect without player", false, "connect", builtIn.ConductEncryption(R"({"gameId":"g"})"),
         srv::kBadRecord},
        // Each text of the advert information is bounded, and the refusal names it.
        {"a_showId of 40 KB", true, "addadcount", adView("a_showId", std::string(40000, 's')),
         srv::kBadRecord, 0, "a_showId"},
        {"a_customRule of 257 bytes", true, "addadcount", adView("a_customRule", std::string(257, 'r')),
         srv::kBadRecord, 0, "a_customRule"},
        // The audit report is the game id followed by "-inAudit".
        {"audit report without content", false, "checkaudit", builtIn.ConductEncryption(R"({"reportId":""})"),
         srv::kBadRecord, 0, "content"},
        {"audit report of another text", false, "checkaudit",
         builtIn.ConductEncryption(R"({"content":"hello"})"), srv::kBadRecord, 0, "content"},
        {"audit report of a game id past 128 bytes", false, "checkaudit",
         builtIn.ConductEncryption(json{{"content", std::string(129, 'g') + "-inAudit"}}.dump()),
         srv::kBadRecord, 0, "content"},
        // A report id is 32 lower-case hex characters, or none.
        {"report id of 31 characters", true, "addadcount",
         session.ConductEncryption(withId(ad, R"("0123456789abcdef0123456789abcde")")), srv::kBadRecord, 0,
         "reportId"},
        {"report id of 33 characters", true, "addadcount",
         session.ConductEncryption(withId(ad, R"("0123456789abcdef0123456789abcdef0")")), srv::kBadRecord, 0,
         "reportId"},
        {"report id in upper case", true, "addadcount",
         session.ConductEncryption(withId(ad, R"("0123456789ABCDEF0123456789ABCDEF")")), srv::kBadRecord, 0,
         "reportId"},
        {"report id not hex", true, "addadcount",
         session.ConductEncryption(withId(ad, R"("0123456789abcdefg123456789abcdef")")), srv::kBadRecord, 0,
         "reportId"},
        {"report id a number", true, "addadcount", session.ConductEncryption(withId(ad, "12345")),
         srv::kBadRecord, 0, "reportId"},
        {"audit report id malformed", false, "checkaudit",
         builtIn.ConductEncryption(withId(audit, R"("not an id")")), srv::kBadRecord, 0, "reportId"},
        {"audit report id an object", false, "checkaudit", builtIn.ConductEncryption(withId(audit, "{}")),
         srv::kBadRecord, 0, "reportId"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        WireClient fresh = Client();
        // Both operands are WireClient objects, so the conditional yields a reference and player's
        // own session is used, not a copy of it.
        auto a = (k.connected ? player : fresh).SendRaw(k.id, k.body);
        // Refusals are reported inside the encrypted message; at the HTTP level the request has
        // succeeded.
        EXPECT_EQ(a.httpStatus, 200);
        ASSERT_TRUE(a.decrypted);  // answered under the key the client holds
        EXPECT_EQ(a.status, "error");
        int code = a.msg.value("errorCode", 0);
        // The second acceptable code is mapped to the expected one, so a single comparison serves
        // every case.
        if (k.alsoRight && code == k.alsoRight) code = k.code;
        EXPECT_EQ(code, k.code) << a.rawMsg;
        EXPECT_TRUE(a.msg["errorMsg"].is_string());
        EXPECT_NE(a.msg.value("errorMsg", "").find(k.names), std::string::npos) << a.rawMsg;
        EXPECT_EQ(a.msg["action"], 0);
    }
    // An unknown token is answered under the built-in key: the server cannot know the client's.
    WireClient stranger = Client();
    // Only the token is set; the key stays the one a fresh client starts with, and that is enough
    // to read the refusal.
    stranger.token = "not-a-token";
    EXPECT_EQ(stranger.Sync().msg["errorCode"], srv::kUnknownToken);
    // Nothing above changed the player, and texts up to the bound are taken.
    EXPECT_EQ(player.Sync().rawMsg, R"({"adCoin":1,"adCount":1})");
    // 256 bytes is the last accepted length, as the case of 257 above is refused. This view is
    // credited, so both figures go from 1 to 2.
    auto longest = player.SendRaw("addadcount", adView("a_customRule", std::string(256, 'r')));
    EXPECT_EQ(longest.rawMsg, R"({"adCoin":2,"adCount":2})");
}

TEST_F(Server, FiguresStopAtTheLargestIntTheGameReads) {
    WireClient c = Player("rich", 1);
    // Stored figures past what the wire's int holds: credited further, then as the database has them.
    sqlite3* db = nullptr;
    // A second connection to the file the running server is using, because no message can set such
    // figures.
    ASSERT_EQ(sqlite3_open(dir.file("game.sqlite3").c_str(), &db), SQLITE_OK);
    // The server may hold a lock at this moment; the update waits up to 5 seconds for it instead
    // of failing at once.
    sqlite3_busy_timeout(db, 5000);
    EXPECT_EQ(
        sqlite3_exec(
            db, "UPDATE players SET ad_coin = 2147483647, ad_count = 2147483647 WHERE player_id = 'rich'",
            nullptr, nullptr, nullptr),
        SQLITE_OK);
    // One more view would make 2147483648, one past the largest int, so the answer stays at
    // 2147483647 rather than turning negative.
    EXPECT_EQ(c.AddAd().rawMsg, R"({"adCoin":2147483647,"adCount":2147483647})");
    EXPECT_EQ(
        sqlite3_exec(
            db, "UPDATE players SET ad_coin = 5000000000, ad_count = 5000000000 WHERE player_id = 'rich'",
            nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    // Cut to 32 bits, 5000000000 would read as 705032704. The answer has to be the largest int
    // instead.
    EXPECT_EQ(c.Sync().rawMsg, R"({"adCoin":2147483647,"adCount":2147483647})");
    // Connect sends the figures as well, so the same limit has to hold there.
    EXPECT_EQ(c.Connect("rich").msg["adCoin"], 2147483647);
}

TEST_F(Server, ServesTheStartUpDocuments) {
    // This second server gets its own directory and options, while the fixture's server keeps the
    // defaults that are checked further down.
    TempDir other;
    srv::ServerOptions o;
    o.version = 7;
    o.updateType = 2;
    o.updateUrl = "http://example.invalid/page";
    o.audit = 1;
    o.geoCountry = "Narnia";
    auto s = StartServer(other.file("docs.sqlite3"), o);
    ASSERT_TRUE(s);
    httplib::Client http("127.0.0.1", s->port());

    auto v = http.Get("/version.json");
    ASSERT_TRUE(v) << httplib::to_string(v.error());
    EXPECT_EQ(v->body, R"({"Version":7,"UpdateType":2,"UpdateURL":"http://example.invalid/page","Audit":1})");

    auto geo = http.Get("/json/");
    ASSERT_TRUE(geo) << httplib::to_string(geo.error());
    // The query field gives the address the request came from, which is loopback here.
    EXPECT_EQ(geo->body, R"({"status":"success","country":"Narnia","query":"127.0.0.1"})");

    auto t = http.Get("/tables.json");
    ASSERT_TRUE(t) << httplib::to_string(t.error());
    auto list = json::parse(t->body)["TableList"];
    std::map<std::string, std::string> byName;
    for (const auto& item : list) byName[item["TableName"]] = item["TableValue"];
    // Checked before the lookup below, because operator[] on a map would quietly insert an empty
    // text for a missing name.
    ASSERT_TRUE(byName.count("WithDraw"));
    ASSERT_TRUE(byName.count("zhhans"));  // the string table travels with the tables
    std::ifstream in(AssetTables() + "/WithDraw.json");
    // Stream-buffer iterators keep white space and line ends, so the served table is compared with
    // the shipped file byte for byte.
    std::string shipped((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(byName["WithDraw"], shipped);

    // Without --update-url the table list is this server's own.
    httplib::Client mine("127.0.0.1", server->port());
    auto ownAnswer = mine.Get("/version.json");
    ASSERT_TRUE(ownAnswer) << httplib::to_string(ownAnswer.error());
    auto own = json::parse(ownAnswer->body);
    // The address has to contain the port the server really listens on, since that is where the
    // game fetches its tables.
    EXPECT_EQ(own["UpdateURL"], "http://127.0.0.1:" + std::to_string(server->port()) + "/tables.json");
    auto nothing = mine.Get("/nothing");
    ASSERT_TRUE(nothing) << httplib::to_string(nothing.error());
    EXPECT_EQ(nothing->status, 404);

    // Behind a path prefix the id is the last segment, or the "url" header of the bare form.
    Cryption builtIn(kKey);
    auto prefixed = mine.Post("/api/v1/checkaudit", builtIn.ConductEncryption(R"({"content":"x-inAudit"})"),
                              "text/plain");
    ASSERT_TRUE(prefixed) << httplib::to_string(prefixed.error());
    EXPECT_EQ(json::parse(builtIn.ConductDecrypt(prefixed->body))["status"], "success");
    auto bare = mine.Post("/api/v1/", httplib::Headers{{"url", "syncadcount"}}, "", "text/plain");
    ASSERT_TRUE(bare) << httplib::to_string(bare.error());
    // Two parses are needed: the decrypted answer is a JSON record whose msg field is itself JSON
    // held as text.
    EXPECT_EQ(
        json::parse(json::parse(builtIn.ConductDecrypt(bare->body))["msg"].get<std::string>())["errorCode"],
        srv::kMissingToken);
}

// How long a connection lives: a keep-alive of 0 closes it after its answer, an idle one is
// closed when the server stops, however long keep-alive would have kept it.
TEST(ServerConnections, KeepAliveAndStop) {
    // HTTP/1.1 keeps a connection open unless told otherwise, and this request does not ask for a
    // close, so any close is the server's decision.
    const std::string get = "GET /version.json HTTP/1.1\r\nHost: x\r\n\r\n";
    TempDir dir;
    {
        srv::ServerOptions o;
        o.keepAliveSeconds = 0;
        auto s = StartServer(dir.file("a.sqlite3"), o);
        ASSERT_TRUE(s);
        RawConnection c(s->port());
        ASSERT_TRUE(c.connected());
        ASSERT_TRUE(c.Send(get));
        std::string answer = c.ReadAnswer();
        // rfind with position 0 matches only at the very start, so this is a prefix test.
        EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
        EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
        EXPECT_TRUE(c.ClosedByServer());
    }
    srv::ServerOptions o;
    // An hour is far beyond the 30 seconds allowed for stopping, so Stop cannot pass by simply
    // outlasting the idle time.
    o.keepAliveSeconds = 3600;
    auto s = StartServer(dir.file("b.sqlite3"), o);
    ASSERT_TRUE(s);
    // Two kinds of idle connection: used has had one answer and waits for a next request, fresh
    // has not sent a byte. Stop must close both.
    RawConnection used(s->port()), fresh(s->port());
    ASSERT_TRUE(used.Send(get));
    ASSERT_EQ(used.ReadAnswer().rfind("HTTP/1.1 200", 0), 0u);
    ASSERT_TRUE(fresh.connected());
    // Stop runs on another thread so that this one can limit how long it waits for it.
    auto stopped = std::async(std::launch::async, [&] { s->Stop(); });
    // Bounded so that a Stop that waits out keep-alive fails here instead of hanging the run.
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(used.ClosedByServer());
    EXPECT_TRUE(fresh.ClosedByServer());
}

TEST_F(Server, FiguresSurviveARestart) {
    Player("keeper", 3);
    // The old server must be gone before the file is opened again. With the assignment alone, the
    // new server would start first and both would hold the database for a moment.
    server.reset();
    server = StartServer(dir.file("game.sqlite3"));
    ASSERT_TRUE(server);
    WireClient c = Client();
    auto a = c.Connect("keeper");
    EXPECT_EQ(a.msg["adCoin"], 3);
    // Player bound the account by default, so after the restart it is still no guest: the binding
    // is stored along with the figures.
    EXPECT_EQ(a.msg["guest"], false);
}

// Parses a full set of options first, then runs one short argument list twice with only the
// environment variable changed, so any difference between those two results comes from the key.
TEST(ServerCommandLine, ReadsTheOptionsAndTheKeyFromTheEnvironment) {
    const std::string tables = AssetTables();
    const char* good[] = {"pintu-server",
                          "--port",
                          "0",
                          "--db",
                          "d.sqlite3",
                          "--tables",
                          tables.c_str(),
                          "--doc-version",
                          "3",
                          "--audit",
                          "1",
                          "--geo-country",
                          "Chile",
                          "--update-type",
                          "2",
                          "--keep-alive",
                          "0",
                          "--header-timeout",
                          "0.5",
                          "--max-connections",
                          "100"};
    auto cl = srv::ParseCommandLine(std::size(good), good);
    // When parsing fails, options is empty and text holds the reason, which is printed here.
    ASSERT_TRUE(cl.options) << cl.text;
    const srv::ServerOptions& o = *cl.options;
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.version, 3);
    EXPECT_EQ(o.audit, 1);
    EXPECT_EQ(o.updateType, 2);
    EXPECT_EQ(o.keepAliveSeconds, 0);
    EXPECT_EQ(o.headerTimeoutSeconds, 0.5);
    EXPECT_EQ(o.maxConnections, 100);
    EXPECT_EQ(o.geoCountry, "Chile");
    // Neither the host nor the key was given, so this line and the next check the defaults. The
    // key check relies on PINTU_SERVER_KEY not being set when the test starts.
    EXPECT_EQ(o.host, "127.0.0.1");
    EXPECT_EQ(o.key, kKey);

    // A key the cipher refuses would fail every message; the server does not start with it.
    const char* args[] = {"s", "--port", "1", "--db", "d", "--tables", tables.c_str()};
    ::setenv("PINTU_SERVER_KEY", "too-short-key", 1);
    auto refused = srv::ParseCommandLine(std::size(args), args);
    EXPECT_FALSE(refused.options);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.text.find("PINTU_SERVER_KEY"), std::string::npos);
    // The message names the variable but must not repeat its value, because error output often
    // ends up in logs.
    EXPECT_EQ(refused.text.find("too-short-key"), std::string::npos);
    ::setenv("PINTU_SERVER_KEY", "0123456789abcdef0123456789abcdef", 1);
    auto withKey = srv::ParseCommandLine(std::size(args), args);
    ::unsetenv("PINTU_SERVER_KEY");
    ASSERT_TRUE(withKey.options);
    EXPECT_EQ(withKey.options->key, "0123456789abcdef0123456789abcdef");
}

// The built binary: help and version exit 0 on standard output; every refusal is one line on
// standard error naming the problem, with exit code 2, and nothing starts.
TEST(ServerCommandLine, TheBinaryAnswersHelpVersionAndRefusals) {
    TempDir dir;
    const std::string binary = std::string(PINTU_BINARY_DIR) + "/server/pintu-server";
    // Starts with a space so that it can be appended to other options. Cases about a missing or
    // wrong --db or --tables spell out their options instead.
    const std::string needed = " --db " + dir.file("x.sqlite3") + " --tables " + AssetTables();
    struct Case {
        std::string args;
        int code;
        std::vector<std::string> mentions;  // in the output of the code's stream
    };
    // Each refusal case breaks one thing in an otherwise complete command line, so the words it
    // must mention point at that one problem. Where a bad value was given, most cases expect the
    // value to be quoted too.
    const Case cases[] = {
        {"--help",
         0,
         {"--port", "--db", "--tables", "--host", "--doc-version", "--update-type", "--update-url", "--audit",
          "--geo-country", "--threads", "--workers", "--keep-alive", "--header-timeout", "--body-timeout",
          "--max-connections", "--version", "--help", "PINTU_SERVER_KEY"}},
        {"--version", 0, {std::string("pintu-server ") + srv::kServerVersion}},
        {"--port 1 --bogus 1" + needed, 2, {"--bogus"}},
        {"--port 1" + needed + " stray", 2, {"stray"}},
        {needed + " --port", 2, {"--port"}},
        {"--port 70000" + needed, 2, {"--port", "70000"}},
        {"--port -1" + needed, 2, {"--port"}},
        {"--port 1" + needed + " --threads abc", 2, {"--threads", "abc"}},
        {"--port 1" + needed + " --keep-alive -1", 2, {"--keep-alive"}},
        {"--port 1" + needed + " --header-timeout 0", 2, {"--header-timeout"}},
        {"--port 1" + needed + " --max-connections many", 2, {"--max-connections", "many"}},
        {"--port 1" + needed + " --audit 2", 2, {"--audit"}},
        {"--port 1 --tables " + AssetTables(), 2, {"--db"}},
        {"--port 1 --db d --tables " + dir.file("missing"), 2, {"--tables", "missing"}},
        {"--port 1" + needed + " --key 0123456789abcdef", 2, {"--key"}},  // keys never on the command line
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args);
        std::string out = dir.file("out"), err = dir.file("err");
        // The two streams go to separate files so they can be checked apart, and standard input is
        // empty so the program cannot wait for typing.
        int status = std::system((binary + " " + k.args + " >" + out + " 2>" + err + " </dev/null").c_str());
        // The exit code is only meaningful after a normal exit; a crash by signal has to fail here
        // first.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), k.code);
        auto slurp = [](const std::string& path) {
            std::ifstream in(path);
            return std::string((std::istreambuf_iterator<char>(in)), {});
        };
        std::string text = slurp(k.code == 0 ? out : err), other = slurp(k.code == 0 ? err : out);
        // Help must not write to the error stream, and a refusal must leave standard output empty
        // for scripts that read it.
        EXPECT_EQ(other, "");
        for (const auto& m : k.mentions) EXPECT_NE(text.find(m), std::string::npos) << text;
        if (k.code != 0) {
            // Needed before the next check: for an empty text, find gives npos and size() - 1
            // wraps to the same value, so the comparison would pass.
            ASSERT_FALSE(text.empty());
            EXPECT_EQ(text.find('\n'), text.size() - 1) << text;  // one line
        }
    }
}

TEST(ServerTables, OrderSkipsTiersTheGameCompletesItself) {
    srv::GameTables t({{1, 0, 1, 0.3, 0}, {2, 5, 0, 0, 1}, {3, 10, 5, 1, 0}});
    // A bound player with 10 coins and 10 views who has already claimed tier 1. Tier 3 needs 10
    // coins, so exactly enough is accepted.
    srv::PlayerState st{{10, 10}, true, {1}};
    // Decide returns the reason for refusing, so an empty result means the claim may be paid.
    EXPECT_FALSE(t.Decide(st, 3));                       // tier 2 never reaches the server
    EXPECT_EQ(t.Decide(st, 2), srv::Refusal::NoPayout);  // and is never paid by it
    st.claimed.clear();
    // With the claims cleared, tier 1 is open again. It is a tier the server pays, so unlike tier
    // 2 it blocks tier 3.
    EXPECT_EQ(t.Decide(st, 3), srv::Refusal::EarlierTierOpen);
}

TEST(ServerTables, UnreadableWithdrawTableStopsTheStart) {
    TempDir d;
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // Load reads it. Each call replaces the previous content.
    auto write = [&](const std::string& text) { std::ofstream(d.file("WithDraw.json")) << text; };
    // In turn: text where a number belongs, an object instead of a list, a list that is cut off,
    // and the same id twice.
    for (const char* text :
         {"[{\"id\": 1, \"needCoin\": \"ten\"}]", "{\"id\": 1}", "[1, 2", "[{\"id\":1},{\"id\":1}]"}) {
        write(text);
        try {
            srv::GameTables::Load(d.file(""));
            // Reached only when Load accepts the bad table; the failure then shows which text got
            // through.
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("WithDraw.json"), std::string::npos) << e.what();
        }
    }
    // A missing file must stop the start just as a damaged one does, rather than count as an empty
    // table.
    std::filesystem::remove(d.file("WithDraw.json"));
    EXPECT_THROW(srv::GameTables::Load(d.file("")), std::runtime_error);
}

}  // namespace
}  // namespace servertest

namespace servertest {
namespace {

// Operations from many threads share transactions; one that the database refuses must fail
// alone, and every other caller's change must stay.
TEST(ServerStorage, AFailingOperationFailsOnlyItsCaller) {
    TempDir d;
    srv::SqliteStorage store(d.file("s.sqlite3"));
    // The player has to exist before the threads start, as they all credit and withdraw on this
    // one account.
    store.OpenPlayer("p", "g");
    ASSERT_TRUE(store.BindWeChat("p", "open", "user"));
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    // Even threads credit and odd ones withdraw: 4 x 25 = 100 credits mixed with 4 x 25 = 100
    // withdrawals that must fail.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                if (t % 2 == 0) {
                    store.CreditAdView("p", 1, "{}", {});
                    continue;
                }
                // Passes the rules but would take the coins below zero: the database refuses.
                try {
                    // The tier ids never repeat: thread 1 uses 200 to 224, thread 3 uses 400 to
                    // 424. No attempt can therefore be taken for a replay. The price of 1000000 is
                    // far above the 100 coins that can be earned, and the rule callback lets
                    // everything through, so the database itself has to object.
                    store.Withdraw("p", {100 + t * 100 + i, 1000000, 1},
                                   [](const srv::PlayerState&) { return std::optional<srv::Refusal>(); });
                } catch (const srv::StorageError&) {
                    ++refused;
                }
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(refused, 100);
    srv::Figures f = store.GetFigures("p");
    // All 100 credits are still there, although many may have shared a transaction with a
    // withdrawal that failed.
    EXPECT_EQ(f.adCoin, 100);
    EXPECT_EQ(f.adCount, 100);
    // A failed withdrawal must not leave its claim behind either, or that tier would count as paid
    // without any coins taken.
    EXPECT_TRUE(store.OpenPlayer("p", "g").claimed.empty());
}

}  // namespace
}  // namespace servertest
