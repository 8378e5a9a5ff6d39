#pragma once
// A loopback HTTP endpoint for the transport tests that records each request exactly as it came
// off the socket (request line, headers in their order, body) and answers with whatever the test
// composes. Answering nothing keeps the connection open until the server is destroyed, which is
// how a server that never answers looks to the client.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

class RawServer {
  public:
    // reply(rawRequest) gives the full raw HTTP answer, or nullopt to never answer.
    using Reply = std::function<std::optional<std::string>(const std::string& raw)>;

    explicit RawServer(Reply reply) : _reply(std::move(reply)) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(_fd, 16);
        socklen_t len = sizeof a;
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&a), &len);
        _port = ntohs(a.sin_port);
        _thread = std::thread([this] { Run(); });
    }
    ~RawServer() {
        _stop = true;
        _thread.join();
        for (int c : _held) ::close(c);
        ::close(_fd);
    }
    int port() const { return _port; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(_port) + "/"; }
    std::vector<std::string> requests() const {
        std::lock_guard lock(_mutex);
        return _requests;
    }
    size_t count() const {
        std::lock_guard lock(_mutex);
        return _requests.size();
    }

    static std::string Http(int status, const std::string& body, const std::string& reason = "X") {
        return "HTTP/1.1 " + std::to_string(status) + " " + reason +
               "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

  private:
    void Run() {
        while (!_stop) {
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(_fd, nullptr, nullptr);
            if (c < 0) continue;
            std::string raw = ReadRequest(c);
            {
                std::lock_guard lock(_mutex);
                _requests.push_back(raw);
            }
            auto answer = _reply(raw);
            if (!answer) {
                _held.push_back(c);
                continue;
            }
            size_t off = 0;
            while (off < answer->size()) {
                ssize_t n = ::send(c, answer->data() + off, answer->size() - off, MSG_NOSIGNAL);
                if (n <= 0) break;
                off += static_cast<size_t>(n);
            }
            // The request was read whole, so closing now ends the answer cleanly; waiting for the
            // client to close would hang when the test stops polling its transfers.
            ::close(c);
        }
    }
    std::string ReadRequest(int c) {
        std::string raw;
        char buf[4096];
        size_t want = std::string::npos;
        while (!_stop && (want == std::string::npos || raw.size() < want)) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            raw.append(buf, static_cast<size_t>(n));
            size_t end = raw.find("\r\n\r\n");
            if (want == std::string::npos && end != std::string::npos) {
                size_t body = 0;
                size_t cl = raw.find("Content-Length: ");
                if (cl != std::string::npos && cl < end) body = std::stoul(raw.substr(cl + 16));
                want = end + 4 + body;
            }
        }
        return raw;
    }

    Reply _reply;
    int _fd = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _thread;
    std::vector<int> _held;
    mutable std::mutex _mutex;
    std::vector<std::string> _requests;
};

// Splits a raw request into its request line, header lines (in order) and body.
struct RawRequest {
    std::string line;
    std::vector<std::string> headers;
    std::string body;
    static RawRequest Parse(const std::string& raw) {
        RawRequest r;
        size_t end = raw.find("\r\n\r\n");
        std::string head = raw.substr(0, end);
        r.body = end == std::string::npos ? "" : raw.substr(end + 4);
        size_t pos = 0;
        bool first = true;
        while (pos <= head.size()) {
            size_t nl = head.find("\r\n", pos);
            std::string l = head.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
            if (first)
                r.line = l;
            else
                r.headers.push_back(l);
            first = false;
            if (nl == std::string::npos) break;
            pos = nl + 2;
        }
        return r;
    }
    // Index of the header line that starts with "name:", or -1.
    int indexOf(const std::string& name) const {
        for (size_t i = 0; i < headers.size(); ++i)
            if (headers[i].rfind(name + ":", 0) == 0) return static_cast<int>(i);
        return -1;
    }
};

}  // namespace nettest
