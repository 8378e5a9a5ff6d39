#pragma once
// A real game server on a loopback port of its own with a fresh SQLite file, and a small client
// that speaks its wire form (so the server is tested without the game's transport).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "lib/GameServer.h"
#include "lib/SqliteStorage.h"
#include "net/Cryption.h"

namespace servertest {

inline const std::string kKey = "d5c39fa26e7b4c18";

// A folder under the system's temporary folder, removed with the object.
class TempDir {
  public:
    TempDir() {
        static std::atomic<int> n{0};
        _path = std::filesystem::temp_directory_path() /
                ("pintu-server-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::create_directories(_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    std::string file(const std::string& name) const { return (_path / name).string(); }

  private:
    std::filesystem::path _path;
};

inline std::string AssetTables() {
    return std::string(PINTU_ASSETS) + "/Config";
}

// Starts a server on port 0 over the shipped tables.
inline std::unique_ptr<srv::GameServer> StartServer(const std::string& db, srv::ServerOptions o = {},
                                                    std::vector<std::string>* log = nullptr) {
    o.port = 0;
    o.db = db;
    if (o.tables.empty()) o.tables = AssetTables();
    o.workers = 16;
    // The server logs from its worker threads.
    auto sink = [log, mutex = std::make_shared<std::mutex>()](const std::string& line) {
        std::lock_guard lock(*mutex);
        if (log) log->push_back(line);
    };
    auto server = std::make_unique<srv::GameServer>(o, srv::GameTables::Load(o.tables),
                                                    std::make_unique<srv::SqliteStorage>(db), sink);
    if (server->Start() <= 0) return nullptr;
    return server;
}

// One player's side of the protocol: the built-in key until connect, the session after.
class WireClient {
  public:
    explicit WireClient(int port) : _http("127.0.0.1", port) {}

    struct Answer {
        int httpStatus = 0;
        bool decrypted = false;
        std::string status;
        std::string rawMsg;                             // the envelope's msg as sent (key order included)
        nlohmann::json msg = nlohmann::json::object();  // the same, parsed
    };

    // Posts json (encrypted with the current key) as message id; an empty json goes bare.
    Answer Send(const std::string& id, const std::string& json) {
        return SendRaw(id, json.empty() ? "" : _key.ConductEncryption(json));
    }
    Answer SendRaw(const std::string& id, const std::string& body) {
        httplib::Headers h{{"token", token}};
        if (body.empty()) h.emplace("url", id);
        auto res = _http.Post(body.empty() ? "/" : "/" + id, h, body, "application/json;charset=utf-8");
        Answer a;
        if (!res) {
            // A test failure of the calling test, also from a thread of its own.
            ADD_FAILURE() << "POST /" << id << " failed: " << httplib::to_string(res.error());
            a.httpStatus = -static_cast<int>(res.error());
            return a;
        }
        a.httpStatus = res->status;
        std::string plain;
        try {
            plain = _key.ConductDecrypt(res->body);
        } catch (const CryptionError&) {
            return a;
        }
        auto env = nlohmann::json::parse(plain, nullptr, false);
        if (!env.is_object() || !env.contains("status") || !env["status"].is_string() ||
            !env.contains("msg") || !env["msg"].is_string())
            return a;
        a.decrypted = true;
        a.status = env["status"];
        a.rawMsg = env["msg"].get<std::string>();
        a.msg = nlohmann::json::parse(a.rawMsg, nullptr, false);
        if (!a.msg.is_object()) a.msg = nlohmann::json::object();
        return a;
    }

    // The connect exchange; installs the token and key of the answer.
    Answer Connect(const std::string& playerId) {
        _key = Cryption(kKey);
        Answer a = Send("connect", nlohmann::json{{"playerId", playerId}, {"gameId", "pintu-test"}}.dump());
        if (a.status == "success") {
            token = a.msg.value("token", "");
            signKey = a.msg.value("signKey", "");
            _key = Cryption(signKey);
        }
        return a;
    }
    Answer AddAd(int adType = 1) {
        return Send("addadcount",
                    nlohmann::json{{"adType", adType}, {"aAdInfo", {{"a_showId", "s1"}}}}.dump());
    }
    Answer Bind(const std::string& openId = "open-1", const std::string& userId = "user-1") {
        return Send("bindwechat", nlohmann::json{{"userId", userId}, {"openId", openId}}.dump());
    }
    Answer Withdraw(const std::string& tier) {
        return Send("withdraw", nlohmann::json{{"withdrawId", tier}}.dump());
    }
    Answer Sync() { return Send("syncadcount", ""); }

    // Takes over another client's session, as a replaying attacker or a retrying client would.
    void Adopt(const std::string& t, const std::string& key) {
        token = t;
        signKey = key;
        _key = Cryption(key);
    }

    std::string token;
    std::string signKey;

  private:
    httplib::Client _http;
    Cryption _key{kKey};
};

// One plain TCP connection to the server, for what an HTTP client library hides: when the
// server closes, and requests sent in pieces.
class RawConnection {
  public:
    explicit RawConnection(int port) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        _connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawConnection() { Close(); }
    void Close() {
        if (_fd >= 0) ::close(_fd);
        _fd = -1;
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return _connected; }
    bool Send(const std::string& text) {
        return ::send(_fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
    // Reads one whole answer (headers and a Content-Length body); empty when the server closed
    // first or nothing came within the bound.
    std::string ReadAnswer(int boundMs = 30000) {
        for (;;) {
            size_t end = _buffer.find("\r\n\r\n");
            if (end != std::string::npos) {
                size_t length = 0;
                std::string head = _buffer.substr(0, end);
                for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (size_t at = head.find("content-length:"); at != std::string::npos)
                    length = std::stoul(head.substr(at + 15));
                if (_buffer.size() >= end + 4 + length) {
                    std::string answer = _buffer.substr(0, end + 4 + length);
                    _buffer.erase(0, answer.size());
                    return answer;
                }
            }
            if (ReadSome(boundMs) <= 0) return {};
        }
    }
    // True when the server closes the connection (end of stream or reset) within the bound, with
    // nothing more sent.
    bool ClosedByServer(int boundMs = 30000) {
        ssize_t n;
        while ((n = ReadSome(boundMs)) > 0) {
        }
        return n == 0 && _buffer.empty();
    }

  private:
    // Bytes read, 0 at the end of the stream, -1 on time-out or error (a reset counts as the end).
    ssize_t ReadSome(int boundMs) {
        pollfd p{_fd, POLLIN, 0};
        if (::poll(&p, 1, boundMs) <= 0) return -1;
        char chunk[4096];
        ssize_t n = ::recv(_fd, chunk, sizeof chunk, 0);
        if (n < 0) return errno == ECONNRESET ? 0 : -1;
        _buffer.append(chunk, static_cast<size_t>(n));
        return n;
    }
    int _fd = -1;
    bool _connected = false;
    std::string _buffer;
};

}  // namespace servertest
