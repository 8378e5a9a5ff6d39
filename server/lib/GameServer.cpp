/*
 * Answers the game's encrypted messages and a few plain documents over HTTP. Respond splits the
 * requests: a POST goes through Handle, which has Dispatch decrypt and carry it out and then
 * encrypts the reply, while GET and HEAD go to Document. A "connect" opens the session whose token
 * and key the four player messages need, so it has to come first; "checkaudit" needs none. Player
 * data lives in the Storage, which the sessions use as well. AccessLog is the HTTP server's done
 * handler, counting and logging each request it is given.
 */
#include "lib/GameServer.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <type_traits>

#include "net/AdType.h"

#include "lib/StaticFiles.h"

namespace srv {
namespace {

// Passed to the HTTP server as its body limit, in bytes.
constexpr size_t kMaxBody = 64 * 1024;
// Counted in bytes, so an id with non-ASCII characters in UTF-8 reaches it with fewer than 128
// characters.
constexpr size_t kMaxIdLength = 128;
// Message answers are ciphertext even though the envelope inside is JSON, hence plain text.
constexpr const char* kCipherType = "text/plain; charset=utf-8";
constexpr const char* kJsonType = "application/json; charset=utf-8";

enum class Message { Connect, CheckAudit, SyncAdCount, AddAdCount, BindWeChat, Withdraw, Unknown };

// The match is exact and case-sensitive: "Connect" is Unknown. A new message needs a line here and
// a case in Dispatch.
Message Lookup(const std::string& id) {
    if (id == "connect") return Message::Connect;
    if (id == "checkaudit") return Message::CheckAudit;
    if (id == "syncadcount") return Message::SyncAdCount;
    if (id == "addadcount") return Message::AddAdCount;
    if (id == "bindwechat") return Message::BindWeChat;
    if (id == "withdraw") return Message::Withdraw;
    return Message::Unknown;
}

// A client-chosen text made safe for one log line.
std::string Printable(const std::string& s) {
    // Control bytes become '?', so a line break in the text cannot split the log line. The cast
    // matters where char is signed: without it bytes from 0x80 up would compare as negative and be
    // replaced too. A text of 70 bytes is cut to 64 plus "...".
    std::string out;
    for (char c : s.substr(0, 64)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return s.size() > 64 ? out + "..." : out;
}

// The id a game sends with "addadcount" and "checkaudit" (lib/Reports.h). A game that sends none
// writes no key or, as its serializer writes a string it never set, "".
struct ReportIdField {
    std::string reportId;
    PINTU_JSON(ReportIdField, reportId)
};

// The advert information is the host's to fill; each text is kept, so each is bounded.
constexpr size_t kMaxAdInfoText = 256;

// The name of the first text field of rec longer than bound, or nullptr.
template <class T>
const char* OverlongText(const T& rec, size_t bound) {
    const char* found = nullptr;
    // JsonFields gives a tuple of field descriptors; apply unpacks it and the comma fold runs the
    // inner lambda once per field, in the tuple's order.
    std::apply(
        [&](const auto&... f) {
            (
                [&] {
                    using M = std::decay_t<decltype(rec.*(f.member))>;
                    // Decided at compile time, since size() would not compile for a number field.
                    // Testing found first keeps the earliest match.
                    if constexpr (std::is_same_v<M, std::string>)
                        if (!found && (rec.*(f.member)).size() > bound) found = f.name;
                }(),
                ...);
        },
        T::JsonFields());
    return found;
}

// The size test has to come first: with a shorter s the subtraction would wrap round to a huge
// position.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

long long UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Takes plain digits only, with no sign or spaces; "007" gives 7. Nine digits at most means
// 999999999 is the largest value, which fits a 32-bit int. On a text refused by these checks out
// is left untouched.
bool ParseInt(const std::string& s, int& out) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return std::from_chars(s.data(), s.data() + s.size(), out).ec == std::errc();
}

// Standard error, written in batches: a line per request would otherwise cost every request a
// system call under one lock. Lines wait at most a tenth of a second; all are out at exit.
class BatchedLog {
  public:
    // The thread starts running Loop at once, so every member Loop uses must already be built;
    // that is why _thread is declared last.
    BatchedLog() : _thread([this] { Loop(); }) {}
    ~BatchedLog() {
        {
            // Setting the flag under the lock keeps Loop from missing it between testing its
            // condition and going to sleep.
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _wake.notify_one();
        // Waits for Loop to write the last batch; only then may the mutex and the buffer go.
        _thread.join();
    }
    // Only appends under the lock, so a caller does not wait for standard error itself. The line
    // must bring its own newline.
    void Write(const std::string& line) {
        bool full;
        {
            std::lock_guard lock(_mutex);
            _pending += line;
            full = _pending.size() >= kFlushAt;
        }
        if (full) _wake.notify_one();
    }

  private:
    // Past this many bytes Write wakes the thread early instead of leaving the lines to the next
    // timeout.
    static constexpr size_t kFlushAt = 64 * 1024;
    void Loop() {
        std::unique_lock lock(_mutex);
        for (;;) {
            // Returns on stop, on a full buffer or after 100 ms; in each case whatever is pending
            // gets written.
            _wake.wait_for(lock, std::chrono::milliseconds(100),
                           [this] { return _stop || _pending.size() >= kFlushAt; });
            std::string out;
            // Takes the whole batch while locked and writes it unlocked, so that slow output does
            // not hold up the threads that log.
            out.swap(_pending);
            // Read under the same lock as the swap: when it is true, the batch just taken holds
            // everything written before the stop, and the loop may end after writing it.
            bool stop = _stop;
            lock.unlock();
            if (!out.empty()) {
                std::fwrite(out.data(), 1, out.size(), stderr);
                std::fflush(stderr);
            }
            if (stop) return;
            lock.lock();
        }
    }
    std::mutex _mutex;
    std::condition_variable _wake;
    std::string _pending;
    bool _stop = false;
    std::thread _thread;
};

// Made on first use, so a server with its own log sink does not start the thread. As a static it
// is destroyed at normal exit, which writes out what is left.
BatchedLog& StandardErrorLog() {
    static BatchedLog log;
    return log;
}

// The label of a request in the figures and the access log: a message id or a document from a
// fixed set, never the client's own text.
std::string RouteLabel(const std::string& method, const std::string& path, const std::string& id) {
    // The id is returned as it came only once Lookup knows it, which keeps the number of different
    // labels fixed.
    if (method == "POST") return Lookup(id) == Message::Unknown ? "unknown" : id;
    // doc + 1 skips the slash, so "/metrics" is labelled "metrics".
    for (const char* doc : {"/version.json", "/tables.json", "/healthz", "/metrics"})
        if (path == doc) return doc + 1;
    if (path == "/json" || path == "/json/") return "json";
    return "other";
}

std::string MessageId(const HttpRequest& req) {
    // The game appends the id to its base address, which may carry a path of its own; a bare
    // base address means the id came in the "url" header.
    size_t slash = req.path.rfind('/');
    // "/api/connect" gives "connect"; "/api/" ends in its slash, so the header decides.
    return slash == std::string::npos || slash + 1 == req.path.size() ? req.Header("url")
                                                                      : req.path.substr(slash + 1);
}

}  // namespace

// A message's outcome before it is put in the envelope.
struct GameServer::Reply {
    // Tells which half counts: msg when true, error when false.
    bool ok = false;
    std::string msg;  // the answer record's JSON text
    NetError error;
    template <class T>
    static Reply Success(const T& record) {
        return {true, eng::ToJson(record), {}};
    }
    static Reply Error(int code, std::string text) { return {false, {}, {code, std::move(text), 0}}; }
};

// Only wires things together; nothing listens until Start. The sessions work on the object
// _storage holds and the key is taken from _options, so the class must declare those two ahead of
// the members that read them.
GameServer::GameServer(ServerOptions options, GameTables tables, std::unique_ptr<Storage> storage,
                       LogSink log)
    : _options(std::move(options)),
      _tables(std::move(tables)),
      _storage(std::move(storage)),
      _log(std::move(log)),
      _builtInKey(_options.key),
      _sessions(*_storage) {
    // Stays null without a web folder, which Document tests before using it.
    if (!_options.web.empty()) _web = std::make_unique<StaticFiles>(_options.web);
    // Cuts to whole milliseconds: 1.5 seconds gives 1500, 0.0015 gives 1.
    auto ms = [](double seconds) {
        return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    };
    HttpLimits limits;
    limits.header = ms(_options.headerTimeoutSeconds);
    limits.body = ms(_options.bodyTimeoutSeconds);
    limits.keepAlive = ms(_options.keepAliveSeconds);
    limits.maxBody = kMaxBody;
    limits.maxConnections = _options.maxConnections;
    limits.threads = _options.threads;
    limits.workers = _options.workers;
    HttpServer::Handlers h;
    // The handlers hold this, so the HTTP server may not call them once the members are being
    // destroyed; the destructor stops it first.
    h.answer = [this](const HttpRequest& req) { return Respond(req); };
    // The messages and the health check wait on the store; the documents do not.
    h.waits = [](const HttpRequest& req) { return req.method == "POST" || req.path == "/healthz"; };
    h.done = [this](const HttpRequest& req, const HttpAnswer& a, double seconds) {
        AccessLog(req, a, seconds);
    };
    h.log = [this](const std::string& line) { Log(line); };
    _http = std::make_unique<HttpServer>(limits, std::move(h));
}

GameServer::~GameServer() {
    Stop();
}

// A sink gets the bare line. Without one the line goes to standard error with a UTC time stamp and
// a newline.
void GameServer::Log(const std::string& line) const {
    if (_log) {
        _log(line);
        return;
    }
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // Fills the local tm, where plain gmtime would share one static buffer between threads.
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    StandardErrorLog().Write(std::string(stamp) + " pintu-server: " + line + "\n");
}

// Turns every outcome, a thrown exception included, into an encrypted envelope. The optional
// result receives "success" or the error code as text, which the access log and the figures use.
std::string GameServer::Handle(const Exchange& e, std::string* result) {
    // Filled in by Dispatch and kept out here, so the reply uses the key chosen for the request
    // even when Dispatch throws later on.
    std::optional<Cryption> cipher;
    Reply r;
    try {
        r = Dispatch(e, cipher);
    } catch (const StorageError& err) {
        // Only a StorageError counts as a store failure in the figures. The client gets a general
        // text; the detail stays in the log.
        _metrics.CountStoreError();
        Log("message " + Printable(e.id) + ": " + err.what());
        r = Reply::Error(kStorageFailure, "storage failure");
    } catch (const std::exception& err) {
        Log("message " + Printable(e.id) + ": " + err.what());
        r = Reply::Error(kStorageFailure, "server failure");
    }
    if (!r.ok)
        Log("message " + Printable(e.id) + " refused: " + std::to_string(r.error.errorCode) + " " +
            r.error.errorMsg);
    if (result) *result = r.ok ? "success" : std::to_string(r.error.errorCode);
    // Still empty only if Dispatch threw before choosing a key, for instance while looking up the
    // session.
    if (!cipher) cipher.emplace(_builtInKey);
    return cipher->ConductEncryption(r.ok ? SuccessEnvelope(r.msg) : ErrorEnvelope(r.error));
}

// Chooses the key, checks the session, decrypts the body and runs the message. Refusals come back
// as a Reply; store failures are thrown through to Handle.
GameServer::Reply GameServer::Dispatch(const Exchange& e, std::optional<Cryption>& cipher) {
    Message m = Lookup(e.id);
    // "connect" and "checkaudit" travel under the built-in key; the rest under the session's.
    std::optional<Session> session;
    if (m != Message::Connect && m != Message::CheckAudit && !e.token.empty()) {
        // An unknown or expired token gives no session, so the cipher stays unset and falls to the
        // built-in key below.
        session = _sessions.Find(e.token);
        if (session) cipher.emplace(session->signKey);
    }
    if (!cipher) cipher.emplace(_builtInKey);
    // Answers to a unknown token cannot use the client's key (we do not know it); the built-in
    // key at least lets a client that never connected read them.
    if (m == Message::Unknown) return Reply::Error(kUnknownMessage, "unknown message");
    // Comes after the test for an unknown message, so a wrong id is reported as such whether or
    // not it has a token.
    if (m != Message::Connect && m != Message::CheckAudit && !session)
        return e.token.empty() ? Reply::Error(kMissingToken, "missing token")
                               : Reply::Error(kUnknownToken, "unknown or expired token");

    std::string plain;
    if (!e.body.empty()) {
        try {
            plain = cipher->ConductDecrypt(e.body);
        } catch (const CryptionError&) {
            return Reply::Error(kUndecryptable, "body does not decrypt");
        }
    }
    // "syncadcount" reads no record and may come with an empty body, but a body it does send must
    // still decrypt.
    if (plain.empty() && m != Message::SyncAdCount) return Reply::Error(kBadRecord, "payload missing");
    std::string why;
    // Captures why by reference and reads it when called, so why has to be set before bad().
    auto bad = [&] { return Reply::Error(kBadRecord, "bad record: " + why); };
    auto read = [&](auto& record) { return eng::FromJson(plain, record, &why); };
    // A report: its record and its id from one reading of the text.
    ReportKey report;
    // Parses once and fills both the record and the id field from the same JSON. An empty id is
    // accepted; one that is present must have the right form.
    auto readReport = [&](auto& record) {
        std::optional<nlohmann::json> j = eng::json::Parse(plain, &why);
        ReportIdField field;
        if (!j || !eng::FromJsonValue(*j, record, &why) || !eng::FromJsonValue(*j, field, &why)) return false;
        if (!field.reportId.empty() && !IsReportId(field.reportId)) {
            why = "reportId must be 32 lower-case hex characters";
            return false;
        }
        // The time is the server's own clock, not one the client sends.
        report = {field.reportId, UnixNow()};
        return true;
    };

    switch (m) {
        case Message::Connect: {
            ConnectReq req;
            if (!read(req)) return bad();
            // gameId may be empty, playerId may not.
            if (req.playerId.empty() || req.playerId.size() > kMaxIdLength ||
                req.gameId.size() > kMaxIdLength) {
                why = "playerId must be 1 to 128 bytes, gameId at most 128";
                return bad();
            }
            // The player is opened before the session, so a store failure here leaves no session
            // behind.
            PlayerState st = _storage->OpenPlayer(req.playerId, req.gameId);
            Session s = _sessions.Open(req.playerId);
            // The last field is the reverse of bound: true while the player has no WeChat account
            // bound.
            return Reply::Success(
                ConnectResp{s.token, s.signKey, st.figures.adCoin, st.figures.adCount, !st.bound});
        }
        case Message::CheckAudit: {
            CheckAuditReq req;
            if (!readReport(req)) return bad();
            static const std::string kTail = "-inAudit";
            // The tail is 8 bytes long, so content may take 136 in all. "abc-inAudit" passes,
            // "abc" does not.
            if (!EndsWith(req.content, kTail) || req.content.size() > kMaxIdLength + kTail.size()) {
                why = "content must be a game id of at most 128 bytes followed by -inAudit";
                return bad();
            }
            // False means the report was already recorded; the game gets the same answer either
            // way.
            if (!_storage->RecordAuditReport(req.content, report))
                Log("checkaudit: a report sent again, recorded once");
            return Reply{true, "{}", {}};  // the game never reads this answer
        }
        case Message::SyncAdCount: {
            // The player comes from the session, as in the messages below, and not from anything
            // in the body.
            Figures f = _storage->GetFigures(session->playerId);
            return Reply::Success(SyncAdCountResp{f.adCoin, f.adCount});
        }
        case Message::AddAdCount: {
            AddAdCountReq req;
            if (!readReport(req)) return bad();
            // Daily videos pay no coin, and no other kind of video exists.
            if (std::optional<AdType> type = AdTypeFromInt(req.adType); !type || !EarnsAdCoin(*type)) {
                // Reached both for a number that is no AdType and for a type that pays nothing.
                why = "adType " + std::to_string(req.adType) + " earns no coin";
                return bad();
            }
            // A text of 256 bytes passes and one of 257 is refused, with the field named in the
            // error.
            if (const char* field = OverlongText(req.aAdInfo, kMaxAdInfoText)) {
                why = std::string("aAdInfo.") + field + " longer than 256 bytes";
                return bad();
            }
            // The advert information is stored as the parsed record written out again, not as the
            // client's own text.
            Credit c =
                _storage->CreditAdView(session->playerId, req.adType, eng::ToJson(req.aAdInfo), report);
            // A report sent again after its answer was lost gets that answer once more.
            if (c.replay) Log("addadcount: a report sent again, answered as the first time");
            return Reply::Success(SyncAdCountResp{c.figures.adCoin, c.figures.adCount});
        }
        case Message::BindWeChat: {
            BindWeChatReq req;
            if (!read(req)) return bad();
            if (req.openId.size() > kMaxIdLength || req.userId.size() > kMaxIdLength) {
                why = "ids longer than 128 bytes";
                return bad();
            }
            // The tests run left to right, so an empty id never reaches the store. A refused
            // binding is still a successful reply, with false in its record.
            bool ok = !req.openId.empty() && !req.userId.empty() &&
                      _storage->BindWeChat(session->playerId, req.openId, req.userId);
            if (!ok) Log("bindwechat refused for a session");
            return Reply::Success(BindWeChatResp{ok});
        }
        case Message::Withdraw: {
            WithdrawReq req;
            if (!read(req)) return bad();
            int tierId = 0;
            if (!ParseInt(req.withdrawId, tierId)) {
                why = "withdrawId is not a tier number";
                return bad();
            }
            // An unknown tier gives a payout of zero coins and money, and its id still goes to
            // Decide for the verdict.
            const Tier* tier = _tables.FindTier(tierId);
            Payout payout{tierId, tier ? tier->needCoin : 0, tier ? tier->rmb : 0};
            // The rule goes in as a callback, so it judges the player state the store hands it
            // instead of figures read here beforehand. It refers to local variables and must not
            // be kept after the call.
            WithdrawOutcome out = _storage->Withdraw(
                session->playerId, payout, [&](const PlayerState& st) { return _tables.Decide(st, tierId); });
            if (out.refusal)
                Log("withdraw of tier " + std::to_string(tierId) + " refused: " + ToText(*out.refusal));
            else
                Log("withdraw of tier " + std::to_string(tierId) + " accepted, payout pending");
            // A refusal is an ordinary answer with a false flag and the current figures, so the
            // access log shows "success" for it; the reason is only in the line logged above.
            return Reply::Success(WithdrawResp{!out.refusal, out.figures.adCoin, out.figures.adCount});
        }
        // Already answered before decryption; the case is here so that the switch names each
        // Message.
        case Message::Unknown:
            break;
    }
    return Reply::Error(kUnknownMessage, "unknown message");
}

// A message gets HTTP status 200 even when it is refused: the error travels inside the encrypted
// envelope and, for the log, in outcome.
HttpAnswer GameServer::Respond(const HttpRequest& req) {
    if (req.method == "POST") {
        Exchange e{MessageId(req), req.Header("token"), req.body};
        HttpAnswer a{200, kCipherType, {}, {}};
        a.body = Handle(e, &a.outcome);
        return a;
    }
    if (req.method != "GET" && req.method != "HEAD") return {404, "text/plain", "404"};
    return Document(req, req.path);
}

HttpAnswer GameServer::Document(const HttpRequest& req, const std::string& path) {
    if (path == "/version.json") {
        std::string url = _options.updateUrl;
        if (url.empty()) {
            // The client's own Host header gives an address it can reach, which the listening
            // address may not be. Without the header the configured host and the real port are
            // used.
            std::string host = req.Header("Host");
            if (host.empty()) host = _options.host + ":" + std::to_string(_port);
            url = "http://" + host + "/tables.json";
        }
        ojson v{{"Version", _options.version},
                {"UpdateType", _options.updateType},
                {"UpdateURL", url},
                {"Audit", _options.audit}};
        return {200, kJsonType, Dump(v)};
    }
    if (path == "/tables.json") return {200, kJsonType, _tables.tableListJson()};
    // Stands in for the public geolocation service during development.
    if (path == "/json" || path == "/json/")
        return {200, kJsonType,
                Dump(ojson{
                    {"status", "success"}, {"country", _options.geoCountry}, {"query", req.remoteAddress}})};
    if (path == "/healthz") {
        // Documents do not pass through Handle, so a failing store has to be caught here to become
        // a 503.
        try {
            _storage->Ping();
            return {200, "text/plain", "ok\n"};
        } catch (const std::exception& e) {
            _metrics.CountStoreError();
            Log(std::string("health check: the store fails: ") + e.what());
            return {503, "text/plain", "store unavailable\n"};
        }
    }
    if (path == "/metrics") {
        // These three are read from the HTTP server at the moment of the request; the other
        // figures build up in _metrics.
        Metrics::Gauges g{_http->openConnections(), _http->timeouts(), _http->refusedConnections()};
        return {200, "text/plain; version=0.0.4; charset=utf-8", _metrics.Text(g)};
    }
    // Tried last, so a file in the web folder cannot take the place of a document above. A path
    // without a file falls through to the 404.
    if (_web)
        if (auto file = _web->Answer(path, req.Header("Accept-Encoding"))) return *std::move(file);
    return {404, "text/plain", "404"};
}

// One line per request: who, what, the outcome and the time. Never a header's value or a body,
// which hold tokens, keys and account ids.
void GameServer::AccessLog(const HttpRequest& req, const HttpAnswer& a, double seconds) {
    std::string id = req.method == "POST" ? MessageId(req) : std::string();
    std::string route = RouteLabel(req.method, req.path, id);
    // Messages are logged by their outcome, since their status is 200 throughout; documents have
    // none and show the status.
    std::string result = a.outcome.empty() ? std::to_string(a.status) : a.outcome;
    _metrics.CountRequest(route, result, seconds);
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.1f", seconds * 1000);
    // The method is the client's own text and needs Printable; the route comes from RouteLabel's
    // fixed set.
    Log("access " + req.remoteAddress + " " + Printable(req.method) + " " + route + " " + result + " " +
        std::to_string(a.body.size()) + "B " + ms + "ms");
}

// Returns the port in use, or -1 when the HTTP server cannot start. With port 0 in the options
// this is how the caller learns the one picked.
int GameServer::Start() {
    _port = _http->Start(_options.host, _options.port);
    if (_port < 0) return -1;
    Log("listening on " + _options.host + ":" + std::to_string(_port));
    return _port;
}

// The destructor calls this too, so after an explicit Stop the HTTP server is told to stop a
// second time.
void GameServer::Stop() {
    if (_http) _http->Stop();
}

}  // namespace srv
