/*
 * Runs the polled HTTP client against real loopback sockets. One library server, shared by the
 * suite and running on its own thread, answers the plain requests; hand-written sockets serve the
 * tests that need silence, a refusal, the raw request bytes or a long backlog. A transfer moves
 * forward only while the test's own thread pumps the client, so a test sends, pumps until done()
 * holds and then reads the result. Shutdown after each test keeps leftover transfers out of the
 * next one's ActiveCount.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "engine/App.h"
#include "engine/Http.h"

using namespace eng;

namespace {

// A loopback socket bound to a free port; listening (connections complete but nobody ever
// answers) or not (connections are refused).
class RawSocket {
  public:
    explicit RawSocket(bool listening) {
        _fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        // sin_port was left at zero, which lets the kernel choose the port, so the choice has to
        // be read back before url() can name it.
        getsockname(_fd, reinterpret_cast<sockaddr*>(&a), &len);
        _port = ntohs(a.sin_port);
        // The backlog has to hold the burst test's 100 connections, because they are accepted one
        // at a time.
        if (listening) listen(_fd, 256);
    }
    ~RawSocket() { close(_fd); }
    int fd() const { return _fd; }
    std::string url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }

  private:
    int _fd = -1;
    int _port = 0;
};

// Answers GET /echo?i=N with "i=N" on one thread, one connection after another. The suite's
// library server queues only a handful of connections (its listen backlog is built in), so a
// burst of 100 at once needs a listener of our own.
class BurstEchoServer {
  public:
    explicit BurstEchoServer(int expected) : _thread([this, expected] { Run(expected); }) {}
    ~BurstEchoServer() {
        // The flag ends the loop even when fewer than the expected connections came; the join must
        // finish before the socket and the flag are destroyed.
        _stop = true;
        _thread.join();
    }
    std::string url(int i) const { return _socket.url("/echo?i=" + std::to_string(i)); }

  private:
    void Run(int expected) {
        // Only answered connections count: a poll that times out or a failed accept goes round
        // again and looks at _stop.
        for (int served = 0; served < expected && !_stop;) {
            pollfd p{_socket.fd(), POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            int c = accept(_socket.fd(), nullptr, nullptr);
            if (c < 0) continue;
            // There is a single thread, so a client that connects and sends nothing may hold up
            // the others for at most five seconds per read.
            timeval wait{5, 0};
            setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            std::string request;
            char buf[1024];
            // The request may arrive in pieces. A GET ends at the blank line, so nothing needs
            // reading after it.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            // For "GET /echo?i=42 HTTP/1.1" the text between "?i=" and the next space is "42",
            // which gives the body "i=42".
            size_t from = request.find("?i="), to = request.find(' ', from);
            std::string body =
                from == std::string::npos ? "" : "i=" + request.substr(from + 3, to - from - 3);
            std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\nConnection: close\r\n\r\n" + body;
            (void)!write(c, reply.data(), reply.size());
            close(c);
            ++served;
        }
    }
    // Order matters: members are built from top to bottom, and the thread uses the socket and the
    // flag as soon as it starts, so it comes last.
    RawSocket _socket{true};
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

class HttpTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        _server = new httplib::Server();
        // One request per connection, so no idle kept-alive connection occupies a server thread.
        _server->set_keep_alive_max_count(1);
        _server->Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            // A 204 answer carries no body, and StatusCodes expects an empty one.
            if (res.status != 204) res.set_content("status " + std::string(req.matches[1]), "text/plain");
        });
        _server->Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "application/octet-stream");
        });
        // Binding before the thread starts makes _port known to the tests; the wait below lets no
        // request or stop() come before the server is running.
        _port = _server->bind_to_any_port("127.0.0.1");
        _thread = new std::thread([] { _server->listen_after_bind(); });
        while (!_server->is_running()) std::this_thread::yield();
    }
    static void TearDownTestSuite() {
        // stop() makes listen_after_bind return, which lets the join finish; the server may be
        // deleted only after that.
        _server->stop();
        _thread->join();
        delete _thread;
        delete _server;
    }
    // Runs after a failed ASSERT too, when transfers may still be under way.
    void TearDown() override { Http::Shutdown(); }

    static std::string url(const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }
    static std::shared_ptr<HttpTransfer> Get(const std::string& u, double timeout = 10) {
        HttpRequest r;
        r.url = u;
        r.timeoutSeconds = timeout;
        return Http::Send(r);
    }
    // Polls (as the frame loop does) until pred holds; the cap only guards against a hang.
    static bool PumpUntil(const std::function<bool()>& pred) {
        // The condition is checked between Poll and Wait, so a transfer finished by this Poll is
        // noticed without another wait.
        for (int i = 0; i < 3000; ++i) {
            Http::Poll();
            if (pred()) return true;
            Http::Wait(10);
        }
        return false;
    }
    static bool Finish(const std::shared_ptr<HttpTransfer>& t) {
        return PumpUntil([&] { return t->done(); });
    }

    static inline httplib::Server* _server = nullptr;
    static inline std::thread* _thread = nullptr;
    static inline int _port = 0;
};

}  // namespace

TEST_F(HttpTest, StatusCodes) {
    for (int code : {200, 201, 204, 301, 404, 500, 503}) {
        SCOPED_TRACE(code);
        auto t = Get(url("/status/" + std::to_string(code)));
        ASSERT_TRUE(Finish(t));
        EXPECT_EQ(t->status(), code);
        EXPECT_FALSE(t->networkError());
        // An answer of 400 or above is an HTTP error but not a network error, since the server did
        // reply.
        EXPECT_EQ(t->httpError(), code >= 400);
        EXPECT_EQ(t->body(), code == 204 ? "" : "status " + std::to_string(code));
    }
}

TEST_F(HttpTest, PostSendsTheRawBodyAndAdvancesOnlyWhenPolled) {
    HttpRequest r;
    r.method = "POST";
    r.url = url("/echo");
    // The explicit length of 6 keeps the zero byte and what follows; without it the string would
    // end after "a".
    r.body = std::string("a\0b\xff{}", 6);
    r.headers = {{"Content-Type", "application/octet-stream"}};
    auto t = Http::Send(r);
    EXPECT_FALSE(t->done());
    EXPECT_EQ(Http::ActiveCount(), 1u);
    // Completions arrive through the frame loop.
    App::Reset();
    // Http::Poll is not called here: the transfer can finish only if App's Step does the polling.
    for (int i = 0; i < 3000 && !t->done(); ++i) {
        App::Get().Step(1.f / 60);
        Http::Wait(10);
    }
    ASSERT_TRUE(t->done());
    EXPECT_EQ(t->status(), 200);
    EXPECT_EQ(t->body(), r.body);
    EXPECT_EQ(Http::ActiveCount(), 0u);
    App::Reset();
}

TEST_F(HttpTest, HeadersGoOutInOrder) {
    RawSocket listener(true);
    std::string seen;
    std::thread peer([&] {
        int c = accept(listener.fd(), nullptr, nullptr);
        char buf[4096];
        // Reads on until the blank line and the four bytes of "body" are both in, since headers
        // and body may come in separate packets.
        while (seen.find("\r\n\r\n") == std::string::npos ||
               seen.substr(seen.find("\r\n\r\n") + 4).size() < 4) {
            ssize_t n = read(c, buf, sizeof buf);
            if (n <= 0) break;
            seen.append(buf, static_cast<size_t>(n));
        }
        const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        (void)!write(c, reply, sizeof reply - 1);
        close(c);
    });
    HttpRequest r;
    r.method = "POST";
    r.url = listener.url("/api");
    r.headers = {{"Zeta", "1"}, {"Alpha", "2"}, {"Content-Type", "text/plain"}, {"Empty", ""}};
    r.body = "body";
    auto t = Http::Send(r);
    ASSERT_TRUE(Finish(t));
    // The peer thread fills seen without a lock, so it may be read only after this join.
    peer.join();
    EXPECT_EQ(t->body(), "ok");
    // The leading line break ties each match to the start of a header line. For Empty the match
    // stops at the colon, leaving open what follows it.
    size_t z = seen.find("\r\nZeta: 1\r\n"), a = seen.find("\r\nAlpha: 2\r\n"),
           c = seen.find("\r\nContent-Type: text/plain\r\n"), e = seen.find("\r\nEmpty:");
    ASSERT_NE(z, std::string::npos) << seen;
    ASSERT_NE(a, std::string::npos) << seen;
    ASSERT_NE(c, std::string::npos) << seen;
    ASSERT_NE(e, std::string::npos) << seen;
    EXPECT_LT(z, a);
    EXPECT_LT(a, c);
    EXPECT_LT(c, e);
    // An Expect header would hold the body back until the server agrees, and this peer never sends
    // such an answer.
    EXPECT_EQ(seen.find("Expect:"), std::string::npos);
    EXPECT_EQ(seen.substr(seen.size() - 4), "body");
}

TEST_F(HttpTest, AServerThatNeverAnswersTimesOut) {
    // The kernel completes the connection though nobody accepts it, so the 0.3 second limit runs
    // out while waiting for the answer.
    RawSocket silent(true);
    auto t = Get(silent.url(), 0.3);
    ASSERT_TRUE(Finish(t));
    EXPECT_TRUE(t->networkError());
    EXPECT_TRUE(t->timedOut());
    EXPECT_FALSE(t->httpError());
    EXPECT_EQ(t->status(), 0);
    EXPECT_FALSE(t->errorText().empty());
}

TEST_F(HttpTest, RefusedConnectionAndBadAddressAreNetworkErrors) {
    // Keeping the port bound stops another process from taking it and answering.
    RawSocket closed(false);
    for (std::string u : {closed.url(), std::string("not a url"), std::string("http://")}) {
        SCOPED_TRACE(u);
        auto t = Get(u);
        ASSERT_TRUE(Finish(t));
        EXPECT_TRUE(t->networkError());
        EXPECT_FALSE(t->timedOut());
        EXPECT_EQ(t->status(), 0);
        EXPECT_FALSE(t->errorText().empty());
    }
}

TEST_F(HttpTest, HundredTransfersAtOnce) {
    BurstEchoServer server(100);
    std::vector<std::shared_ptr<HttpTransfer>> all;
    for (int i = 0; i < 100; ++i) all.push_back(Get(server.url(i)));
    // Nothing has been polled yet, so all 100 still count as active.
    EXPECT_EQ(Http::ActiveCount(), 100u);
    ASSERT_TRUE(
        PumpUntil([&] { return std::all_of(all.begin(), all.end(), [](auto& t) { return t->done(); }); }));
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(all[i]->status(), 200) << i << " " << all[i]->errorText();
        // Each body names its own request, so answers handed to the wrong transfer would show.
        EXPECT_EQ(all[i]->body(), "i=" + std::to_string(i));
    }
    EXPECT_EQ(Http::ActiveCount(), 0u);
}

TEST_F(HttpTest, AbortStopsATransfer) {
    RawSocket silent(true);
    auto t = Get(silent.url(), 30);
    auto other = Get(url("/status/200"));
    // A few polls get the silent transfer under way, so that Abort meets a running one.
    for (int i = 0; i < 5; ++i) Http::Poll();
    t->Abort();
    // Abort finishes the transfer at once, with no further Poll.
    EXPECT_TRUE(t->done());
    EXPECT_TRUE(t->networkError());
    EXPECT_EQ(t->errorText(), "aborted");
    ASSERT_TRUE(Finish(other));
    EXPECT_EQ(other->status(), 200);
    other->Abort();  // a finished transfer keeps its answer
    EXPECT_FALSE(other->networkError());
    EXPECT_EQ(Http::ActiveCount(), 0u);
    // Dropping the last handle of a running transfer is safe too.
    Get(silent.url(), 30);
    // The handle returned above is already gone, so this poll runs a transfer that no caller
    // holds.
    Http::Poll();
    Http::Shutdown();
    EXPECT_EQ(Http::ActiveCount(), 0u);
}
