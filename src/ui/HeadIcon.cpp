/*
 * Serves picture requests strictly one after another: GetIcon queues them, and Update advances the
 * current transfer and takes the next request only once that one is finished. Pictures are cached
 * by full address, so a repeated request is answered without a download.
 */
#include "ui/HeadIcon.h"

#include "engine/Log.h"
#include "engine/Texture.h"

void HeadIcon::GetIcon(const std::string& url, Handler handler) {
    _requests.push_back(std::make_shared<Request>(url + kSizeSuffix, std::move(handler)));
}

void HeadIcon::Update(float) {
    if (_current) {
        advance(*_current);
        if (!_current->_remove) return;
    }
    _current = nullptr;
    if (_requests.empty()) return;
    _current = _requests.front();
    _requests.pop_front();
    auto hit = _cache.find(_current->_url);
    if (hit != _cache.end()) {
        Handler handler = std::move(_current->_handler);
        _current->_sprite = hit->second;
        // Marked finished before the handler runs, so a handler that inspects the current request
        // sees its final state.
        _current->_remove = true;
        if (handler) handler(_current->_url, hit->second);
        return;
    }
    eng::HttpRequest get;
    get.url = _current->_url;
    get.timeoutSeconds = 10;
    _current->_request = eng::Http::Send(get);
}

void HeadIcon::advance(Request& r) {
    if (r._remove || !r._request || !r._request->done()) return;
    std::shared_ptr<eng::HttpTransfer> done = std::move(r._request);
    Handler handler = std::move(r._handler);
    r._remove = true;
    // On a failed download the handler is not called and nothing is cached, so asking again
    // downloads again.
    if (done->networkError() || done->httpError()) {
        r._error = done->networkError() ? done->errorText() : "HTTP " + std::to_string(done->status());
        eng::Log::Error("head icon download failed: " + r._url + " (" + r._error + ")");
        return;
    }
    eng::TexturePtr tex = eng::Texture::FromEncoded(done->body(), r._url);
    if (!tex) {
        r._error = "not a picture";
        return;
    }
    r._sprite = eng::Sprite::FromTexture(tex, r._url, {0, 0});
    _cache[r._url] = r._sprite;
    if (handler) handler(r._url, r._sprite);
}
