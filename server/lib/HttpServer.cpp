/*
 * Runs HTTP/1.1 connections over one io_context shared by several threads. Accept gives each
 * socket a strand of its own, and a Connection then moves through wait, header, body, answer and
 * write, each step started by the completion handler of the one before. Answers that may wait are
 * computed on the worker pool and posted back to the strand, so connection state needs no lock;
 * the registry of open connections is shared and has a mutex. Stop relies on that registry: it
 * sets the stopping flag, drains what is registered, waits for the registry to empty and then
 * joins the threads.
 */
#include "lib/HttpServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace srv {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

std::string Str(beast::string_view v) {
    return std::string(v.data(), v.size());
}
// Cuts at the first '?': "/a?x=1" gives "/a". Without one, find returns npos and substr keeps the
// whole target. Nothing is percent-decoded.
std::string PathOf(beast::string_view target) {
    std::string t = Str(target);
    return t.substr(0, t.find('?'));
}

}  // namespace

// The reference points into this request, or to a static empty string when no name matches, so it
// holds only as long as the request and its headers stay unchanged.
const std::string& HttpRequest::Header(std::string_view name) const {
    static const std::string kNone;
    for (const auto& [k, v] : headers)
        if (beast::iequals(k, beast::string_view(name.data(), name.size()))) return v;
    return kNone;
}

class HttpServer::Impl {
  public:
    class Connection;

    Impl(HttpLimits limits, Handlers handlers)
        : limits(limits), handlers(std::move(handlers)), workers(static_cast<size_t>(limits.workers)) {}

    void Log(const std::string& line) const {
        if (handlers.log) handlers.log(line);
    }
    void Accept();
    void OnAccept(beast::error_code ec, tcp::socket socket);

    const HttpLimits limits;
    // Called from several io threads and workers at once, without a lock held here; whatever the
    // callbacks share needs its own synchronisation.
    const Handlers handlers;
    std::atomic<bool> stopping{false};
    std::atomic<uint64_t> timeouts{0};
    std::atomic<uint64_t> refused{0};

    // Every open connection, for the drain.
    std::mutex mutex;
    std::condition_variable allClosed;
    // Weak, so the registry never keeps a connection alive: its pending handlers do that through
    // their shared self. An entry goes when the object is destroyed, not when its socket closes.
    std::unordered_map<uint64_t, std::weak_ptr<Connection>> open;
    uint64_t nextId = 0;

    asio::thread_pool workers;
    // Destroyed before the registry above (members go in reverse order): the connections still
    // waiting in it unregister themselves.
    asio::io_context io;
    // The threads run until Stop, also while the only work left is on the workers.
    asio::executor_work_guard<asio::io_context::executor_type> running{io.get_executor()};
    tcp::acceptor acceptor{asio::make_strand(io)};
    asio::steady_timer acceptRetry{acceptor.get_executor()};
    std::vector<std::thread> threads;
    bool started = false;
    bool stopped = false;
};

// Lives as long as some handler holds its shared_ptr; once nothing is pending, it is destroyed and
// leaves the registry. Its members are touched on the socket's strand, except that a worker reads
// _request while the strand has no operation running on it.
class HttpServer::Impl::Connection : public std::enable_shared_from_this<Connection> {
  public:
    Connection(Impl& server, tcp::socket socket, uint64_t id)
        : _server(server), _socket(std::move(socket)), _timer(_socket.get_executor()), _id(id) {}
    // Takes the server's mutex, so the last reference must never be dropped by code already
    // holding that mutex: it would deadlock.
    ~Connection() {
        std::lock_guard lock(_server.mutex);
        _server.open.erase(_id);
        if (_server.open.empty()) _server.allClosed.notify_all();
    }

    void Start() {
        beast::error_code ec;
        auto peer = _socket.remote_endpoint(ec);
        if (!ec) _remote = peer.address().to_string();
        _socket.set_option(tcp::no_delay(true), ec);
        // The first request's headers are due within the header time-out of the accept.
        Arm(_server.limits.header);
        AwaitRequest(false);
    }

    asio::any_io_executor Executor() { return _socket.get_executor(); }

    // On the connection's strand: closes it when it waits for a request; one in flight finishes
    // and closes after its answer.
    void Drain() {
        beast::error_code ec;
        // Bytes already waiting are a request that arrived before the stop: it is in flight.
        if (_idle && _socket.available(ec) == 0) Close();
    }

  private:
    // The time-out of whatever the connection does next; a stale expiry is told by its number.
    void Arm(std::chrono::milliseconds after) {
        ++_timerGeneration;
        _timer.expires_after(after);
        _timer.async_wait([self = shared_from_this(), g = _timerGeneration](beast::error_code ec) {
            // Cancelling cannot recall an expiry already queued with no error. If it was armed as
            // number 5 and Disarm has since made the counter 6, the mismatch drops it here.
            if (ec || g != self->_timerGeneration || self->_closed) return;
            // Counts every expiry that closes a connection, including an idle keep-alive running
            // out and the end of Linger.
            ++self->_server.timeouts;
            self->Close();
        });
    }
    void Disarm() {
        ++_timerGeneration;
        _timer.cancel();
    }

    // Waits for the first byte of the next request without holding a buffer; restart re-arms the
    // header time-out from that byte.
    void AwaitRequest(bool restart) {
        // Also catches a connection registered after Stop took its list: stopping was set before
        // that, so its Start ends here instead of waiting for a request.
        if (_server.stopping) return Close();
        if (_buffer.size() > 0) {  // pipelined: the next request is already here
            if (restart) Arm(_server.limits.header);
            return ReadHeader();
        }
        _idle = true;
        // Becomes readable on the client's close too; ReadHeader then gets end_of_stream and
        // OnHeader closes without an answer.
        _socket.async_wait(tcp::socket::wait_read,
                           [self = shared_from_this(), restart](beast::error_code ec) {
                               self->_idle = false;
                               if (ec || self->_closed) return self->Close();
                               if (restart) self->Arm(self->_server.limits.header);
                               self->ReadHeader();
                           });
    }

    void ReadHeader() {
        _started = Clock::now();
        // A parser serves one message only, so each request gets a new one. _buffer is kept, since
        // it may already hold bytes of this request.
        _parser.emplace();
        _parser->header_limit(static_cast<uint32_t>(_server.limits.maxHeader));
        _parser->body_limit(_server.limits.maxBody);
        http::async_read_header(
            _socket, _buffer, *_parser,
            [self = shared_from_this()](beast::error_code ec, size_t) { self->OnHeader(ec); });
    }

    void OnHeader(beast::error_code ec) {
        if (_closed) return;
        if (ec == http::error::header_limit) return Refuse(431, "request header fields too large");
        // The parser refuses a declared length past the limit with the headers, before any body.
        if (ec == http::error::body_limit) return Refuse(413, "payload too large");
        // The client left or the socket was closed on this side: there is nobody to answer.
        if (ec == http::error::end_of_stream || ec == asio::error::eof ||
            ec == asio::error::connection_reset || ec == asio::error::operation_aborted ||
            ec == asio::error::bad_descriptor)
            return Close();
        if (ec) return Refuse(400, "bad request");
        auto length = _parser->content_length();
        if (length && *length > _server.limits.maxBody) return Refuse(413, "payload too large");
        Arm(_server.limits.body);
        // A request without a body is complete with its headers and goes straight on, with no
        // further read.
        if (_parser->is_done()) return OnBody({});
        const auto& req = _parser->get();
        // Such a client holds its body back until it sees the interim 100 answer. That answer is a
        // member because async_write uses it after this function has returned.
        if (beast::iequals(req[http::field::expect], "100-continue")) {
            _continue.emplace(http::status::continue_, req.version());
            http::async_write(_socket, *_continue, [self = shared_from_this()](beast::error_code ec, size_t) {
                if (ec) return self->Close();
                self->ReadBody();
            });
            return;
        }
        ReadBody();
    }

    void ReadBody() {
        http::async_read(_socket, _buffer, *_parser,
                         [self = shared_from_this()](beast::error_code ec, size_t) { self->OnBody(ec); });
    }

    void OnBody(beast::error_code ec) {
        if (_closed) return;
        if (ec == http::error::body_limit) return Refuse(413, "payload too large");
        // A body that breaks HTTP's framing (a chunk size that is no number) is answered like any
        // other malformed request; one cut off by the client's close is not answered.
        if (ec && ec.category() == beast::http::make_error_code(http::error::bad_chunk).category() &&
            ec != http::error::partial_message && ec != http::error::end_of_stream &&
            ec != http::error::short_read)
            return Refuse(400, "bad request");
        if (ec) return Close();
        // No time-out runs while the answer is computed; Write arms the next one.
        Disarm();
        auto req = _parser->release();
        _parser.reset();
        _keepAlive = req.keep_alive();
        _version = req.version();
        _head = req.method() == http::verb::head;
        _request = HttpRequest{};
        _request.method = Str(req.method_string());
        _request.path = PathOf(req.target());
        _request.remoteAddress = _remote;
        for (const auto& field : req)
            _request.headers.emplace_back(Str(field.name_string()), Str(field.value()));
        _request.body = std::move(req.body());

        const Handlers& h = _server.handlers;
        if (h.waits && h.waits(_request)) {
            // Compute may read _request off the strand because no read, write or timer is active
            // meanwhile, and Drain leaves a connection that is not idle alone. The socket and
            // timer belong to the strand, so Write is posted back to it.
            asio::post(_server.workers, [self = shared_from_this()] {
                HttpAnswer answer = self->Compute();
                asio::post(self->_socket.get_executor(),
                           [self, answer = std::move(answer)]() mutable { self->Write(std::move(answer)); });
            });
        } else {
            Write(Compute());
        }
    }

    // Lets no exception out: one escaping into an io or worker thread would end the process. The
    // logged path is cut to 64 characters because the client chooses its length.
    HttpAnswer Compute() const {
        try {
            return _server.handlers.answer(_request);
        } catch (const std::exception& e) {
            _server.Log(_request.method + " " + _request.path.substr(0, 64) + " failed: " + e.what());
        } catch (...) {
            _server.Log(_request.method + " " + _request.path.substr(0, 64) + " failed");
        }
        return {500, "text/plain", "internal error"};
    }

    // Answers a request the layer itself refuses, without reading more of it, and closes.
    void Refuse(int status, const std::string& text) {
        if (_parser) {
            // Takes what was parsed so far, so that done still sees a method and path where they
            // were read. The version is 0 if the request line was not finished; 11, meaning
            // HTTP/1.1, then stands in.
            const auto& req = _parser->get();
            _version = req.version() ? req.version() : 11;
            _request = HttpRequest{};
            _request.method = Str(req.method_string());
            _request.path = PathOf(req.target());
            _request.remoteAddress = _remote;
        }
        _keepAlive = false;
        _head = false;
        Write({status, "text/plain", text});
    }

    void Write(HttpAnswer answer) {
        if (_closed) return;
        bool keep = _keepAlive && _server.limits.keepAlive.count() > 0 && !_server.stopping;
        // Told before the answer leaves, so that whoever reads the answer finds it counted.
        if (_server.handlers.done) {
            double seconds = std::chrono::duration<double>(Clock::now() - _started).count();
            _server.handlers.done(_request, answer, seconds);
        }
        _response.emplace(static_cast<http::status>(answer.status), _version ? _version : 11);
        _response->set(http::field::content_type, answer.contentType);
        // set replaces a field of the same name, so a content type given here overrides
        // contentType, and of a repeated name only the last value is sent.
        for (const auto& [name, value] : answer.headers) _response->set(name, value);
        _response->keep_alive(keep);
        size_t length = answer.body.size();
        if (!_head) _response->body() = std::move(answer.body);
        _response->prepare_payload();
        // prepare_payload has just computed 0 from the empty body. A HEAD answer must state the
        // length GET would have: for a 120-byte body it says 120 and sends none of it.
        if (_head) _response->content_length(length);
        Arm(_server.limits.body);
        http::async_write(
            _socket, *_response,
            [self = shared_from_this(), keep](beast::error_code ec, size_t) { self->OnWritten(ec, keep); });
    }

    void OnWritten(beast::error_code ec, bool keep) {
        _response.reset();
        _request = HttpRequest{};
        if (ec || _closed) return Close();
        if (!keep) return Linger();
        // An idle connection holds no buffer.
        if (_buffer.size() == 0) _buffer.shrink_to_fit();
        Arm(_server.limits.keepAlive);
        AwaitRequest(true);
    }

    // After the last answer: no more writes; whatever the client still sends is read and dropped
    // until it closes, so that a close with unread data does not reset the connection (and the
    // answer with it) under the client. Bounded by a short time-out.
    void Linger() {
        beast::error_code ignored;
        _socket.shutdown(tcp::socket::shutdown_send, ignored);
        // Armed once and not renewed by Discard, so a client that keeps sending cannot prolong it.
        // A body limit of 10000 ms gives 2000 ms here, one of 500 ms gives 500.
        Arm(std::min<std::chrono::milliseconds>(_server.limits.body, std::chrono::milliseconds(2000)));
        Discard();
    }
    void Discard() {
        // Emptied before each read, so the dropped data never piles up beyond one 4096-byte piece.
        _buffer.consume(_buffer.size());
        _socket.async_read_some(_buffer.prepare(4096),
                                [self = shared_from_this()](beast::error_code ec, size_t n) {
                                    if (ec || self->_closed) return self->Close();
                                    self->_buffer.commit(n);
                                    self->Discard();
                                });
    }

    // May be reached several times, from the timer and from handlers; only the first call acts.
    // Closing the socket makes pending operations complete with an error, and their handlers then
    // let go of the object.
    void Close() {
        if (_closed) return;
        _closed = true;
        _idle = false;
        Disarm();
        beast::error_code ignored;
        _socket.shutdown(tcp::socket::shutdown_both, ignored);
        _socket.close(ignored);
    }

    Impl& _server;
    tcp::socket _socket;
    asio::steady_timer _timer;
    uint64_t _timerGeneration = 0;
    uint64_t _id;
    std::string _remote;
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::string_body>> _parser;
    std::optional<http::response<http::empty_body>> _continue;
    std::optional<http::response<http::string_body>> _response;
    HttpRequest _request;
    Clock::time_point _started = Clock::now();
    unsigned _version = 11;
    bool _keepAlive = false;
    bool _head = false;
    bool _idle = false;
    bool _closed = false;
};

void HttpServer::Impl::Accept() {
    // The new socket is bound to a fresh strand, which keeps one connection's handlers from
    // running at the same time on different io threads.
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
        OnAccept(ec, std::move(socket));
    });
}

void HttpServer::Impl::OnAccept(beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || stopping) return;
    if (ec) {
        // Out of descriptors or memory: the connection stays queued; try again shortly instead of
        // spinning on the same error.
        Log(std::string("accept failed: ") + ec.message());
        acceptRetry.expires_after(std::chrono::milliseconds(50));
        acceptRetry.async_wait([this](beast::error_code e) {
            if (!e && !stopping) Accept();
        });
        return;
    }
    std::shared_ptr<Connection> c;
    {
        // Check and insertion share one lock, so the cap is exact. The socket is moved only when
        // there is room; otherwise it is still here to be closed below.
        std::lock_guard lock(mutex);
        if (static_cast<int>(open.size()) < limits.maxConnections) {
            uint64_t id = nextId++;
            c = std::make_shared<Connection>(*this, std::move(socket), id);
            open.emplace(id, c);
        }
    }
    if (c) {
        asio::dispatch(c->Executor(), [c] { c->Start(); });
    } else {
        ++refused;
        beast::error_code ignored;
        socket.close(ignored);
    }
    Accept();
}

HttpServer::HttpServer(HttpLimits limits, Handlers handlers)
    : _impl(std::make_unique<Impl>(limits, std::move(handlers))) {}

// The io threads use _impl, so they must be joined before it is destroyed.
HttpServer::~HttpServer() {
    Stop();
}

int HttpServer::Start(const std::string& host, int port) {
    Impl& s = *_impl;
    beast::error_code ec;
    tcp::resolver resolver(s.io);
    auto found = resolver.resolve(host, std::to_string(port),
                                  tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || found.empty()) {
        s.Log("cannot resolve " + host + ": " + ec.message());
        return -1;
    }
    // Only the first resolved address is tried. Each step below runs only if those before it
    // succeeded, so ec keeps the first failure.
    tcp::endpoint at = found.begin()->endpoint();
    s.acceptor.open(at.protocol(), ec);
    if (!ec) s.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) s.acceptor.bind(at, ec);
    if (!ec) s.acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        s.Log("cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message());
        beast::error_code ignored;
        s.acceptor.close(ignored);
        return -1;
    }
    // Asked of the socket, since for port 0 the system has chosen the number.
    int bound = s.acceptor.local_endpoint().port();
    // Queued before the threads start, so that run finds the accept waiting.
    s.Accept();
    s.started = true;
    for (int i = 0; i < std::max(1, s.limits.threads); ++i) s.threads.emplace_back([&s] { s.io.run(); });
    return bound;
}

// Joins the server's threads, so it must not be called from one of them, such as from inside a
// handler.
void HttpServer::Stop() {
    Impl& s = *_impl;
    if (!s.started || s.stopped) return;
    s.stopped = true;
    s.stopping = true;
    asio::post(s.acceptor.get_executor(), [&s] {
        beast::error_code ignored;
        s.acceptor.close(ignored);
        s.acceptRetry.cancel();
    });
    // Declared outside the lock: a reference taken below may turn out to be the last, and the
    // connection's destructor locks the same mutex.
    std::vector<std::shared_ptr<Impl::Connection>> live;
    {
        std::lock_guard lock(s.mutex);
        for (auto& [id, weak] : s.open)
            if (auto c = weak.lock()) live.push_back(std::move(c));
    }
    for (auto& c : live) asio::post(c->Executor(), [c] { c->Drain(); });
    // These references would keep the connections registered and make the wait below last its full
    // time.
    live.clear();
    // Every request in flight ends within its time-outs; past them the threads stop regardless.
    auto bound = s.limits.header + s.limits.body * 2 + std::chrono::seconds(3);
    {
        std::unique_lock lock(s.mutex);
        // With the default limits the bound is 10 + 2 * 10 + 3 = 33 seconds; the destructor of the
        // last connection ends the wait sooner.
        s.allClosed.wait_for(lock, bound, [&s] { return s.open.empty(); });
    }
    s.io.stop();
    for (auto& t : s.threads) t.join();
    s.threads.clear();
    // Waits for answers still being computed, however long they take. What they post to the
    // stopped io_context is not run, only destroyed with it.
    s.workers.join();
}

int HttpServer::openConnections() const {
    std::lock_guard lock(_impl->mutex);
    return static_cast<int>(_impl->open.size());
}
uint64_t HttpServer::timeouts() const {
    return _impl->timeouts;
}
uint64_t HttpServer::refusedConnections() const {
    return _impl->refused;
}

}  // namespace srv
