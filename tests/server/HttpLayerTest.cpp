// The server's HTTP layer over real loopback sockets: time-outs, the body limit, the cap on
// connections, the drain, and the operations pages. Time-outs are set small; the waits below
// are the server's own time-outs running out, each bounded so a fault fails instead of hanging.
#include <sqlite3.h>

#include <future>
#include <regex>
#include <thread>

#include "PgFixture.h"
#include "ServerFixture.h"
#include "lib/Storage.h"

namespace servertest {
namespace {

const std::string kGet = "GET /version.json HTTP/1.1\r\nHost: x\r\n\r\n";

// Extra must be whole header lines, each with its own CRLF, because the blank line that ends the
// headers follows it directly.
std::string Post(const std::string& id, const std::string& body, const std::string& extra = "") {
    return "POST /" + id + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           extra + "\r\n" + body;
}

bool IsOk(const std::string& answer) {
    return answer.rfind("HTTP/1.1 200", 0) == 0;
}

// Waits (yielding, bounded) until the server counts n open connections.
bool OpenConnectionsReach(const srv::GameServer& s, int n) {
    // The steady clock keeps the 30 second bound right even if the system time is changed during
    // the wait.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (s.http().openConnections() != n)
        if (std::chrono::steady_clock::now() > until)
            return false;
        else
            std::this_thread::yield();
    return true;
}

// The value of one sample line of the metrics text, or -1.
double Sample(const std::string& metrics, const std::string& name) {
    // The space after the name keeps a longer name with the same beginning from matching, and the
    // check for a line start passes over "# HELP" and "# TYPE" lines, where the name follows a
    // space. A labelled sample is found by giving the labels as part of the name. Counters don't
    // go below 0, so -1 can't be taken for a real count.
    for (size_t at = metrics.find(name + " "); at != std::string::npos; at = metrics.find(name + " ", at + 1))
        if (at == 0 || metrics[at - 1] == '\n') return std::stod(metrics.substr(at + name.size() + 1));
    return -1;
}

// Opens a connection of its own for each call, so under a cap on connections a place must be free
// first.
std::string Metrics(int port) {
    RawConnection c(port);
    c.Send("GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n");
    std::string a = c.ReadAnswer();
    return a.substr(a.find("\r\n\r\n") + 4);
}

TEST(ServerHttp, EveryStageOfARequestHasItsTimeOut) {
    TempDir dir;
    srv::ServerOptions o;
    o.headerTimeoutSeconds = 0.3;
    o.bodyTimeoutSeconds = 0.3;
    o.keepAliveSeconds = 0.3;
    auto s = StartServer(dir.file("t.sqlite3"), o);
    ASSERT_TRUE(s);
    // Each connection stalls in a different stage: before the first byte, inside a header line,
    // after 3 of 10 body bytes, and after a complete answer.
    RawConnection silent(s->port()), slowHeaders(s->port()), slowBody(s->port()), idle(s->port());
    ASSERT_TRUE(slowHeaders.Send("GET /version.json HTTP/1.1\r\nHo"));
    ASSERT_TRUE(slowBody.Send("POST /connect HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc"));
    ASSERT_TRUE(idle.Send(kGet));
    ASSERT_TRUE(IsOk(idle.ReadAnswer()));  // kept alive, then idle
    for (RawConnection* c : {&silent, &slowHeaders, &slowBody, &idle}) EXPECT_TRUE(c->ClosedByServer());
    // Read only after all four have been seen closed, so each time-out has run out by now.
    EXPECT_EQ(Sample(Metrics(s->port()), "pintu_connection_timeouts_total"), 4);

    // A request that comes in pieces within its time-outs is answered.
    RawConnection pieces(s->port());
    ASSERT_TRUE(pieces.Send("GET /version.json HTTP/1.1\r\n"));
    ASSERT_TRUE(pieces.Send("Host: x\r\n\r\n"));
    EXPECT_TRUE(IsOk(pieces.ReadAnswer()));
}

TEST(ServerHttp, BodiesPastTheLimitAreRefusedBeforeTheyAreRead) {
    TempDir dir;
    srv::ServerOptions o;
    o.bodyTimeoutSeconds = 3600;  // a server that waited for the body would never answer
    auto s = StartServer(dir.file("t.sqlite3"), o);
    ASSERT_TRUE(s);
    struct Case {
        const char* name;
        std::string request;
        int status;
    };
    // 64 * 1024 is 65536 bytes, so the declared length 65537 is one too many. The chunked case
    // says the same in hex: 10001 is 65537, sent as the limit plus one "A". No closing chunk
    // follows, so the answer has to come without the end of the body.
    const std::string limit(64 * 1024, 'A');
    const Case cases[] = {
        {"declared length past the limit, nothing sent",
         "POST /connect HTTP/1.1\r\nHost: x\r\nContent-Length: 65537\r\n\r\n", 413},
        {"with Expect: 100-continue",
         "POST /connect HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\nExpect: 100-continue\r\n\r\n", 413},
        {"chunked past the limit",
         "POST /connect HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n10001\r\n" + limit + "A",
         413},
        {"exactly the limit is read (and does not decrypt)", Post("connect", limit), 200},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RawConnection c(s->port());
        ASSERT_TRUE(c.Send(k.request));
        std::string answer = c.ReadAnswer();
        EXPECT_EQ(answer.rfind("HTTP/1.1 " + std::to_string(k.status), 0), 0u) << answer.substr(0, 80);
    }
}

// A body whose chunked framing is broken is a malformed request like any other: answered 400,
// logged and counted, never left without an answer.
TEST(ServerHttp, AMalformedChunkedBodyIsAnswered400) {
    TempDir dir;
    std::vector<std::string> log;
    auto s = StartServer(dir.file("t.sqlite3"), {}, &log);
    ASSERT_TRUE(s);
    const std::string head = "POST /connect HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    // The first has a chunk size that is not hex, the second breaks only after a good chunk of 5
    // bytes, and the third has a control character in the chunk extension.
    const char* bodies[] = {"zz\r\n", "5\r\nhello\r\nzz\r\n", "5;\x01\r\nhello\r\n0\r\n\r\n"};
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        RawConnection c(s->port());
        ASSERT_TRUE(c.Send(head + body));
        std::string answer = c.ReadAnswer();
        EXPECT_EQ(answer.rfind("HTTP/1.1 400", 0), 0u) << answer.substr(0, 80);
        EXPECT_TRUE(c.ClosedByServer());
    }
    std::string metrics = Metrics(s->port());
    // The bad requests are counted under the message their path names, although no body was ever
    // complete.
    EXPECT_EQ(Sample(metrics, R"(pintu_requests_total{message="connect",result="400"})"), 3) << metrics;
    // The server is destroyed before the log is read, so it can no longer append lines while the
    // loop below goes through them.
    s.reset();
    size_t logged = 0;
    for (const auto& line : log)
        logged += line.rfind("access ", 0) == 0 && line.find(" connect 400 ") != std::string::npos;
    EXPECT_EQ(logged, 3u);
}

TEST(ServerHttp, ConnectionsPastTheCapAreClosedAtOnce) {
    TempDir dir;
    srv::ServerOptions o;
    o.maxConnections = 2;
    auto s = StartServer(dir.file("t.sqlite3"), o);
    ASSERT_TRUE(s);
    // Held by pointer so that it can be closed in the middle of the test, which frees one place
    // under the cap.
    auto first = std::make_unique<RawConnection>(s->port());
    RawConnection second(s->port());
    // A client's connect can succeed before the server has accepted the connection. Without this
    // wait the third could arrive while fewer than two are counted.
    ASSERT_TRUE(OpenConnectionsReach(*s, 2));
    RawConnection third(s->port());
    ASSERT_TRUE(third.connected());  // accepted by the system, then closed by the server
    EXPECT_TRUE(third.ClosedByServer());
    ASSERT_TRUE(second.Send(kGet));  // the open ones are served
    EXPECT_TRUE(IsOk(second.ReadAnswer()));
    first.reset();
    // The place must be free before Metrics connects. Otherwise that connection would itself be
    // refused, and the count of 1 below would not hold.
    ASSERT_TRUE(OpenConnectionsReach(*s, 1));
    std::string metrics = Metrics(s->port());
    EXPECT_EQ(Sample(metrics, "pintu_connections_refused_total"), 1) << metrics;
}

// What SIGTERM does: no new connections, idle ones closed at once, the request in flight
// finished and answered (with its connection closed after it).
TEST(ServerHttp, StopDrainsTheRequestsInFlight) {
    TempDir dir;
    srv::ServerOptions o;
    // With an hour of keep-alive, the idle connection can't close by time-out during the test, so
    // its closing shows the effect of Stop.
    o.keepAliveSeconds = 3600;
    o.bodyTimeoutSeconds = 20;
    auto s = StartServer(dir.file("t.sqlite3"), o);
    ASSERT_TRUE(s);
    Cryption key(kKey);
    std::string body = key.ConductEncryption(R"({"playerId":"drain","gameId":"g"})");
    RawConnection idle(s->port()), busy(s->port());
    ASSERT_TRUE(idle.Send(kGet));
    ASSERT_TRUE(IsOk(idle.ReadAnswer()));
    std::string request = Post("connect", body);
    ASSERT_TRUE(busy.Send(request.substr(0, request.size() - 5)));  // all but the body's end
    // Both connections must be counted before the stop begins, or the busy one might not yet be
    // among those to drain.
    ASSERT_TRUE(OpenConnectionsReach(*s, 2));
    // Stop waits for the request in flight, whose last 5 bytes this thread still has to send, so
    // it runs on another thread.
    auto stopped = std::async(std::launch::async, [&] { s->Stop(); });
    // Seeing the idle connection closed proves that the stop is under way before the rest of the
    // body goes out.
    EXPECT_TRUE(idle.ClosedByServer());
    ASSERT_TRUE(busy.Send(request.substr(request.size() - 5)));
    std::string answer = busy.ReadAnswer();
    EXPECT_TRUE(IsOk(answer)) << answer;
    EXPECT_NE(answer.find("Connection: close"), std::string::npos);
    ASSERT_NE(answer.find("\r\n\r\n"), std::string::npos);
    std::string envelope = key.ConductDecrypt(answer.substr(answer.find("\r\n\r\n") + 4));
    EXPECT_EQ(envelope.rfind(R"({"status":"success")", 0), 0u) << envelope;
    EXPECT_TRUE(busy.ClosedByServer());
    busy.Close();
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(RawConnection(s->port()).connected());
}

TEST(ServerHttp, HealthAndMetricsFollowTheStoreAndTheMessages) {
    TempDir dir;
    std::vector<std::string> log;
    auto s = StartServer(dir.file("t.sqlite3"), {}, &log);
    ASSERT_TRUE(s);
    httplib::Client http("127.0.0.1", s->port());
    auto health = http.Get("/healthz");
    ASSERT_TRUE(health) << httplib::to_string(health.error());
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, "ok\n");

    WireClient c(s->port());
    ASSERT_EQ(c.Connect("metered").status, "success");
    c.AddAd();
    c.AddAd();
    c.AddAd(2);  // refused: 4005
    // A message name the server does not know is counted under the one label "unknown", not under
    // the name the client sent.
    c.SendRaw("teleport", "x");

    auto m = http.Get("/metrics");
    ASSERT_TRUE(m) << httplib::to_string(m.error());
    EXPECT_EQ(m->get_header_value("Content-Type").rfind("text/plain; version=0.0.4", 0), 0u);
    const std::string& text = m->body;
    EXPECT_EQ(Sample(text, R"(pintu_requests_total{message="connect",result="success"})"), 1) << text;
    EXPECT_EQ(Sample(text, R"(pintu_requests_total{message="addadcount",result="success"})"), 2);
    EXPECT_EQ(Sample(text, R"(pintu_requests_total{message="addadcount",result="4005"})"), 1);
    EXPECT_EQ(Sample(text, R"(pintu_requests_total{message="unknown",result="4004"})"), 1);
    EXPECT_EQ(Sample(text, R"(pintu_requests_total{message="healthz",result="200"})"), 1);
    // Six requests came before this one: healthz, connect, three addadcount and teleport. The
    // metrics request is not yet in its own answer. Buckets are cumulative, so the +Inf bucket
    // equals the count.
    EXPECT_EQ(Sample(text, R"(pintu_request_duration_seconds_bucket{le="+Inf"})"), 6);
    EXPECT_EQ(Sample(text, "pintu_request_duration_seconds_count"), 6);
    // At least one, as the connection carrying this answer is open; the other client may hold one
    // too.
    EXPECT_GE(Sample(text, "pintu_open_connections"), 1);
    EXPECT_EQ(Sample(text, "pintu_store_errors_total"), 0);
    // Every sample line is the text format's: a name, labels or none, a number.
    std::regex sample(R"(^[a-z_]+(\{[a-z]+="[^"]*"(,[a-z]+="[^"]*")*\})? [0-9.e+-]+$)");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line[0] != '#') {
            EXPECT_TRUE(std::regex_match(line, sample)) << line;
        }

    // A failing store operation is counted.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("t.sqlite3").c_str(), &db), SQLITE_OK);
    // The server has the same file open, so the drop waits up to 5 seconds for a lock instead of
    // failing at once.
    sqlite3_busy_timeout(db, 5000);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE players", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // The missing table makes the store fail, and the client still gets an answer with an error
    // code. The default 0 makes the check fail if the field is absent.
    EXPECT_EQ(c.Sync().msg.value("errorCode", 0), srv::kStorageFailure);
    auto after = http.Get("/metrics");
    ASSERT_TRUE(after);
    EXPECT_EQ(Sample(after->body, "pintu_store_errors_total"), 1);

    // One access line per request.
    size_t access = 0;
    for (const auto& line : log) access += line.rfind("access ", 0) == 0;
    // The six requests above, the first metrics request, the Sync and the second metrics request
    // make nine.
    EXPECT_EQ(access, 9u);
}

TEST(ServerHttp, HealthFailsWhenTheDatabaseGoesAway) {
    PgCluster& pg = PgCluster::Get();
    std::string uri = pg.NewDatabase();
    std::string name = uri.substr(uri.find("@/") + 2, uri.find('?') - uri.find("@/") - 2);
    srv::ServerOptions o;
    // Port 0 lets the system choose a free port, which s.port() gives once Start has succeeded.
    o.port = 0;
    o.db = uri;
    o.tables = AssetTables();
    srv::GameServer s(o, srv::GameTables::Load(o.tables), srv::OpenStorage(uri), [](const std::string&) {});
    ASSERT_GT(s.Start(), 0);
    httplib::Client http("127.0.0.1", s.port());
    auto well = http.Get("/healthz");
    ASSERT_TRUE(well) << httplib::to_string(well.error());
    EXPECT_EQ(well->status, 200);
    // PostgreSQL won't drop a database that has sessions, so FORCE ends the server's own. The
    // command runs from the "postgres" database because a session can't drop the one it is
    // connected to.
    PgCluster::Exec(pg.Uri("postgres"), "DROP DATABASE " + name + " WITH (FORCE)");
    auto sick = http.Get("/healthz");
    ASSERT_TRUE(sick) << httplib::to_string(sick.error());
    EXPECT_EQ(sick->status, 503);
    auto m = http.Get("/metrics");
    ASSERT_TRUE(m);
    // Only a lower bound, so the test does not depend on how many store operations fail for one
    // health request.
    EXPECT_GE(Sample(m->body, "pintu_store_errors_total"), 1);
}

}  // namespace
}  // namespace servertest
