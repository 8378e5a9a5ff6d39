#pragma once
// The game server: the six messages of the game (POST, payload encrypted, answers in a
// status/msg envelope) and the start-up documents (version, table list, a development
// geolocation answer), and the operations documents (/healthz, /metrics), over HttpServer.
// The messages are answered by Handle, apart from the transport.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "lib/GameTables.h"
#include "lib/HttpServer.h"
#include "lib/Metrics.h"
#include "lib/ServerOptions.h"
#include "lib/Sessions.h"
#include "lib/Storage.h"
#include "net/Cryption.h"

namespace srv {

// One message after the HTTP layer: what arrived and what goes back (before encryption).
struct Exchange {
    std::string id;
    std::string token;
    std::string body;
};

class GameServer {
  public:
    using LogSink = std::function<void(const std::string&)>;

    GameServer(ServerOptions options, GameTables tables, std::unique_ptr<Storage> storage,
               LogSink log = nullptr);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Binds (port 0 picks a free one) and serves on threads of its own; the port, or -1.
    int Start();
    // Drains: stops accepting, finishes the requests in flight, closes every connection.
    void Stop();
    int port() const { return _port; }
    const HttpServer& http() const { return *_http; }

    // The whole answer body for one message, encrypted; also used by the HTTP handler. result,
    // when given, receives "success" or the NetError code answered.
    std::string Handle(const Exchange& e, std::string* result = nullptr);
    // Every HTTP request: the messages, the documents and the operations pages.
    HttpAnswer Respond(const HttpRequest& req);

    Sessions& sessions() { return _sessions; }

  private:
    struct Reply;
    // Fills sessionCipher when the message came under a session's key.
    Reply Dispatch(const Exchange& e, std::optional<Cryption>& sessionCipher);
    HttpAnswer Document(const HttpRequest& req, const std::string& path);
    void AccessLog(const HttpRequest& req, const HttpAnswer& answer, double seconds);
    void Log(const std::string& line) const;

    ServerOptions _options;
    GameTables _tables;
    std::unique_ptr<Storage> _storage;
    LogSink _log;
    std::string _builtInKey;
    Sessions _sessions;
    Metrics _metrics;
    std::unique_ptr<HttpServer> _http;
    std::unique_ptr<class StaticFiles> _web;  // --web: the game for the browser at /
    int _port = -1;
};

}  // namespace srv
