#pragma once
// Sessions opened by "connect": a fresh random token (256 bits, hex) and a fresh random
// 16-character payload key each time. One session per player: a new connect replaces the old
// one, since the game connects once per run. Sessions idle for longer than the limit expire.
// Held in memory only; after a restart of the server the game's next messages get "unknown token".
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace srv {

struct Session {
    std::string token;
    std::string playerId;
    std::string signKey;
};

class Sessions {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    explicit Sessions(std::chrono::seconds idleLimit = std::chrono::hours(24), Clock clock = nullptr);

    Session Open(const std::string& playerId);
    // The live session of the token, or nullopt (unknown or expired).
    std::optional<Session> Find(const std::string& token);
    size_t size() const;

  private:
    struct Entry {
        Session session;
        std::atomic<long long> lastUsed;
    };
    long long Ticks() const;
    void Sweep(long long now);  // with the write lock held

    std::chrono::seconds _idleLimit;
    Clock _clock;
    mutable std::shared_mutex _mutex;
    std::unordered_map<std::string, std::shared_ptr<Entry>> _byToken;
    std::unordered_map<std::string, std::string> _tokenOfPlayer;
    long long _lastSweep = 0;
};

// count characters drawn uniformly from A-Z, a-z, 0-9 with the system's secure generator.
std::string RandomAlnum(size_t count);
// count random bytes as lower-case hex.
std::string RandomHex(size_t bytes);

}  // namespace srv
