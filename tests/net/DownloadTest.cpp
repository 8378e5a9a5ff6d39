// The plain download and form post routines of start-up.
#include <gtest/gtest.h>

#include "net/NetFixture.h"
#include "net/RawServer.h"

namespace nettest {
namespace {

// Routines run on a bare Behaviour under the root node, and their outcome is gathered in a Result
// that the callbacks capture by reference. The Result must therefore outlive the routine.
class Download : public NetFixture {
  protected:
    // Counters instead of flags, so an action that is called twice shows up.
    struct Result {
        int success = 0, error = 0;
        std::string text;
        bool done() const { return success + error > 0; }
    };
    eng::Behaviour* Host() {
        return eng::App::Get().Root()->CreateChild("host")->AddComponent<eng::Behaviour>();
    }
};

TEST_F(Download, JudgesTheAnswerByStatusAndBody) {
    struct Case {
        std::string answer;
        int success, error;
    } cases[] = {
        {RawServer::Http(200, "{\"Version\":3}"), 1, 0},
        {RawServer::Http(204, ""), 0, 1},
        {RawServer::Http(304, ""), 0, 1},
        {RawServer::Http(404, "missing"), 0, 1},
        {RawServer::Http(500, "x"), 0, 1},
        {RawServer::Http(200, ""), 0, 0},  // neither action
    };
    for (auto& k : cases) {
        RawServer server([&](const std::string&) { return k.answer; });
        Result r;
        eng::Behaviour* host = Host();
        host->StartRoutine(NetWork::Request(
            server.base() + "version.json",
            [&](const std::string& t) {
                ++r.success;
                r.text = t;
            },
            [&] { ++r.error; }));
        // Waits for the routine to end and not for done(), because the 200 answer with an empty
        // body calls neither action and done() would stay false.
        Pump([&] { return host->RunningRoutines() == 0; });
        EXPECT_EQ(r.success, k.success) << k.answer;
        EXPECT_EQ(r.error, k.error) << k.answer;
        if (k.success) {
            EXPECT_EQ(r.text, "{\"Version\":3}");
        }
        RawRequest req = RawRequest::Parse(server.requests().at(0));
        EXPECT_EQ(req.line, "GET /version.json HTTP/1.1");
        // Clears the node tree between cases, so each one starts without the previous host.
        eng::App::Reset();
    }
}

TEST_F(Download, RefusedConnectionAndThrowingSuccessActionCallTheErrorAction) {
    int port;
    {
        // The server lives only in this block. Its port was just in use and has no listener
        // afterwards, so connecting to it is refused.
        RawServer gone([](const std::string&) { return std::string(); });
        port = gone.port();
    }
    Result r;
    eng::Behaviour* host = Host();
    host->StartRoutine(
        NetWork::Request("http://127.0.0.1:" + std::to_string(port) + "/json/", nullptr, [&] { ++r.error; }));
    ASSERT_TRUE(Pump([&] { return r.done(); }));
    EXPECT_EQ(r.error, 1);

    RawServer server([](const std::string&) { return RawServer::Http(200, "not json"); });
    Result t;
    // An exception from the success action is caught by the routine and turned into one call of
    // the error action, so callers can parse inside the success action without their own handler.
    host->StartRoutine(NetWork::Request(
        server.base(), [](const std::string&) { throw std::runtime_error("parse failed"); },
        [&] { ++t.error; }));
    ASSERT_TRUE(Pump([&] { return t.done(); }));
    EXPECT_EQ(t.error, 1);
}

TEST_F(Download, FormPostWritesTheEntriesInKeyOrder) {
    RawServer server([](const std::string&) { return RawServer::Http(200, "ok"); });
    Result r;
    eng::Behaviour* host = Host();
    host->StartRoutine(NetWork::Post(
        server.base() + "form", [&](const std::string& t) { r.text = t, ++r.success; }, [&] { ++r.error; },
        {{"b", "2"}, {"a", "x y"}, {"c", ""}}));
    ASSERT_TRUE(Pump([&] { return r.done(); }));
    EXPECT_EQ(r.text, "ok");
    RawRequest req = RawRequest::Parse(server.requests().at(0));
    EXPECT_EQ(req.line, "POST /form HTTP/1.1");
    EXPECT_EQ(req.headers[req.indexOf("Content-Type")],
              "Content-Type: application/x-www-form-urlencoded; charset=UTF-8");
    // The entries are given as b, a, c and must arrive sorted. The empty value of c still keeps
    // its name and equals sign.
    EXPECT_EQ(req.body, "a=x y&b=2&c=");
}

TEST_F(Download, DroppedRoutineStopsItsTransfer) {
    // Returning nullopt sends no answer, which keeps the transfer open until the test drops it.
    RawServer silent([](const std::string&) { return std::nullopt; });
    eng::Behaviour* host = Host();
    int calls = 0;
    host->StartRoutine(NetWork::Request(
        silent.base(), [&](const std::string&) { ++calls; }, [&] { ++calls; }));
    // The request must have reached the server first; otherwise the test could stop a routine
    // whose transfer had not begun.
    ASSERT_TRUE(Pump([&] { return silent.count() == 1; }));
    host->StopAllRoutines();
    // One more poll gives a leftover completion the chance to show itself. After it no transfer
    // may be active and neither action may have run.
    eng::Http::Poll();
    EXPECT_EQ(eng::Http::ActiveCount(), 0u);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace nettest
