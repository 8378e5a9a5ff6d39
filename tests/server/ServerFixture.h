#pragma once
// A real game server on a loopback port of its own with a fresh SQLite file, and a small client
// that speaks its wire form (so the server is tested without the game's transport).
#include <gtest/gtest.h>
#include <httplib.h>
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
    o.threads = 8;
    // The game's HTTP client keeps its connections; closing idle ones at once lets Stop return
    // without waiting for them.
    o.keepAliveSeconds = 0;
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
        std::string rawMsg;  // the envelope's msg as sent (key order included)
        nlohmann::json msg;  // the same, parsed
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
        if (env.is_discarded() || !env.contains("status")) return a;
        a.decrypted = true;
        a.status = env["status"];
        a.rawMsg = env["msg"].get<std::string>();
        a.msg = nlohmann::json::parse(a.rawMsg, nullptr, false);
        return a;
    }

    // The connect exchange; installs the token and key of the answer.
    Answer Connect(const std::string& playerId) {
        _key = Cryption(kKey);
        Answer a = Send("connect", nlohmann::json{{"playerId", playerId}, {"gameId", "pintu-test"}}.dump());
        if (a.status == "success") {
            token = a.msg["token"];
            signKey = a.msg["signKey"];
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

}  // namespace servertest
