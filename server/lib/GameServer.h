#pragma once
// The game server: the six messages of the game (POST, payload encrypted, answers in a
// status/msg envelope) and the start-up documents (version, table list, a development
// geolocation answer), on cpp-httplib.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "lib/GameTables.h"
#include "lib/ServerOptions.h"
#include "lib/Sessions.h"
#include "lib/Storage.h"
#include "net/Cryption.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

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

    // Binds (port 0 picks a free one) and serves on a thread of its own; the port, or -1.
    int Start();
    // Serves on the calling thread until Stop; false when the address cannot be bound.
    bool Run();
    void Stop();
    int port() const { return _port; }

    // The whole answer body for one message, encrypted; also used by the HTTP handler.
    std::string Handle(const Exchange& e);

    Sessions& sessions() { return _sessions; }

  private:
    struct Reply;
    // Fills sessionCipher when the message came under a session's key.
    Reply Dispatch(const Exchange& e, std::optional<Cryption>& sessionCipher);
    void Routes();
    int Bind();
    void Log(const std::string& line) const;

    ServerOptions _options;
    GameTables _tables;
    std::unique_ptr<Storage> _storage;
    LogSink _log;
    std::string _builtInKey;
    Sessions _sessions;
    std::unique_ptr<httplib::Server> _http;
    std::thread _thread;
    int _port = -1;
};

}  // namespace srv
