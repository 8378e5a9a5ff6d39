// HTTP in the browser, behind the same transfer interface as libcurl's on the desktop: the page's
// fetch() with an AbortController per transfer, so that an abort or a time-out really stops it
// and nothing arrives for a transfer that is gone; the body is read as a stream and cut off at
// the cap. The browser runs the transfers; Http::Poll, once a frame, takes what has finished.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Http.h"

// clang-format off
EM_JS(void, pintu_http_start, (int id, const char* method, const char* url, const char* headers,
                               const char* body, int bodyLen, double timeoutMs, double maxBytes), {
    const all = (globalThis.pintuHttp = globalThis.pintuHttp || new Map());
    const t = { done: false, outcome: 0, status: 0, chunks: [], size: 0, error: "", why: 0,
                controller: new AbortController(), timer: 0 };
    all.set(id, t);
    const finish = (outcome, error) => {
        if (t.done) return;
        t.done = true;
        t.outcome = outcome;
        t.error = error || "";
        if (t.timer) clearTimeout(t.timer);
    };
    let init;
    try {
        // Header and init building sits inside the try because Headers.append throws on a
        // malformed name or value. The failure then becomes outcome 1 on the stored entry, which
        // the next Poll takes like any other result, instead of an exception reaching the C++
        // caller.
        const h = new Headers();
        for (const kv of JSON.parse(UTF8ToString(headers))) h.append(kv[0], kv[1]);
        init = { method: UTF8ToString(method), headers: h, signal: t.controller.signal, cache: "no-store",
                 credentials: "same-origin" };
        // fetch refuses a body on GET and HEAD, so one given for those is dropped. slice copies
        // the bytes out of the game's memory, since the request's string may be gone before the
        // browser sends them.
        if (init.method !== "GET" && init.method !== "HEAD") init.body = HEAPU8.slice(body, body + bodyLen);
    } catch (e) {
        finish(1, String(e && e.message || e));
        return;
    }
    if (timeoutMs > 0) t.timer = setTimeout(() => { t.why = 2; t.controller.abort(); }, timeoutMs);
    fetch(UTF8ToString(url), init).then(async (r) => {
        t.status = r.status;
        if (r.body) {
            const reader = r.body.getReader();
            for (;;) {
                const part = await reader.read();
                if (part.done) break;
                const value = part.value;
                t.size += value.length;
                // Checked before the chunk is kept: with a cap of 1000, chunks of 600 and 500 make
                // 1100 and end the transfer with outcome 3, while exactly 1000 passes.
                if (t.size > maxBytes) {
                    t.why = 3;
                    t.controller.abort();
                    // This path returns normally and never reaches the catch, so the outcome is
                    // set here; finish ignores every call after the first.
                    finish(3, "");
                    return;
                }
                t.chunks.push(value);
            }
        }
        finish(0, "");
    }).catch((e) => finish(t.why || 1, String(e && e.message || e)));
});

// The entry leaves the map first, so a later take cannot find it. Callbacks still running hold t
// themselves and finish an object nobody reads. An unknown id does nothing.
EM_JS(void, pintu_http_abort, (int id), {
    const all = globalThis.pintuHttp;
    const t = all && all.get(id);
    if (!t) return;
    all.delete(id);
    t.why = 4;
    if (!t.done) t.controller.abort();
});

// -1 while the transfer runs; then its outcome, with the body and the error text in memory the
// caller frees.
EM_JS(int, pintu_http_take, (int id, int* status, char** body, int* size, char** error), {
    const all = globalThis.pintuHttp;
    const t = all && all.get(id);
    if (!t) return 1;
    if (!t.done) return -1;
    all.delete(id);
    HEAP32[status >> 2] = t.status;
    let bytes = 0;
    if (t.outcome === 0) {
        // At least one byte is asked for, so that an empty answer does not depend on what
        // malloc(0) returns.
        bytes = _malloc(Math.max(1, t.size));
        let at = bytes;
        for (const c of t.chunks) { HEAPU8.set(c, at); at += c.length; }
        HEAP32[size >> 2] = t.size;
    }
    HEAP32[body >> 2] = bytes;
    const n = lengthBytesUTF8(t.error) + 1;
    const text = _malloc(n);
    stringToUTF8(t.error, text, n);
    HEAP32[error >> 2] = text;
    return t.outcome;
});
// clang-format on

namespace eng {
namespace {

// The values must match the numbers given to finish() in the script above. The script's 4, an
// abort from this side, has no name here because its entry is already deleted.
enum Outcome { kAnswered = 0, kNetworkError = 1, kTimedOut = 2, kTooLarge = 3 };

// The map's shared_ptr keeps a transfer alive until Poll or Shutdown drops it, even if the caller
// lets go of its own.
struct WebState {
    int nextId = 1;
    std::map<int, std::shared_ptr<HttpTransfer>> active;
};

WebState& S() {
    static WebState s;
    return s;
}

// The handle is no real pointer but the transfer's id; ids start at 1, so null can mean that there
// is none.
int IdOf(void* handle) {
    return static_cast<int>(reinterpret_cast<intptr_t>(handle));
}

}  // namespace

HttpTransfer::~HttpTransfer() {
    Release();
}

void HttpTransfer::Release() {
    if (_easy) {
        pintu_http_abort(IdOf(_easy));
        _easy = nullptr;
    }
}

// The transfer stays in the active map until the next Poll, so aborting while the map is being
// walked, as Shutdown does, invalidates no iterator.
void HttpTransfer::Abort() {
    if (_done) return;
    _done = true;
    _networkError = true;
    _error = "aborted";
    Release();
}

std::shared_ptr<HttpTransfer> Http::Send(const HttpRequest& r) {
    auto& st = S();
    auto t = std::shared_ptr<HttpTransfer>(new HttpTransfer());
    int id = st.nextId++;
    t->_easy = reinterpret_cast<void*>(static_cast<intptr_t>(id));
    t->_maxBody = r.maxBodyBytes;
    nlohmann::json headers = nlohmann::json::array();
    for (auto& [k, v] : r.headers) headers.push_back({k, v});
    // The headers cross as an array of pairs, such as [["Accept","text/plain"]], which keeps
    // repeated names. Invalid UTF-8 is replaced, where a plain dump would throw.
    std::string headerText = headers.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Seconds become milliseconds (1.5 gives 1500); zero or less is passed as 0, which sets no
    // timer.
    pintu_http_start(id, r.method.c_str(), r.url.c_str(), headerText.c_str(), r.body.data(),
                     static_cast<int>(r.body.size()), r.timeoutSeconds > 0 ? r.timeoutSeconds * 1000 : 0,
                     static_cast<double>(r.maxBodyBytes));
    st.active[id] = t;
    return t;
}

void Http::Poll() {
    auto& st = S();
    for (auto it = st.active.begin(); it != st.active.end();) {
        HttpTransfer& t = *it->second;
        if (t._done) {  // aborted since the last poll
            it = st.active.erase(it);
            continue;
        }
        int status = 0, size = 0;
        char* body = nullptr;
        char* error = nullptr;
        int outcome = pintu_http_take(it->first, &status, &body, &size, &error);
        if (outcome < 0) {
            ++it;
            continue;
        }
        // The take has already deleted the script's entry, so the handle is cleared and Release
        // has nothing left to abort.
        t._easy = nullptr;
        t._done = true;
        std::string errorText = error ? error : "";
        if (outcome == kAnswered) {
            t._status = status;
            if (body) t._body.assign(body, static_cast<size_t>(size));
            // A 404 still counts as answered: status and body are kept, and only the error text is
            // added.
            if (status >= 400) t._error = "HTTP status " + std::to_string(status);
        } else {
            t._networkError = true;
            t._timedOut = outcome == kTimedOut;
            t._tooLarge = outcome == kTooLarge;
            t._error = outcome == kTooLarge
                           ? "the answer is larger than " + std::to_string(t._maxBody) + " bytes"
                       : outcome == kTimedOut ? "timed out"
                       : errorText.empty()    ? "network error"
                                              : errorText;
        }
        // Both blocks came from the script's _malloc and were copied above; a failed transfer
        // leaves body null, which free accepts.
        std::free(body);
        std::free(error);
        it = st.active.erase(it);
    }
}

size_t Http::ActiveCount() {
    return S().active.size();
}

// The browser cannot be waited on; transfers move while the page's event loop runs.
void Http::Wait(int) {}

void Http::Shutdown() {
    auto& st = S();
    for (auto& [id, t] : st.active) t->Abort();
    st.active.clear();
}

}  // namespace eng
