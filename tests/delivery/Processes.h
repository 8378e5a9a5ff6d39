#pragma once
// The real game and the real game server as processes of their own, for the tests that stop them
// the way a phone or a data centre does (kill -9), and a small HTTP proxy in front of the server
// that can misbehave the way networks do.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace delivery {

// Starts argv[0] with the rest as its arguments in cwd, its output into outFd; the child's pid.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::string& cwd, int outFd) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::dup2(outFd, 1);
        ::dup2(outFd, 2);
        int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, 0);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

// A process's end, as a descriptor that polls readable once it has ended.
inline int ExitFd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// Ends a child at once, as the system does to an app it kills, and reaps it.
inline void KillNow(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

// pintu-server on a free port over a SQLite file; killed -9 and started again on the same file
// as an operator's crash would.
class ServerProcess {
  public:
    ServerProcess(std::string binary, std::string db, std::string tables)
        : _binary(std::move(binary)), _db(std::move(db)), _tables(std::move(tables)) {}
    ~ServerProcess() { Kill(); }

    // Starts it and waits for the line that names its port; false when it never came.
    bool Start() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        {
            std::lock_guard lock(_mutex);
            _port = 0;
            _ended = false;
            _scanFrom = _log.size();  // the line of an earlier start names an earlier port
        }
        _pid = Spawn({_binary, "--port", "0", "--db", _db, "--tables", _tables}, "", fds[1]);
        ::close(fds[1]);
        _reader = std::thread([this, fd = fds[0]] { Read(fd); });
        std::unique_lock lock(_mutex);
        _cv.wait_for(lock, std::chrono::seconds(60), [&] { return _port != 0 || _ended; });
        return _port != 0;
    }
    void Kill() {
        KillNow(_pid);
        if (_reader.joinable()) _reader.join();
    }
    int port() const {
        std::lock_guard lock(_mutex);
        return _port;
    }
    std::string log() const {
        std::lock_guard lock(_mutex);
        return _log;
    }

  private:
    void Read(int fd) {
        char buf[4096];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) break;
            std::lock_guard lock(_mutex);
            _log.append(buf, static_cast<size_t>(n));
            static const std::string kListening = "listening on 127.0.0.1:";
            size_t at = _log.find(kListening, _scanFrom);
            if (_port == 0 && at != std::string::npos && _log.find('\n', at) != std::string::npos) {
                _port = std::stoi(_log.substr(at + kListening.size()));
                _cv.notify_all();
            }
        }
        ::close(fd);
        std::lock_guard lock(_mutex);
        _ended = true;
        _cv.notify_all();
    }

    std::string _binary, _db, _tables;
    pid_t _pid = -1;
    std::thread _reader;
    mutable std::mutex _mutex;
    std::condition_variable _cv;
    int _port = 0;
    bool _ended = false;
    std::string _log;
    size_t _scanFrom = 0;
};

// One HTTP exchange as the proxy sees it.
struct Exchange {
    std::string message;  // the message id (from the path or the "url" header), or the path of a GET
};

// What the proxy does with one request.
enum class Act {
    Forward,               // to the server and its answer back: a network that works
    AnswerInstead,         // answers with `body` and a 200 itself; the server never sees it
    ForwardAnswerOther,    // the server gets it (and credits it); the game gets `body` with a 200
    ForwardThenDrop,       // the server gets it; the game's connection is closed without an answer
    HoldUntilGameGivesUp,  // kept until the game closes its side (its time-out), then forwarded
    ForwardThenCrash,      // the server answers; `onAnswered` runs (kills it) before the game hears
    HoldForTest,           // kept until Release() says to drop it or to forward it
};

// A proxy on a loopback port of its own in front of the server at upstream port. Each request
// goes on its own connection, closed after the answer. `plan` says, per request, what to do.
class Proxy {
  public:
    using Plan = std::function<Act(const Exchange&, int seen)>;

    explicit Proxy(int upstream) : _upstream(upstream) {
        _events = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(_fd, 64);
        socklen_t len = sizeof a;
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&a), &len);
        _port = ntohs(a.sin_port);
        _accepting = std::thread([this] { Accept(); });
    }
    ~Proxy() {
        _stop = true;
        {
            std::lock_guard lock(_mutex);
            _release = Release::Drop;
            _cv.notify_all();
        }
        _accepting.join();
        for (auto& t : _handlers) t.join();
        ::close(_fd);
        ::close(_events);
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(_port); }
    void SetPlan(Plan plan) {
        std::lock_guard lock(_mutex);
        _plan = std::move(plan);
    }
    void SetUpstream(int port) { _upstream = port; }
    std::string body;                  // what AnswerInstead and ForwardAnswerOther answer
    std::function<void()> onAnswered;  // ForwardThenCrash

    // Readable whenever something was seen or done (for poll()).
    int events() const { return _events; }
    int Seen(const std::string& message) const {
        std::lock_guard lock(_mutex);
        auto it = _seen.find(message);
        return it == _seen.end() ? 0 : it->second;
    }
    // Server answers handed to the game.
    int Relayed(const std::string& message) const {
        std::lock_guard lock(_mutex);
        auto it = _relayed.find(message);
        return it == _relayed.end() ? 0 : it->second;
    }
    // HoldForTest: a request is held now.
    bool Holding() const {
        std::lock_guard lock(_mutex);
        return _holding;
    }
    // HoldForTest: what becomes of the held request; `Done()` is true once that has happened.
    enum class Release { None, Drop, Forward };
    void Let(Release r) {
        std::lock_guard lock(_mutex);
        _release = r;
        _cv.notify_all();
    }
    bool Done() const {
        std::lock_guard lock(_mutex);
        return _done;
    }
    void ResetCounts() {
        std::lock_guard lock(_mutex);
        _seen.clear();
        _relayed.clear();
    }

  private:
    void Signal() {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(_events, &one, sizeof one);
    }
    void Accept() {
        while (!_stop) {
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            int c = ::accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            _handlers.emplace_back([this, c] { Handle(c); });
        }
    }

    // A request or an answer whole: its head and as much body as its Content-Length says (a
    // request without one has none; an answer without one runs until the other side closes).
    // Empty when the other side went first.
    std::string ReadMessage(int fd, bool request) {
        std::string raw;
        char buf[65536];
        size_t want = std::string::npos;
        while (!_stop && (want == std::string::npos || raw.size() < want)) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            raw.append(buf, static_cast<size_t>(n));
            size_t end = raw.find("\r\n\r\n");
            if (want == std::string::npos && end != std::string::npos) {
                std::string head = Lower(raw.substr(0, end));
                size_t cl = head.find("\r\ncontent-length:");
                if (cl != std::string::npos)
                    want = end + 4 + std::stoul(head.substr(cl + 17));
                else if (request)
                    want = end + 4;
            }
        }
        return raw;
    }
    static std::string Lower(std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    // The same message with "Connection: close", so that each side closes after one exchange.
    static std::string Closing(const std::string& raw) {
        size_t end = raw.find("\r\n\r\n");
        if (end == std::string::npos) return raw;
        std::string out;
        size_t pos = 0;
        while (pos < end) {
            size_t nl = raw.find("\r\n", pos);
            if (nl == std::string::npos || nl > end) nl = end;
            std::string line = raw.substr(pos, nl - pos);
            std::string low = Lower(line);
            if (low.rfind("connection:", 0) != 0 && low.rfind("keep-alive:", 0) != 0) out += line + "\r\n";
            pos = nl + 2;
        }
        return out + "Connection: close\r\n\r\n" + raw.substr(end + 4);
    }
    static bool SendAll(int fd, const std::string& s) {
        size_t off = 0;
        while (off < s.size()) {
            ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return false;
            off += static_cast<size_t>(n);
        }
        return true;
    }
    static std::string MessageOf(const std::string& raw) {
        size_t sp = raw.find(' '), sp2 = raw.find(' ', sp + 1);
        std::string path = raw.substr(sp + 1, sp2 - sp - 1);
        if (path != "/") return path.substr(1);
        std::string head = Lower(raw.substr(0, raw.find("\r\n\r\n")));
        size_t at = head.find("\r\nurl:");
        if (at == std::string::npos) return "/";
        size_t from = at + 6, to = head.find("\r\n", from);
        std::string id = raw.substr(from, to - from);
        id.erase(0, id.find_first_not_of(' '));
        return id;
    }
    // The server's answer to raw, or "" when there was none.
    std::string Upstream(const std::string& raw) {
        int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(_upstream.load()));
        std::string answer;
        if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && SendAll(s, Closing(raw)))
            answer = ReadMessage(s, false);
        ::close(s);
        return answer;
    }
    // Waits until the game closes its side of c.
    void UntilClosed(int c) {
        char buf[256];
        while (!_stop) {
            pollfd p{c, POLLIN | POLLRDHUP, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            if (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) return;
            if (::recv(c, buf, sizeof buf, 0) <= 0) return;
        }
    }
    static std::string Http200(const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

    void Handle(int c) {
        std::string raw = ReadMessage(c, true);
        if (raw.empty()) {
            ::close(c);
            return;
        }
        Exchange e{MessageOf(raw)};
        Act act = Act::Forward;
        {
            std::lock_guard lock(_mutex);
            int seen = ++_seen[e.message];
            if (_plan) act = _plan(e, seen);
        }
        Signal();
        auto relay = [&](const std::string& answer) {
            if (answer.empty()) return;
            SendAll(c, Closing(answer));
            std::lock_guard lock(_mutex);
            ++_relayed[e.message];
        };
        switch (act) {
            case Act::Forward:
                relay(Upstream(raw));
                break;
            case Act::AnswerInstead:
                SendAll(c, Http200(body));
                break;
            case Act::ForwardAnswerOther:
                Upstream(raw);
                SendAll(c, Http200(body));
                break;
            case Act::ForwardThenDrop:
                Upstream(raw);
                break;
            case Act::HoldUntilGameGivesUp:
                UntilClosed(c);
                Upstream(raw);
                break;
            case Act::ForwardThenCrash:
                Upstream(raw);
                if (onAnswered) onAnswered();
                break;
            case Act::HoldForTest: {
                std::unique_lock lock(_mutex);
                _holding = true;
                lock.unlock();
                Signal();
                lock.lock();
                _cv.wait(lock, [&] { return _release != Release::None; });
                Release r = _release;
                lock.unlock();
                if (r == Release::Forward) Upstream(raw);
                lock.lock();
                _done = true;
                break;
            }
        }
        ::close(c);
        Signal();
    }

    int _fd = -1;
    int _port = 0;
    int _events = -1;
    std::atomic<int> _upstream;
    std::atomic<bool> _stop{false};
    std::thread _accepting;
    std::vector<std::thread> _handlers;
    mutable std::mutex _mutex;
    std::condition_variable _cv;
    Plan _plan;
    std::map<std::string, int> _seen, _relayed;
    bool _holding = false;
    Release _release = Release::None;
    bool _done = false;
};

}  // namespace delivery
