/*
 * Issues session tokens and payload keys and resolves a token back to its session. Open gives the
 * raw token to its caller but only its hash to the store, so Find has to hash what it is given in
 * the same way before the lookup can match. Sessions live in the store; the one thing that changes
 * here is the time of the last sweep.
 */
#include "lib/Sessions.h"

#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

#include "engine/Crypto.h"

namespace srv {
namespace {

constexpr size_t kTokenBytes = 32;
constexpr size_t kSignKeyChars = 16;

// Throws rather than leave the buffer unfilled, so no token or key is built from predictable
// bytes.
void Fill(unsigned char* p, size_t n) {
    if (RAND_bytes(p, static_cast<int>(n)) != 1) throw std::runtime_error("no secure random bytes");
}

}  // namespace

std::string RandomAlnum(size_t count) {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    unsigned char buf[64];
    while (out.size() < count) {
        // About 62 of the 64 bytes survive the rejection, so a 16-character key rarely needs a
        // second round.
        Fill(buf, sizeof buf);
        // 248 is the largest multiple of 62 below 256: rejecting the rest keeps every character
        // equally likely.
        for (unsigned char b : buf)
            if (b < 248 && out.size() < count) out += kChars[b % 62];
    }
    return out;
}

std::string RandomHex(size_t bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::vector<unsigned char> buf(bytes);
    Fill(buf.data(), bytes);
    std::string out;
    for (unsigned char b : buf) {
        // High half first: byte 0xa7 becomes "a7".
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

std::string TokenHash(const std::string& token) {
    return eng::Sha256Hex(token);
}

Sessions::Sessions(Storage& store, std::chrono::seconds idleLimit, Clock clock)
    : _store(store),
      _idleLimit(idleLimit),
      _clock(clock ? std::move(clock) : [] { return std::chrono::system_clock::now(); }) {}

long long Sessions::Now() const {
    return std::chrono::duration_cast<std::chrono::seconds>(_clock().time_since_epoch()).count();
}

Session Sessions::Open(const std::string& playerId) {
    Session s{RandomHex(kTokenBytes), playerId, RandomAlnum(kSignKeyChars)};
    long long now = Now();
    _store.OpenSession(TokenHash(s.token), playerId, s.signKey, now);
    // Expired sessions are forgotten about once per idle period (by whichever server gets there).
    long long last = _lastSweep.load();
    // When several calls find the sweep due, the exchange lets one through; the others see the
    // time changed and skip it.
    if (now - last >= _idleLimit.count() && _lastSweep.compare_exchange_strong(last, now))
        _store.DropSessions(now - _idleLimit.count());
    return s;
}

std::optional<Session> Sessions::Find(const std::string& token) {
    long long now = Now();
    // The sweep uses the same cutoff: with a limit of 86400, SqliteStorage still finds and keeps a
    // session last used exactly 86400 seconds ago.
    auto stored = _store.FindSession(TokenHash(token), now, now - _idleLimit.count());
    if (!stored) return std::nullopt;
    return Session{token, stored->playerId, stored->signKey};
}

}  // namespace srv
