/*
 * Runs HTTP requests side by side on one shared curl multi handle. Send sets up an easy handle,
 * attaches it and puts the transfer in the active list; Poll then drives the network work, finds a
 * finished transfer through the pointer stored on its handle and lets Finish record the outcome.
 * Curl holds raw pointers to the transfer, so the list's shared_ptr must keep it alive until its
 * handle is released, even if the caller drops theirs. Finish and Abort both end in Release, and
 * Poll removes entries that are done.
 */
#include "engine/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <new>

#include "engine/Log.h"

namespace eng {
namespace {

struct MultiState {
    CURLM* multi = nullptr;
    std::vector<std::shared_ptr<HttpTransfer>> active;
    MultiState() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }
    // Easy handles must leave the multi handle before it is cleaned up, so the transfers are
    // aborted first.
    ~MultiState() {
        for (auto& t : active) t->Abort();
        active.clear();
        if (multi) curl_multi_cleanup(multi);
    }
};

MultiState& State() {
    static MultiState s;
    return s;
}

}  // namespace

size_t HttpTransfer::Write(char* ptr, size_t size, size_t n, void* self) {
    auto* t = static_cast<HttpTransfer*>(self);
    // The room left is computed with min so that the unsigned subtraction cannot wrap. With a
    // limit of 10 and 8 bytes held, 2 are left, and a piece of 3 is refused whole.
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

// The easy handle goes first, since curl uses the header list for as long as the handle has it.
// Nulling both pointers makes a second call, such as the destructor's after Finish, do nothing.
void HttpTransfer::Release() {
    if (_easy) {
        curl_multi_remove_handle(State().multi, _easy);
        curl_easy_cleanup(_easy);
        _easy = nullptr;
    }
    if (_headers) {
        curl_slist_free_all(static_cast<curl_slist*>(_headers));
        _headers = nullptr;
    }
}

void HttpTransfer::Finish(int code) {
    _done = true;
    if (code != CURLE_OK) {
        _networkError = true;
        _timedOut = code == CURLE_OPERATION_TIMEDOUT;
        // A body refused by Write reaches here as curl's general write error, so the flag set
        // there decides the message.
        _tooLarge = _tooLarge || code == CURLE_FILESIZE_EXCEEDED;
        _error = _tooLarge    ? "the answer is larger than " + std::to_string(_maxBody) + " bytes"
                 : _errbuf[0] ? _errbuf
                              : curl_easy_strerror(static_cast<CURLcode>(code));
    } else {
        // The status must be read before Release, which destroys the handle.
        curl_easy_getinfo(_easy, CURLINFO_RESPONSE_CODE, &_status);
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
    auto& st = State();
    auto t = std::shared_ptr<HttpTransfer>(new HttpTransfer());
    CURL* e = curl_easy_init();
    if (!e || !st.multi) {
        t->_done = true;
        t->_networkError = true;
        t->_error = "HTTP client unavailable";
        if (e) curl_easy_cleanup(e);
        return t;
    }
    t->_easy = e;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->_errbuf);
    t->_maxBody = r.maxBodyBytes;
    // An answer that announces a longer body is refused before any of it is read.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, HttpTransfer::Write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    if (r.timeoutSeconds > 0)
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeoutSeconds * 1000));
    // With no connect time-out of its own, a request with a total of 5 s also gets 5 s to connect;
    // with neither set it gets 10 s.
    double connect = r.connectTimeoutSeconds > 0 ? r.connectTimeoutSeconds
                                                 : (r.timeoutSeconds > 0 ? r.timeoutSeconds : 10);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect * 1000));
    curl_slist* headers = nullptr;
    for (auto& [k, v] : r.headers) {
        // "Name;" is curl's way of sending a header with an empty value.
        std::string line = v.empty() ? k + ";" : k + ": " + v;
        headers = curl_slist_append(headers, line.c_str());
    }
    if (r.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        // Curl copies the body here, so the request may go away after Send. The size must already
        // be set, or curl would measure the body as text and stop at a zero byte.
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, r.body.c_str());
        // A name with nothing after the colon removes the header: curl then does not wait for a
        // "100 Continue" before sending a larger body.
        headers = curl_slist_append(headers, "Expect:");
    } else if (r.method != "GET") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    }
    t->_headers = headers;
    if (headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (curl_multi_add_handle(st.multi, e) != CURLM_OK) {
        t->_done = true;
        t->_networkError = true;
        t->_error = "could not start the transfer";
        t->Release();
        return t;
    }
    st.active.push_back(t);
    return t;
}

void Http::Poll() {
    auto& st = State();
    if (!st.multi) return;
    // Drop transfers aborted since the last poll.
    st.active.erase(std::remove_if(st.active.begin(), st.active.end(), [](auto& t) { return t->done(); }),
                    st.active.end());
    if (st.active.empty()) return;
    int running = 0;
    curl_multi_perform(st.multi, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(st.multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        HttpTransfer* t = nullptr;
        curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &t);
        // The result is passed by value because Finish removes the easy handle, after which the
        // message is no longer valid.
        if (t) t->Finish(m->data.result);
    }
    // Finished transfers are dropped only after the message loop, which reaches them through raw
    // pointers.
    st.active.erase(std::remove_if(st.active.begin(), st.active.end(), [](auto& t) { return t->done(); }),
                    st.active.end());
}

size_t Http::ActiveCount() {
    return State().active.size();
}

void Http::Wait(int maxMs) {
    auto& st = State();
    if (st.multi && !st.active.empty()) curl_multi_poll(st.multi, nullptr, 0, maxMs, nullptr);
}

void Http::Shutdown() {
    auto& st = State();
    for (auto& t : st.active) t->Abort();
    st.active.clear();
}

}  // namespace eng
