#include "net/Request.h"

#include <exception>

#include "engine/Log.h"
#include "net/ServerAnswer.h"
#include "tables/LocalizationManager.h"

namespace {

// A throwing handler must not leave the request half-finished or stop the frame's walk.
template <class F, class... A>
void RunHandler(const F& handler, const std::string& url, A&&... args) {
    if (!handler) return;
    try {
        handler(std::forward<A>(args)...);
    } catch (const std::exception& e) {
        eng::Log::Error("NetWork: the handler of " + url + " failed: " + e.what());
    }
}

}  // namespace

Request::Request(eng::HttpRequest prepared, std::shared_ptr<ICryption> cryption)
    : _prepared(std::move(prepared)), _cryption(std::move(cryption)) {}

Request::~Request() {
    ReleaseTransfer();
}

NetError Request::TransportError() {
    const LocalizationManager* texts = LocalizationManager::Instance();
    return NetError{1000, texts ? texts->GetString("net_error") : "net_error", 1};
}

void Request::Send(float timeout) {
    if (_send) return;
    _send = true;
    _timeout = timeout;
    _request = eng::Http::Send(_prepared);
}

void Request::Cancel() {
    // Update returns at once from here on, so a request cancelled in flight calls neither handler.
    _remove = true;
    ReleaseTransfer();
}

void Request::ReleaseTransfer() {
    if (_request) _request->Abort();
    _request.reset();
}

void Request::Update(float deltaTime) {
    if (_remove) return;
    // Looked at before the clock, so an answer that is there in the last frame still counts.
    if (_request && _request->done()) {
        HandleAnswer();
        return;
    }
    if (!_send) return;
    // With a timeout of 10 and frames of 0.5 seconds, the 20th call reaches 0 and times out.
    _timeout -= deltaTime;
    if (_timeout <= 0) {
        _remove = true;
        // The transfer is stopped and its connection freed; the handlers stay attached, which is
        // how the manager knows to queue this error.
        ReleaseTransfer();
        eng::Log::Error("NetWork: " + _prepared.url + " timed out");
        ErrorHandler handler = _errorHandler;
        HandlerNetError(TransportError(), handler);
    }
}

void Request::HandleAnswer() {
    // Finished before any handler runs, so a handler that throws or sends cannot see it again.
    _remove = true;
    std::shared_ptr<eng::HttpTransfer> transfer = std::move(_request);
    CallbackHandler onSuccess = std::move(_callbackHandler);
    ErrorHandler onError = std::move(_errorHandler);
    _callbackHandler = nullptr;
    _errorHandler = nullptr;

    auto transportFailure = [&](const std::string& why) {
        eng::Log::Error("NetWork: " + _prepared.url + ": " + why);
        HandlerNetError(TransportError(), onError);
    };
    if (transfer->networkError() || transfer->httpError()) {
        transportFailure(transfer->errorText());
        return;
    }
    ServerAnswer answer = ServerAnswer::Read(*_cryption, _refusalCryption.get(), transfer->body());
    switch (answer.kind) {
        case ServerAnswer::Kind::Unreadable:
            // A 200 whose body is not our server's (a captive portal's page, a cut body) says
            // nothing about whether the server has the request.
            transportFailure(answer.why);
            return;
        case ServerAnswer::Kind::Success:
            _answered = true;
            RunHandler(onSuccess, _prepared.url, answer.msg);
            return;
        case ServerAnswer::Kind::Failure:
            _answered = true;
            _error = answer.error;
            RunHandler(onError, _prepared.url);
            return;
    }
}

void Request::HandlerNetError(const NetError& error, ErrorHandler& handler) {
    _error = error;
    RunHandler(handler, _prepared.url);
}
