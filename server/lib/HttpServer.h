#pragma once
// The server's HTTP/1.1 layer: asynchronous, on a small fixed pool of threads running one
// io_context, so an open connection costs memory, not a thread. Answers that may wait (on the
// store) are computed on a separate pool of workers and handed back to the connection.
//
// A connection's life: its first request's headers must arrive within the header time-out of the
// accept; a body within the body time-out of its headers; bodies past the limit are answered 413
// before they are read. After an answer the connection waits up to the keep-alive time for the
// next request's first byte (a keep-alive of 0 closes it after the answer), then that request's
// headers have the header time-out again. Past the cap on open connections, new ones are accepted
// and closed at once.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace srv {

struct HttpLimits {
    std::chrono::milliseconds header{10000};    // a request's headers, from the accept or its first byte
    std::chrono::milliseconds body{10000};      // its body after the headers; also writing the answer
    std::chrono::milliseconds keepAlive{5000};  // idle between an answer and the next request; 0: close
    size_t maxBody = 64 * 1024;
    size_t maxHeader = 16 * 1024;
    int maxConnections = 16384;
    int threads = 4;    // io threads
    int workers = 128;  // threads for answers that wait
};

struct HttpRequest {
    std::string method;  // as sent: "GET", "POST", ...
    std::string path;    // the target without its query
    std::string remoteAddress;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The first header of that name (any case), or "".
    const std::string& Header(std::string_view name) const;
};

struct HttpAnswer {
    int status = 200;
    std::string contentType = "text/plain";
    std::string body;
    std::string outcome;  // not sent: what the answer means, for the figures and the log
    std::vector<std::pair<std::string, std::string>> headers;  // sent besides the content type
};

class HttpServer {
  public:
    struct Handlers {
        // Computes the answer; an exception is answered 500 and logged.
        std::function<HttpAnswer(const HttpRequest&)> answer;
        // True when answer may wait (on the store): it then runs on a worker, not an io thread.
        std::function<bool(const HttpRequest&)> waits;
        // Called once per answered request after its answer went out (or failed to), with the
        // time from its first byte. Also called for the layer's own answers (400, 413).
        std::function<void(const HttpRequest&, const HttpAnswer&, double seconds)> done;
        std::function<void(const std::string&)> log;
    };

    HttpServer(HttpLimits limits, Handlers handlers);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds (port 0 picks a free one) and starts the threads; the port, or -1 with the reason logged.
    int Start(const std::string& host, int port);
    // Drains: stops accepting, closes idle connections at once, lets requests in flight finish
    // (each within its time-outs) with their connections closed after the answer, then stops the
    // threads. Safe to call more than once.
    void Stop();

    int openConnections() const;
    uint64_t timeouts() const;            // connections closed by a time-out
    uint64_t refusedConnections() const;  // closed at once past the cap

  private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace srv
