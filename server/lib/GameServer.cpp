#include "lib/GameServer.h"

#include <fcntl.h>
#include <httplib.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>

namespace srv {
namespace {

constexpr size_t kMaxBody = 64 * 1024;
constexpr size_t kMaxIdLength = 128;
constexpr const char* kCipherType = "text/plain; charset=utf-8";
constexpr const char* kJsonType = "application/json; charset=utf-8";

enum class Message { Connect, CheckAudit, SyncAdCount, AddAdCount, BindWeChat, Withdraw, Unknown };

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
    std::string out;
    for (char c : s.substr(0, 64)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return s.size() > 64 ? out + "..." : out;
}

bool ParseInt(const std::string& s, int& out) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return std::from_chars(s.data(), s.data() + s.size(), out).ec == std::errc();
}

// A connection's socket for cpp-httplib's request parser: every read waits at most the read
// time-out, every write at most the write time-out.
class ConnectionStream : public httplib::Stream {
  public:
    ConnectionStream(int sock, int readMs, int writeMs) : _sock(sock), _readMs(readMs), _writeMs(writeMs) {}
    bool is_readable() const override { return Wait(POLLIN, _readMs); }
    bool is_writable() const override { return Wait(POLLOUT, _writeMs); }
    ssize_t read(char* ptr, size_t size) override {
        if (!is_readable()) return -1;
        return ::recv(_sock, ptr, size, 0);
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        return ::send(_sock, ptr, size, MSG_NOSIGNAL);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
    int socket() const override { return _sock; }

  private:
    bool Wait(short events, int ms) const {
        pollfd p{_sock, events, 0};
        int n;
        while ((n = ::poll(&p, 1, ms)) < 0 && errno == EINTR) {
        }
        return n > 0;
    }
    void Address(bool local, std::string& ip, int& port) const {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        int r = local ? ::getsockname(_sock, reinterpret_cast<sockaddr*>(&a), &len)
                      : ::getpeername(_sock, reinterpret_cast<sockaddr*>(&a), &len);
        char host[NI_MAXHOST] = "";
        char serv[NI_MAXSERV] = "";
        if (r == 0 && ::getnameinfo(reinterpret_cast<sockaddr*>(&a), len, host, sizeof host, serv,
                                    sizeof serv, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
            ip = host;
            port = std::atoi(serv);
        }
    }
    int _sock;
    int _readMs;
    int _writeMs;
};

// cpp-httplib's own connection loop gives a fresh connection only the keep-alive time to send its
// first request (none at all with a keep-alive of 0), and its stop waits out every idle
// connection. This one waits for a request under a time-out of its own, reads the next one only
// while keep-alive allows, and wakes every waiting connection at once when the server stops.
class HttpServer : public httplib::Server {
  public:
    HttpServer(int keepAliveSeconds) : _keepAliveMs(keepAliveSeconds * 1000) {}
    ~HttpServer() override {
        if (_wake[0] >= 0) ::close(_wake[0]);
        if (_wake[1] >= 0) ::close(_wake[1]);
    }
    // cpp-httplib listens with a backlog of 5: a burst of new connections overflows it and waits
    // a second for the SYN retries. Listening again on the bound socket widens the queue.
    void WidenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
    bool OpenWake() { return ::pipe2(_wake, O_CLOEXEC | O_NONBLOCK) == 0; }
    // Stops the accept loop and wakes every connection waiting for its next request.
    void StopAll() {
        _stopping = true;
        if (_wake[1] >= 0) (void)!::write(_wake[1], "x", 1);
        stop();
    }

  private:
    static constexpr int kRequestMs = 10000;  // a request's first byte after the connection opens
    static constexpr int kIoMs = 5000;        // any one read or write within a request

    // True when the next request's first bytes have arrived within ms; false on time-out, a
    // closed peer or a stop.
    bool AwaitRequest(int sock, int ms) const {
        pollfd p[2] = {{sock, POLLIN, 0}, {_wake[0], POLLIN, 0}};
        int n;
        while ((n = ::poll(p, _wake[0] >= 0 ? 2 : 1, ms)) < 0 && errno == EINTR) {
        }
        return n > 0 && !_stopping && (p[0].revents & POLLIN);
    }
    bool process_and_close_socket(int sock) override {
        ConnectionStream stream(sock, kIoMs, kIoMs);
        bool ok = false;
        int wait = kRequestMs;
        while (AwaitRequest(sock, wait)) {
            // A keep-alive of 0 closes the connection after its answer.
            bool closeAfter = _keepAliveMs == 0 || _stopping;
            bool closed = false;
            ok = process_request(stream, closeAfter, closed, nullptr);
            if (!ok || closed || closeAfter) break;
            wait = _keepAliveMs;
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    int _keepAliveMs;
    int _wake[2] = {-1, -1};
    std::atomic<bool> _stopping{false};
};
}  // namespace

// A message's outcome before it is put in the envelope.
struct GameServer::Reply {
    bool ok = false;
    std::string msg;  // the answer record's JSON text
    NetError error;
    template <class T>
    static Reply Success(const T& record) {
        return {true, eng::ToJson(record), {}};
    }
    static Reply Error(int code, std::string text) { return {false, {}, {code, std::move(text), 0}}; }
};

GameServer::GameServer(ServerOptions options, GameTables tables, std::unique_ptr<Storage> storage,
                       LogSink log)
    : _options(std::move(options)),
      _tables(std::move(tables)),
      _storage(std::move(storage)),
      _log(std::move(log)),
      _builtInKey(_options.key),
      _sessions(*_storage),
      _http(std::make_unique<HttpServer>(_options.keepAliveSeconds)) {
    if (!static_cast<HttpServer&>(*_http).OpenWake()) throw std::runtime_error("cannot make a pipe");
    Routes();
}

GameServer::~GameServer() {
    Stop();
}

void GameServer::Log(const std::string& line) const {
    if (_log) {
        _log(line);
        return;
    }
    static std::mutex m;
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::lock_guard lock(m);
    std::cerr << stamp << " pintu-server: " << line << std::endl;
}

std::string GameServer::Handle(const Exchange& e) {
    std::optional<Cryption> cipher;
    Reply r;
    try {
        r = Dispatch(e, cipher);
    } catch (const StorageError& err) {
        Log("message " + Printable(e.id) + ": " + err.what());
        r = Reply::Error(kStorageFailure, "storage failure");
    } catch (const std::exception& err) {
        Log("message " + Printable(e.id) + ": " + err.what());
        r = Reply::Error(kStorageFailure, "server failure");
    }
    if (!r.ok)
        Log("message " + Printable(e.id) + " refused: " + std::to_string(r.error.errorCode) + " " +
            r.error.errorMsg);
    if (!cipher) cipher.emplace(_builtInKey);
    return cipher->ConductEncryption(r.ok ? SuccessEnvelope(r.msg) : ErrorEnvelope(r.error));
}

GameServer::Reply GameServer::Dispatch(const Exchange& e, std::optional<Cryption>& cipher) {
    Message m = Lookup(e.id);
    // "connect" and "checkaudit" travel under the built-in key; the rest under the session's.
    std::optional<Session> session;
    if (m != Message::Connect && m != Message::CheckAudit && !e.token.empty()) {
        session = _sessions.Find(e.token);
        if (session) cipher.emplace(session->signKey);
    }
    if (!cipher) cipher.emplace(_builtInKey);
    // Answers to a unknown token cannot use the client's key (we do not know it); the built-in
    // key at least lets a client that never connected read them.
    if (m == Message::Unknown) return Reply::Error(kUnknownMessage, "unknown message");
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
    if (plain.empty() && m != Message::SyncAdCount) return Reply::Error(kBadRecord, "payload missing");
    std::string why;
    auto bad = [&] { return Reply::Error(kBadRecord, "bad record: " + why); };
    auto read = [&](auto& record) { return eng::FromJson(plain, record, &why); };

    switch (m) {
        case Message::Connect: {
            ConnectReq req;
            if (!read(req)) return bad();
            if (req.playerId.empty() || req.playerId.size() > kMaxIdLength ||
                req.gameId.size() > kMaxIdLength) {
                why = "playerId must be 1 to 128 bytes, gameId at most 128";
                return bad();
            }
            PlayerState st = _storage->OpenPlayer(req.playerId, req.gameId);
            Session s = _sessions.Open(req.playerId);
            return Reply::Success(
                ConnectResp{s.token, s.signKey, st.figures.adCoin, st.figures.adCount, !st.bound});
        }
        case Message::CheckAudit: {
            CheckAuditReq req;
            if (!read(req)) return bad();
            if (req.content.size() > kMaxIdLength + 16) {
                why = "content too long";
                return bad();
            }
            _storage->RecordAuditReport(req.content);
            return Reply{true, "{}", {}};  // the game never reads this answer
        }
        case Message::SyncAdCount: {
            Figures f = _storage->GetFigures(session->playerId);
            return Reply::Success(SyncAdCountResp{f.adCoin, f.adCount});
        }
        case Message::AddAdCount: {
            AddAdCountReq req;
            if (!read(req)) return bad();
            // Daily videos pay no coin, and no other kind of video exists.
            if (req.adType != 1 && req.adType != 3 && req.adType != 4) {
                why = "adType " + std::to_string(req.adType) + " earns no coin";
                return bad();
            }
            Figures f = _storage->CreditAdView(session->playerId, req.adType, eng::ToJson(req.aAdInfo));
            return Reply::Success(SyncAdCountResp{f.adCoin, f.adCount});
        }
        case Message::BindWeChat: {
            BindWeChatReq req;
            if (!read(req)) return bad();
            if (req.openId.size() > kMaxIdLength || req.userId.size() > kMaxIdLength) {
                why = "ids longer than 128 bytes";
                return bad();
            }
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
            const Tier* tier = _tables.FindTier(tierId);
            Payout payout{tierId, tier ? tier->needCoin : 0, tier ? tier->rmb : 0};
            WithdrawOutcome out = _storage->Withdraw(
                session->playerId, payout, [&](const PlayerState& st) { return _tables.Decide(st, tierId); });
            if (out.refusal)
                Log("withdraw of tier " + std::to_string(tierId) + " refused: " + ToText(*out.refusal));
            else
                Log("withdraw of tier " + std::to_string(tierId) + " accepted, payout pending");
            return Reply::Success(WithdrawResp{!out.refusal, out.figures.adCoin, out.figures.adCount});
        }
        case Message::Unknown:
            break;
    }
    return Reply::Error(kUnknownMessage, "unknown message");
}

void GameServer::Routes() {
    httplib::Server& h = *_http;
    h.new_task_queue = [n = _options.threads] { return new httplib::ThreadPool(static_cast<size_t>(n)); };
    h.set_payload_max_length(kMaxBody);
    h.set_tcp_nodelay(true);

    auto message = [this](const httplib::Request& req, httplib::Response& res) {
        Exchange e;
        // The game appends the id to its base address, which may carry a path of its own; a bare
        // base address means the id came in the "url" header.
        size_t slash = req.path.rfind('/');
        e.id = slash + 1 == req.path.size() ? req.get_header_value("url") : req.path.substr(slash + 1);
        e.token = req.get_header_value("token");
        e.body = req.body;
        res.set_content(Handle(e), kCipherType);
    };
    h.Post(R"(/.*)", message);

    h.Get("/version.json", [this](const httplib::Request& req, httplib::Response& res) {
        std::string url = _options.updateUrl;
        if (url.empty()) {
            std::string host = req.get_header_value("Host");
            if (host.empty()) host = _options.host + ":" + std::to_string(_port);
            url = "http://" + host + "/tables.json";
        }
        ojson v{{"Version", _options.version},
                {"UpdateType", _options.updateType},
                {"UpdateURL", url},
                {"Audit", _options.audit}};
        res.set_content(Dump(v), kJsonType);
    });
    h.Get("/tables.json", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(_tables.tableListJson(), kJsonType);
    });
    // Stands in for the public geolocation service during development.
    h.Get(R"(/json/?)", [this](const httplib::Request& req, httplib::Response& res) {
        res.set_content(
            Dump(ojson{{"status", "success"}, {"country", _options.geoCountry}, {"query", req.remote_addr}}),
            kJsonType);
    });

    h.set_exception_handler(
        [this](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                Log(req.method + " " + Printable(req.path) + " failed: " + e.what());
            } catch (...) {
                Log(req.method + " " + Printable(req.path) + " failed");
            }
            res.status = 500;
            res.set_content("internal error", "text/plain");
        });
    h.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) res.set_content(std::to_string(res.status), "text/plain");
    });
}

int GameServer::Bind() {
    int port = _options.port == 0                                  ? _http->bind_to_any_port(_options.host)
               : _http->bind_to_port(_options.host, _options.port) ? _options.port
                                                                   : -1;
    if (port > 0) static_cast<HttpServer&>(*_http).WidenBacklog();
    return port;
}

int GameServer::Start() {
    _port = Bind();
    if (_port < 0) return -1;
    auto ended = std::make_shared<std::atomic<bool>>(false);
    _thread = std::thread([this, ended] {
        _http->listen_after_bind();
        *ended = true;
    });
    // stop() only takes effect once the loop runs, so do not hand out a server that could not stop.
    while (!_http->is_running() && !*ended) std::this_thread::yield();
    if (*ended) {
        _thread.join();
        return _port = -1;
    }
    Log("listening on " + _options.host + ":" + std::to_string(_port));
    return _port;
}

bool GameServer::Run() {
    _port = Bind();
    if (_port < 0) return false;
    Log("listening on " + _options.host + ":" + std::to_string(_port));
    return _http->listen_after_bind();
}

void GameServer::Stop() {
    static_cast<HttpServer&>(*_http).StopAll();
    if (_thread.joinable()) _thread.join();
}

}  // namespace srv
