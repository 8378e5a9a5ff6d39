// The transport against a loopback endpoint that records the raw requests: the wire form, every
// way an answer can fail, the frame-counted time-out, handlers that send, cancel and audit mode.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "net/CheckAuditReq.h"
#include "net/Cryption.h"
#include "net/NetFixture.h"
#include "net/NoCryption.h"
#include "net/RawServer.h"

namespace nettest {
namespace {

// Each test starts a RawServer whose lambda turns a raw request into a raw HTTP answer, points a
// NetWork at its base address through MakeNet, and drives frames until a handler has run or the
// request count has dropped. Answers are JSON envelopes encrypted with the cipher the client
// should hold at that moment: none, the built-in key or the session key. The checks then compare
// handler counts, the recorded requests and what ConsumeError gives back. Handlers capture the
// test's locals by reference, so the frames that run them must be stepped while those locals are
// in scope.
const std::string kKey = "d5c39fa26e7b4c18";
// The session key that connect answers hand out; it has 16 characters, like kKey.
const std::string kSignKey = "Zq8Lm3Xc7Vb1Nw5R";

// msg is usually JSON itself and travels as a string inside the outer JSON, so the client parses
// twice: first the envelope, then the message.
std::string Envelope(ICryption& c, const std::string& status, const std::string& msg) {
    return c.ConductEncryption(eng::ToJson(Request::Response{status, msg}));
}
std::string Ok(ICryption& c, const std::string& msg) {
    return RawServer::Http(200, Envelope(c, "success", msg));
}

// Counts rather than flags, so a test can tell a handler that ran once from one that ran twice.
struct Outcome {
    int success = 0;
    int error = 0;
    std::string msg;
};

class Transport : public NetFixture {
  protected:
    // Sends one message and pumps until one of its handlers ran.
    Outcome SendAndWait(NetWork* net, const std::string& id, const std::string& json) {
        Outcome o;
        net->Send(
            id, json,
            [&](const std::string& m) {
                ++o.success;
                o.msg = m;
            },
            [&] { ++o.error; });
        // Pump's result is not checked here: if no handler ran, both counts are still 0 and the
        // caller's own expectations have to catch it.
        Pump([&] { return o.success + o.error > 0; });
        return o;
    }
};

// A message with a body puts its id in the path; one with an empty body posts to the bare root and
// names its id in a url header instead.
TEST_F(Transport, PayloadAndBareFormsOnTheWire) {
    NoCryption plain;
    RawServer server([&](const std::string&) { return Ok(plain, "{}"); });
    NetWork* net = MakeNet(server.base());
    SendAndWait(net, "addadcount", R"({"adType":1})");
    SendAndWait(net, "syncadcount", "");
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 2u);

    RawRequest a = RawRequest::Parse(reqs[0]);
    EXPECT_EQ(a.line, "POST /addadcount HTTP/1.1");
    // indexOf gives -1 for a header that is absent, so the ASSERTs below must pass before ct and
    // tok are used as indices.
    int ct = a.indexOf("Content-Type"), tok = a.indexOf("token");
    ASSERT_GE(ct, 0);
    ASSERT_GT(tok, ct);
    EXPECT_EQ(a.headers[ct], "Content-Type: application/json;charset=utf-8");
    EXPECT_EQ(a.headers[tok], "token:");  // no connect yet: the token is empty
    EXPECT_EQ(a.indexOf("url"), -1);
    EXPECT_EQ(a.body, R"({"adType":1})");  // no cipher before the connect exchange

    RawRequest b = RawRequest::Parse(reqs[1]);
    EXPECT_EQ(b.line, "POST / HTTP/1.1");
    int ct2 = b.indexOf("Content-Type"), url = b.indexOf("url"), tok2 = b.indexOf("token");
    ASSERT_GE(ct2, 0);
    EXPECT_GT(url, ct2);
    EXPECT_GT(tok2, url);
    EXPECT_EQ(b.headers[url], "url: syncadcount");
    EXPECT_EQ(b.body, "");
}

TEST_F(Transport, ConnectUsesTheBuiltInKeyThenTheSessionKeyAndToken) {
    Cryption key(kKey), sign(kSignKey);
    // The server switches cipher by path: the connect answer must be readable with the built-in
    // key, later ones with the session key it carried. The space after "/connect" pins the end of
    // the path in "POST /connect HTTP/1.1".
    RawServer server([&](const std::string& raw) -> std::optional<std::string> {
        if (RawRequest::Parse(raw).line.find("/connect ") != std::string::npos)
            return Ok(key, eng::ToJson(ConnectResp{"tok-1", kSignKey, 7, 9, false}));
        return Ok(sign, R"({"adCoin":7,"adCount":9})");
    });
    NetWork* net = MakeNet(server.base());
    std::vector<bool> backs;
    net->Connect("player-1", [&](bool ok) { backs.push_back(ok); });
    net->Connect("player-1", [&](bool ok) { backs.push_back(ok); });  // ignored while connecting
    ASSERT_TRUE(Pump([&] { return !backs.empty(); }));
    // Exactly one entry: the second Connect neither ran its callback nor, as the request count of
    // 2 below shows, sent anything.
    EXPECT_EQ(backs, std::vector<bool>{true});
    EXPECT_TRUE(net->Connected());
    EXPECT_FALSE(net->isConnecting);

    Outcome o = SendAndWait(net, "bindwechat", R"({"userId":"u","openId":"o"})");
    EXPECT_EQ(o.success, 1);
    EXPECT_EQ(o.msg, R"({"adCoin":7,"adCount":9})");
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 2u);
    RawRequest c = RawRequest::Parse(reqs[0]);
    EXPECT_EQ(c.line, "POST /connect HTTP/1.1");
    EXPECT_EQ(c.headers[c.indexOf("token")], "token:");
    // Comparing ciphertext works because the cipher gives the same output for the same key and
    // text.
    EXPECT_EQ(c.body, key.ConductEncryption(R"({"playerId":"player-1","gameId":""})"));
    RawRequest d = RawRequest::Parse(reqs[1]);
    EXPECT_EQ(d.headers[d.indexOf("token")], "token: tok-1");
    // Decrypting with the session key shows that requests, and not just answers, changed over
    // after connect.
    EXPECT_EQ(sign.ConductDecrypt(d.body), R"({"userId":"u","openId":"o"})");
}

TEST_F(Transport, FailedConnectCallsBackFalseAndKeepsTheBuiltInKey) {
    Cryption key(kKey);
    int answer = 0;
    RawServer server([&](const std::string&) {
        // First a refusal, then an answer whose session key cannot be used, then one whose token
        // would break out of its header line, then a good one.
        ++answer;
        if (answer == 1) return RawServer::Http(503, "busy");
        if (answer == 2) return Ok(key, eng::ToJson(ConnectResp{"t", "too-short", 0, 0, true}));
        if (answer == 3) return Ok(key, eng::ToJson(ConnectResp{"t\r\nX-Injected: 1", kSignKey, 0, 0, true}));
        return Ok(key, eng::ToJson(ConnectResp{"t3", kSignKey, 1, 2, true}));
    });
    NetWork* net = MakeNet(server.base());
    // All four connects go through one NetWork, so each failure has to clear isConnecting or the
    // next attempt would be ignored and its Pump would run out.
    for (bool expected : {false, false, false, true}) {
        std::optional<bool> back;
        net->Connect("p", [&](bool ok) { back = ok; });
        ASSERT_TRUE(Pump([&] { return back.has_value(); }));
        EXPECT_EQ(*back, expected);
        EXPECT_EQ(net->Connected(), expected);
        EXPECT_FALSE(net->isConnecting);
        if (!expected) {
            // The two ciphers are compared by their output for the same text: an equal result
            // means the refused answer did not replace the key.
            EXPECT_EQ(net->cryption()->ConductEncryption(""), key.ConductEncryption(""));
        }
    }
    // The fourth request leaves after the third answer was refused, so it is the one that would
    // carry the broken token.
    for (const std::string& raw : server.requests()) EXPECT_EQ(raw.find("X-Injected"), std::string::npos);
}

TEST_F(Transport, KeySettingOfTheWrongLengthFallsBackToTheBuiltInKey) {
    Cryption key(kKey);
    RawServer server([&](const std::string&) {
        // The server answers with the built-in key alone, so a successful connect already shows
        // that the client did not use the setting to read it.
        return Ok(key, eng::ToJson(ConnectResp{"t", kSignKey, 0, 0, true}));
    });
    NetWork* net = MakeNet(server.base());
    eng::Settings::Set("KEY", "short");
    // The capture has to exist before Connect, or the error about the setting would be missed.
    eng::LogCapture log;
    std::optional<bool> back;
    net->Connect("p", [&](bool ok) { back = ok; });
    ASSERT_TRUE(Pump([&] { return back.has_value(); }));
    EXPECT_TRUE(*back);
    EXPECT_EQ(key.ConductDecrypt(RawRequest::Parse(server.requests()[0]).body),
              R"({"playerId":"p","gameId":""})");
    EXPECT_TRUE(log.hasError("KEY"));
    EXPECT_EQ(log.contains("short"), false);  // keys are never logged
}

TEST_F(Transport, EveryBadAnswerEndsInOneErrorAndFinishesTheRequest) {
    NoCryption plain;
    // The "http 500" case carries a valid success envelope, so only its HTTP status can make it
    // fail. The fields of expected are errorCode, errorMsg and action, in that order.
    struct Case {
        const char* name;
        std::string answer;
        NetError expected;
    } cases[] = {
        {"http 500", RawServer::Http(500, Envelope(plain, "success", "{}")), {1000, "net_error", 1}},
        {"http 404", RawServer::Http(404, ""), {1000, "net_error", 1}},
        {"garbage", RawServer::Http(200, "<html>oops</html>"), {1000, "net_error", 1}},
        {"empty body", RawServer::Http(200, ""), {1000, "net_error", 1}},
        // Only the exact "success" counts; "{}" reads as a NetError with every field at its default.
        {"status case", RawServer::Http(200, Envelope(plain, "Success", "{}")), {0, "", 0}},
        {"server error",
         RawServer::Http(200,
                         Envelope(plain, "fail", R"({"errorCode":4004,"errorMsg":"bad record","action":0})")),
         {4004, "bad record", 0}},
        {"error msg not a NetError",
         RawServer::Http(200, Envelope(plain, "fail", "nope")),
         {1000, "net_error", 1}},
    };
    for (auto& k : cases) {
        RawServer server([&](const std::string&) { return k.answer; });
        NetWork* net = MakeNet(server.base());
        // Holding the handle keeps the request alive after NetWork has dropped it, so its Error()
        // can still be read below.
        std::shared_ptr<IRequest> handle;
        Outcome o;
        handle = net->Send(
            "withdraw", R"({"withdrawId":"1"})", [&](const std::string&) { ++o.success; },
            [&] { ++o.error; });
        ASSERT_TRUE(Pump([&] { return o.error + o.success > 0; })) << k.name;
        EXPECT_EQ(o.success, 0) << k.name;
        EXPECT_EQ(o.error, 1) << k.name;
        auto* req = dynamic_cast<Request*>(handle.get());
        ASSERT_TRUE(req->Error()) << k.name;
        // Comparing the JSON text checks every serialised field at once.
        EXPECT_EQ(eng::ToJson(*req->Error()), eng::ToJson(k.expected)) << k.name;
        EXPECT_EQ(net->requestCount(), 0u) << k.name;
        EXPECT_FALSE(net->ConsumeError()) << k.name;  // only time-outs are queued
        // The next case builds its own NetWork, so the app is reset here, while this case's server
        // and the counters its handlers refer to are still in scope.
        eng::App::Reset();
    }
}

TEST_F(Transport, RefusedConnectionIsATransportError) {
    int port;
    {
        // The server lives only long enough to learn a port number; once the scope closes, nothing
        // listens there and the connection is refused.
        RawServer gone([](const std::string&) { return std::string(); });
        port = gone.port();
    }
    NetWork* net = MakeNet("http://127.0.0.1:" + std::to_string(port) + "/");
    Outcome o = SendAndWait(net, "addadcount", "{}");
    EXPECT_EQ(o.error, 1);
    EXPECT_EQ(o.success, 0);
}

TEST_F(Transport, SuccessWithoutHandlerIsDroppedAndTheRequestFinishes) {
    NoCryption plain;
    RawServer server([&](const std::string&) { return Ok(plain, "{}"); });
    NetWork* net = MakeNet(server.base());
    net->Send("addadcount", "{}", nullptr, nullptr);
    // With no handlers there is nothing to count, so the end of the request is seen through
    // requestCount alone.
    ASSERT_TRUE(Pump([&] { return net->requestCount() == 0; }));
    EXPECT_FALSE(net->ConsumeError());
}

TEST_F(Transport, TimeOutCountsFrameTimeAndQueuesOnlyWithASuccessHandler) {
    // Returning nullopt gives no answer, which leaves the time-out as the only way for these
    // requests to end.
    RawServer silent([](const std::string&) { return std::nullopt; });
    NetWork* net = MakeNet(silent.base(), 1);
    int withErrors = 0, withoutErrors = 0, successes = 0;
    net->Send(
        "addadcount", "{}", [&](const std::string&) { ++successes; }, [&] { ++withErrors; });
    net->Send("addadcount", "{}", nullptr, [&] { ++withoutErrors; });
    // Both requests must have reached the server before time is stepped, so that the time-out hits
    // transfers really under way.
    ASSERT_TRUE(Pump([&] { return silent.count() == 2; }));
    eng::LogCapture log;
    for (int i = 0; i < 9; ++i) eng::App::Get().Step(0.1f);  // 0.9 s of 1
    EXPECT_EQ(withErrors + withoutErrors, 0);
    // Ten steps of 0.1f add up to about 1.0, where rounding or a strict comparison could go either
    // way; the eleventh is clearly past the limit.
    eng::App::Get().Step(0.1f);
    eng::App::Get().Step(0.1f);
    EXPECT_EQ(withErrors, 1);
    EXPECT_EQ(withoutErrors, 1);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(net->requestCount(), 0u);
    // Two requests timed out but one error is queued: the one from the request that had a success
    // handler. The second ConsumeError has to come back empty.
    auto queued = net->ConsumeError();
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->errorCode, 1000);
    EXPECT_EQ(queued->action, 1);
    EXPECT_FALSE(net->ConsumeError());
    EXPECT_TRUE(log.hasError("timed out"));
    // The abandoned transfers were stopped at the HTTP layer, not left running.
    eng::Http::Poll();
    EXPECT_EQ(eng::Http::ActiveCount(), 0u);
}

TEST_F(Transport, HandlerSendingDuringTheWalkIsAdvancedInTheSameFrame) {
    NoCryption plain;
    RawServer server([&](const std::string&) { return Ok(plain, "{}"); });
    NetWork* net = MakeNet(server.base());
    uint64_t firstFrame = 0, secondFrame = 0;
    net->Send(
        "syncadcount", "",
        [&](const std::string&) {
            firstFrame = eng::App::Get().frameCount();
            net->Timeout = 0;  // the new request times out at its first advance
            // The inner handler writes to the test's own secondFrame, not to anything in the outer
            // handler, so it stays valid after the outer one has returned.
            net->Send("addadcount", "{}", nullptr, [&] { secondFrame = eng::App::Get().frameCount(); });
        },
        nullptr);
    ASSERT_TRUE(Pump([&] { return secondFrame != 0; }));
    // Equal frame numbers mean the walk reached a request added while it was running, so the list
    // must tolerate growing under iteration.
    EXPECT_EQ(firstFrame, secondFrame);
    EXPECT_EQ(net->requestCount(), 0u);
}

TEST_F(Transport, CancelledRequestRunsNoHandlerAndQueuesNothing) {
    NoCryption plain;
    RawServer server([&](const std::string&) { return Ok(plain, "{}"); });
    NetWork* net = MakeNet(server.base(), 1);
    int calls = 0;
    auto handle = net->Send(
        "addadcount", "{}", [&](const std::string&) { ++calls; }, [&] { ++calls; });
    handle->Cancel();
    // A step of zero seconds lets the walk drop the cancelled request without any time-out
    // progress.
    eng::App::Get().Step(0);
    EXPECT_EQ(net->requestCount(), 0u);
    // 30 steps of 0.1 s make 3 s, well past the 1 s limit, so a late answer or time-out would have
    // shown up by now.
    for (int i = 0; i < 30; ++i) eng::App::Get().Step(0.1f);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(net->ConsumeError());
}

TEST_F(Transport, AuditModeSendsOnlyTheAuditReport) {
    Cryption builtIn(kKey);
    RawServer server([&](const std::string&) { return Ok(builtIn, "{}"); });
    NetWork* net = MakeNet(server.base());
    SDKManager::SetInAudit(true);
    int calls = 0;
    // Send returns a null handle in audit mode, so callers must check it before using it, for
    // instance to cancel.
    EXPECT_EQ(net->Send(
                  "addadcount", "{}", [&](const std::string&) { ++calls; }, [&] { ++calls; }),
              nullptr);
    std::optional<bool> back;
    net->Connect("p", [&](bool ok) { back = ok; });
    // No frame is pumped between Connect and this check, so the callback must have run inside the
    // call itself.
    EXPECT_EQ(back, std::optional<bool>(true));  // answered locally
    EXPECT_FALSE(net->Connected());
    net->SendAduit();
    ASSERT_TRUE(Pump([&] { return server.count() == 1; }));
    RawRequest r = RawRequest::Parse(server.requests()[0]);
    EXPECT_EQ(r.line, "POST /checkaudit HTTP/1.1");
    CheckAuditReq sent;
    // No connect exchange took place, so the report is encrypted with the built-in key.
    ASSERT_TRUE(eng::FromJson(Cryption(kKey).ConductDecrypt(r.body), sent));
    EXPECT_EQ(sent.content, "-inAudit");
    EXPECT_EQ(sent.reportId.size(), 32u);
    // Taken by the server: nothing left in flight or waiting to be sent again.
    ASSERT_TRUE(Pump([&] { return net->requestCount() == 0; }));
    EXPECT_TRUE(net->outbox().empty());
    // Out of audit mode later in the run, connect stays answered: isConnecting is still set.
    SDKManager::SetInAudit(false);
    // Emptied first, so that a new callback could be told apart from the earlier result.
    back.reset();
    net->Connect("p", [&](bool ok) { back = ok; });
    EXPECT_FALSE(back);
    EXPECT_EQ(calls, 0);
}

TEST_F(Transport, ThrowingHandlerIsLoggedAndDoesNotStopTheWalk) {
    NoCryption plain;
    RawServer server([&](const std::string&) { return Ok(plain, "{}"); });
    NetWork* net = MakeNet(server.base());
    eng::LogCapture log;
    int second = 0;
    net->Send(
        "a", "{}", [](const std::string&) { throw std::runtime_error("boom"); }, nullptr);
    net->Send(
        "b", "{}", [&](const std::string&) { ++second; }, nullptr);
    // The count reaches 0 only if the request whose handler threw is finished and removed too, not
    // just the one after it.
    ASSERT_TRUE(Pump([&] { return net->requestCount() == 0; }));
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(log.hasError("boom"));
}

}  // namespace
}  // namespace nettest
