#include "engine/Http.h"

// The functions are called through pointers loaded at run time; curl's type-checking macros would
// stand in the way of taking their addresses.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <new>

#include "engine/Log.h"

namespace eng {
namespace {

// libcurl and the two dozen libraries it brings (TLS, SSH, LDAP, Kerberos, …) are loaded when the
// first transfer starts, not with the program: a start-up that has not asked for anything yet does
// not wait for them.
struct Curl {
    bool loaded = false;
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;

    Curl() {
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            Log::Error(std::string("HTTP: libcurl could not be loaded (") + (why ? why : "unknown") +
                       "); install the Debian package libcurl4");
            return;
        }
        bool all = true;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            all = all && fn;
        };
        get(global_init, "curl_global_init");
        get(multi_init, "curl_multi_init");
        get(multi_cleanup, "curl_multi_cleanup");
        get(multi_add_handle, "curl_multi_add_handle");
        get(multi_remove_handle, "curl_multi_remove_handle");
        get(multi_perform, "curl_multi_perform");
        get(multi_info_read, "curl_multi_info_read");
        get(multi_poll, "curl_multi_poll");
        get(easy_init, "curl_easy_init");
        get(easy_cleanup, "curl_easy_cleanup");
        get(easy_setopt, "curl_easy_setopt");
        get(easy_getinfo, "curl_easy_getinfo");
        get(easy_strerror, "curl_easy_strerror");
        get(slist_append, "curl_slist_append");
        get(slist_free_all, "curl_slist_free_all");
        if (!all) Log::Error("HTTP: the libcurl found lacks functions the game uses");
        // Kept loaded for the rest of the run.
        loaded = all;
    }
};

const Curl& C() {
    static Curl c;
    return c;
}

struct MultiState {
    CURLM* multi = nullptr;
    std::vector<std::shared_ptr<HttpTransfer>> active;
    // Sent, not started yet: they start at the next poll.
    std::vector<std::shared_ptr<HttpTransfer>> pending;
    bool started = false;
    // The multi handle, made (with the library loaded) when the first transfer starts.
    bool Start() {
        if (!started) {
            started = true;
            if (C().loaded) {
                C().global_init(CURL_GLOBAL_DEFAULT);
                multi = C().multi_init();
            }
        }
        return multi != nullptr;
    }
    ~MultiState() {
        for (auto& t : active) t->Abort();
        for (auto& t : pending) t->Abort();
        active.clear();
        pending.clear();
        if (multi) C().multi_cleanup(multi);
    }
};

MultiState& State() {
    static MultiState s;
    return s;
}

}  // namespace

size_t HttpTransfer::Write(char* ptr, size_t size, size_t n, void* self) {
    auto* t = static_cast<HttpTransfer*>(self);
    size_t bytes = size * n;
    // Returning less than was given makes curl end the transfer; nothing may throw through curl.
    if (bytes > t->_maxBody - std::min(t->_maxBody, t->_body.size())) {
        t->_tooLarge = true;
        return 0;
    }
    try {
        t->_body.append(ptr, bytes);
    } catch (const std::bad_alloc&) {
        t->_tooLarge = true;
        return 0;
    }
    return bytes;
}

HttpTransfer::~HttpTransfer() {
    Release();
}

void HttpTransfer::Release() {
    _request.reset();
    if (_easy) {
        C().multi_remove_handle(State().multi, _easy);
        C().easy_cleanup(_easy);
        _easy = nullptr;
    }
    if (_headers) {
        C().slist_free_all(static_cast<curl_slist*>(_headers));
        _headers = nullptr;
    }
}

void HttpTransfer::Finish(int code) {
    _done = true;
    if (code != CURLE_OK) {
        _networkError = true;
        _timedOut = code == CURLE_OPERATION_TIMEDOUT;
        _error = _tooLarge    ? "the answer is larger than " + std::to_string(_maxBody) + " bytes"
                 : _errbuf[0] ? _errbuf
                              : C().easy_strerror(static_cast<CURLcode>(code));
    } else {
        C().easy_getinfo(_easy, CURLINFO_RESPONSE_CODE, &_status);
        if (_status >= 400) _error = "HTTP status " + std::to_string(_status);
    }
    Release();
}

void HttpTransfer::Abort() {
    if (_done) return;
    _done = true;
    _networkError = true;
    _error = "aborted";
    Release();
}

std::shared_ptr<HttpTransfer> Http::Send(const HttpRequest& r) {
    auto t = std::shared_ptr<HttpTransfer>(new HttpTransfer());
    t->_request = std::make_unique<HttpRequest>(r);
    State().pending.push_back(t);
    return t;
}

void HttpTransfer::Start() {
    auto& st = State();
    std::unique_ptr<HttpRequest> request = std::move(_request);
    const HttpRequest& r = *request;
    const Curl& c = C();
    CURL* e = st.Start() ? c.easy_init() : nullptr;
    if (!e) {
        _done = true;
        _networkError = true;
        _error = "HTTP client unavailable";
        return;
    }
    _easy = e;
    c.easy_setopt(e, CURLOPT_URL, r.url.c_str());
    c.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    c.easy_setopt(e, CURLOPT_ERRORBUFFER, _errbuf);
    _maxBody = r.maxBodyBytes;
    c.easy_setopt(e, CURLOPT_WRITEFUNCTION, HttpTransfer::Write);
    c.easy_setopt(e, CURLOPT_WRITEDATA, this);
    c.easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    if (r.timeoutSeconds > 0)
        c.easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeoutSeconds * 1000));
    double connect = r.connectTimeoutSeconds > 0 ? r.connectTimeoutSeconds
                                                 : (r.timeoutSeconds > 0 ? r.timeoutSeconds : 10);
    c.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect * 1000));
    curl_slist* headers = nullptr;
    for (auto& [k, v] : r.headers) {
        // "Name;" is curl's way of sending a header with an empty value.
        std::string line = v.empty() ? k + ";" : k + ": " + v;
        headers = c.slist_append(headers, line.c_str());
    }
    if (r.method == "POST") {
        c.easy_setopt(e, CURLOPT_POST, 1L);
        c.easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        c.easy_setopt(e, CURLOPT_COPYPOSTFIELDS, r.body.c_str());
        headers = c.slist_append(headers, "Expect:");
    } else if (r.method != "GET") {
        c.easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    }
    _headers = headers;
    if (headers) c.easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    c.easy_setopt(e, CURLOPT_PRIVATE, this);
    if (c.multi_add_handle(st.multi, e) != CURLM_OK) {
        _done = true;
        _networkError = true;
        _error = "could not start the transfer";
        Release();
    }
}

// Starts what was sent since the last poll.
void Http::StartPending() {
    auto& st = State();
    if (st.pending.empty()) return;
    std::vector<std::shared_ptr<HttpTransfer>> starting;
    starting.swap(st.pending);
    for (auto& t : starting) {
        if (t->done()) continue;  // aborted before it started
        t->Start();
        if (!t->done()) st.active.push_back(t);
    }
}

void Http::Poll() {
    StartPending();
    auto& st = State();
    if (!st.multi) return;
    // Drop transfers aborted since the last poll.
    st.active.erase(std::remove_if(st.active.begin(), st.active.end(), [](auto& t) { return t->done(); }),
                    st.active.end());
    if (st.active.empty()) return;
    const Curl& c = C();
    int running = 0;
    c.multi_perform(st.multi, &running);
    int left = 0;
    while (CURLMsg* m = c.multi_info_read(st.multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        HttpTransfer* t = nullptr;
        c.easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &t);
        if (t) t->Finish(m->data.result);
    }
    st.active.erase(std::remove_if(st.active.begin(), st.active.end(), [](auto& t) { return t->done(); }),
                    st.active.end());
}

size_t Http::ActiveCount() {
    auto& st = State();
    size_t n = st.active.size();
    for (auto& t : st.pending) n += !t->done();
    return n;
}

void Http::Wait(int maxMs) {
    StartPending();
    auto& st = State();
    if (st.multi && !st.active.empty()) C().multi_poll(st.multi, nullptr, 0, maxMs, nullptr);
}

void Http::Shutdown() {
    auto& st = State();
    for (auto& t : st.active) t->Abort();
    for (auto& t : st.pending) t->Abort();
    st.active.clear();
    st.pending.clear();
}

}  // namespace eng
