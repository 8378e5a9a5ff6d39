#include "lib/Sessions.h"

#include <openssl/rand.h>

#include <mutex>
#include <stdexcept>
#include <vector>

namespace srv {
namespace {

constexpr size_t kTokenBytes = 32;
constexpr size_t kSignKeyChars = 16;

void Fill(unsigned char* p, size_t n) {
    if (RAND_bytes(p, static_cast<int>(n)) != 1) throw std::runtime_error("no secure random bytes");
}

}  // namespace

std::string RandomAlnum(size_t count) {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    unsigned char buf[64];
    while (out.size() < count) {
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
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

Sessions::Sessions(std::chrono::seconds idleLimit, Clock clock)
    : _idleLimit(idleLimit),
      _clock(clock ? std::move(clock) : [] { return std::chrono::steady_clock::now(); }) {}

long long Sessions::Ticks() const {
    return std::chrono::duration_cast<std::chrono::seconds>(_clock().time_since_epoch()).count();
}

Session Sessions::Open(const std::string& playerId) {
    auto e = std::make_shared<Entry>();
    e->session = {RandomHex(kTokenBytes), playerId, RandomAlnum(kSignKeyChars)};
    long long now = Ticks();
    e->lastUsed = now;
    std::unique_lock lock(_mutex);
    if (auto it = _tokenOfPlayer.find(playerId); it != _tokenOfPlayer.end()) _byToken.erase(it->second);
    _tokenOfPlayer[playerId] = e->session.token;
    _byToken[e->session.token] = e;
    if (now - _lastSweep >= _idleLimit.count()) Sweep(now);
    return e->session;
}

std::optional<Session> Sessions::Find(const std::string& token) {
    long long now = Ticks();
    std::shared_ptr<Entry> e;
    {
        std::shared_lock lock(_mutex);
        auto it = _byToken.find(token);
        if (it == _byToken.end()) return std::nullopt;
        e = it->second;
    }
    if (now - e->lastUsed.load() > _idleLimit.count()) return std::nullopt;
    e->lastUsed = now;
    return e->session;
}

size_t Sessions::size() const {
    std::shared_lock lock(_mutex);
    return _byToken.size();
}

void Sessions::Sweep(long long now) {
    _lastSweep = now;
    for (auto it = _byToken.begin(); it != _byToken.end();) {
        if (now - it->second->lastUsed.load() > _idleLimit.count()) {
            _tokenOfPlayer.erase(it->second->session.playerId);
            it = _byToken.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace srv
