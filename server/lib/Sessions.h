#pragma once
// Sessions opened by "connect": a fresh random token (256 bits, hex) and a fresh random
// 16-character payload key each time. One session per player: a new connect replaces the old
// one, since the game connects once per run. Sessions idle for longer than the limit expire.
// They live in the store, so every server on the same database honours them and a restart keeps
// them. The store sees only the SHA-256 of a token: a copy of the database opens no session. The
// payload key is kept as it is, since the server encrypts with it.
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "lib/Storage.h"

namespace srv {

struct Session {
    std::string token;
    std::string playerId;
    std::string signKey;
};

class Sessions {
  public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    explicit Sessions(Storage& store, std::chrono::seconds idleLimit = std::chrono::hours(24),
                      Clock clock = nullptr);

    Session Open(const std::string& playerId);
    // The live session of the token, or nullopt (unknown or expired). Throws StorageError.
    std::optional<Session> Find(const std::string& token);

  private:
    long long Now() const;

    Storage& _store;
    std::chrono::seconds _idleLimit;
    Clock _clock;
    std::atomic<long long> _lastSweep{0};
};

// What the store keeps of a token: its SHA-256 as lower-case hex.
std::string TokenHash(const std::string& token);
// count characters drawn uniformly from A-Z, a-z, 0-9 with the system's secure generator.
std::string RandomAlnum(size_t count);
// count random bytes as lower-case hex.
std::string RandomHex(size_t bytes);

}  // namespace srv
