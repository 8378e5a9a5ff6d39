#pragma once
// HTTP on one libcurl multi handle. Transfers only advance when the frame loop calls Http::Poll()
// (once a frame), which never blocks; completions are noticed by polling a transfer's done().
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// The most of an answer's body a transfer takes, unless its request says otherwise: every server
// message, the table list (tens of KB) and an avatar picture fit many times over.
inline constexpr size_t kMaxBodyBytes = size_t{1} << 20;

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;  // sent in this order
    std::string body;                                          // raw bytes (POST)
    double timeoutSeconds = 0;                                 // 0: none
    double connectTimeoutSeconds = 0;                          // 0: the total time-out, or 10 s
    // A longer answer ends the transfer as a network error: refused on its announced length, or
    // cut off at the first byte past this, so no more than this is ever held.
    size_t maxBodyBytes = kMaxBodyBytes;
};

class HttpTransfer {
  public:
    ~HttpTransfer();
    bool done() const { return _done; }
    long status() const { return _status; }
    // The transfer did not get an answer (refused, unreachable, timed out, aborted).
    bool networkError() const { return _networkError; }
    // An answer with status 400 or above.
    bool httpError() const { return _done && !_networkError && _status >= 400; }
    bool timedOut() const { return _timedOut; }
    const std::string& body() const { return _body; }
    const std::string& errorText() const { return _error; }
    // Stops the transfer now and releases its connection; it reads as a network error.
    void Abort();

  private:
    friend class Http;
    void* _easy = nullptr;
    void* _headers = nullptr;
    bool _done = false;
    bool _networkError = false;
    bool _timedOut = false;
    long _status = 0;
    std::string _body;
    size_t _maxBody = 0;
    bool _tooLarge = false;
    std::string _error;
    char _errbuf[256] = {};
    void Finish(int curlCode);
    static size_t Write(char* ptr, size_t size, size_t n, void* self);
    void Release();
};

class Http {
  public:
    static std::shared_ptr<HttpTransfer> Send(const HttpRequest& request);
    static void Poll();
    static size_t ActiveCount();
    // Blocks up to maxMs until a running transfer has network activity. For tools and tests that
    // have no frame to wait for; the frame loop never calls it.
    static void Wait(int maxMs);
    // Aborts every transfer and frees the multi handle (end of the run).
    static void Shutdown();
};

}  // namespace eng
