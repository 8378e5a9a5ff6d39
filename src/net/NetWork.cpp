#include "net/NetWork.h"

#include <algorithm>
#include <exception>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "net/CheckAuditReq.h"
#include "net/Cryption.h"
#include "net/NetPlayer.h"
#include "net/NoCryption.h"
#include "net/SDKManager.h"

namespace {

constexpr char kContentType[] = "application/json;charset=utf-8";
constexpr float kDownloadTimeout = 5;

// Stops a download whose routine is dropped before the answer came.
class AbortOnExit {
  public:
    explicit AbortOnExit(std::shared_ptr<eng::HttpTransfer> transfer) : _transfer(std::move(transfer)) {}
    ~AbortOnExit() { _transfer->Abort(); }
    AbortOnExit(const AbortOnExit&) = delete;
    AbortOnExit& operator=(const AbortOnExit&) = delete;

  private:
    std::shared_ptr<eng::HttpTransfer> _transfer;
};

// Judges a finished plain download: only a 200 with text reaches the success action.
void Deliver(const eng::HttpTransfer& t, const std::string& url,
             const NetWork::CallbackHandler& successAction, const NetWork::ErrorHandler& errorAction) {
    try {
        if (t.networkError() || t.httpError() || t.status() != 200) {
            eng::Log::Error(
                "NetWork: download of " + url + " failed: " +
                (t.errorText().empty() ? "HTTP status " + std::to_string(t.status()) : t.errorText()));
            if (errorAction) errorAction();
            return;
        }
        if (!t.body().empty() && successAction) successAction(t.body());
    } catch (const std::exception& e) {
        eng::Log::Error("NetWork: handling the download of " + url + " failed: " + e.what());
        try {
            if (errorAction) errorAction();
        } catch (const std::exception& inner) {
            eng::Log::Error(std::string("NetWork: the error action failed too: ") + inner.what());
        }
    }
}

eng::Routine Download(eng::HttpRequest request, NetWork::CallbackHandler successAction,
                      NetWork::ErrorHandler errorAction) {
    std::shared_ptr<eng::HttpTransfer> transfer = eng::Http::Send(request);
    AbortOnExit guard(transfer);
    while (!transfer->done()) co_await eng::NextFrame{};
    Deliver(*transfer, request.url, successAction, errorAction);
}

}  // namespace

NetWork::NetWork()
    : Url(eng::Settings::GetString("Url", "http://127.0.0.1:8787/")),
      Timeout(eng::Settings::GetInt("Timeout", 10)),
      _cryption(std::make_shared<NoCryption>()) {}

std::string NetWork::KEY() {
    static constexpr char kBuiltInKey[] = "d5c39fa26e7b4c18";
    std::string key = eng::Settings::GetString("KEY", kBuiltInKey);
    if (key.size() != 16 && key.size() != 24 && key.size() != 32) {
        // The cipher would refuse it at the connect; the built-in key at least reaches our server.
        eng::Log::Error("NetWork: the KEY setting is not 16, 24 or 32 bytes long; the built-in key is used");
        return kBuiltInKey;
    }
    return key;
}

eng::HttpRequest NetWork::Prepare(const std::string& id, const std::string& json) const {
    return Prepare(id, json, *_cryption);
}

eng::HttpRequest NetWork::Prepare(const std::string& id, const std::string& json, ICryption& cryption) const {
    eng::HttpRequest r;
    r.method = "POST";
    r.timeoutSeconds = Timeout;
    if (json.empty()) {
        r.url = Url;
        r.headers = {{"Content-Type", kContentType}, {"url", id}, {"token", _token}};
    } else {
        r.url = Url + id;
        r.headers = {{"Content-Type", kContentType}, {"token", _token}};
        r.body = cryption.ConductEncryption(json);
    }
    return r;
}

const std::shared_ptr<ICryption>& NetWork::builtInCryption() {
    if (!_builtInCryption) _builtInCryption = std::make_shared<Cryption>(KEY());
    return _builtInCryption;
}

std::shared_ptr<::Request> NetWork::Start(eng::HttpRequest prepared, std::shared_ptr<ICryption> cryption,
                                          CallbackHandler callbackHandler, ErrorHandler errorHandler) {
    auto request = std::make_shared<::Request>(std::move(prepared), cryption);
    // Under a session, a refusal of the token comes under the built-in key.
    if (_connected && cryption == _cryption) {
        request->SetRefusalCryption(builtInCryption());
    }
    request->SetCallbackHandler(std::move(callbackHandler));
    request->SetErrorHandler(std::move(errorHandler));
    request->Send(static_cast<float>(Timeout));
    _requests.push_back(request);
    return request;
}

std::shared_ptr<IRequest> NetWork::Send(const std::string& id, const std::string& json,
                                        CallbackHandler callbackHandler, ErrorHandler errorHandler) {
    if (SDKManager::InAudit() && id != "checkaudit") return nullptr;
    return Start(Prepare(id, json), _cryption, std::move(callbackHandler), std::move(errorHandler));
}

void NetWork::SendReport(const std::string& id, const std::string& json) {
    if (SDKManager::InAudit() && id != "checkaudit") return;
    // Stored before it goes out: a run killed while the report is on its way sends it again, with
    // the same report id, and the server counts it once. Reports reach the server in the order
    // they were made, behind those still waiting.
    _outbox.Push({id, json});
    FlushOutbox();
}

bool NetWork::IsWorthResending(const ::Request* request) {
    // No answer of our server's (network down, time-out, a proxy's error page, a body that does
    // not read), or a session the server lost: sent again, under its report id. A report the
    // server read and refused would be refused again.
    if (!request || !request->answered()) return true;
    return request->Error() && request->Error()->errorCode == kSessionUnknown;
}

void NetWork::FlushOutbox() {
    if (_flushing || _outbox.empty()) return;
    Outbox::Entry entry = _outbox.front();
    std::shared_ptr<ICryption> cipher;
    if (entry.id == "checkaudit") {
        // Sent under the built-in key, as at start-up: it needs no session.
        cipher = builtInCryption();
    } else {
        // Other reports wait for the end of audit mode, and for a session.
        if (SDKManager::InAudit()) return;
        if (!_connected) {
            SessionLost();
            return;
        }
        cipher = _cryption;
    }
    _flushing = true;
    auto request = std::make_shared<std::weak_ptr<::Request>>();
    std::shared_ptr<::Request> started = Start(
        Prepare(entry.id, entry.json, *cipher), cipher,
        [this](const std::string&) {
            _flushing = false;
            _outbox.PopFront();
            FlushOutbox();
        },
        [this, request] {
            _flushing = false;
            std::shared_ptr<::Request> r = request->lock();
            OnOutboxFailed(r.get());
        });
    *request = started;
}

void NetWork::OnOutboxFailed(const ::Request* request) {
    _outboxWait = kOutboxRetrySeconds;
    if (IsWorthResending(request))
        return;  // tried again later (a lost session is mended first, by the frame's walk)
    // The server read the report and refused it: sending it again would be refused again.
    eng::Log::Error(
        "NetWork: the server did not take a waiting " + _outbox.front().id + " (" +
        (request->Error() ? std::to_string(request->Error()->errorCode) : std::string("unreadable answer")) +
        "); it is dropped");
    _outbox.PopFront();
    _outboxWait = 0;
}

void NetWork::SessionLost() {
    _connected = false;
    // Start-up owns the first connect (the player retries it from the message panel); only a
    // session we had is mended quietly.
    if (!_everConnected || _playerId.empty() || isConnecting) return;
    eng::Log::Info("NetWork: the server does not know this session; connecting again");
    Connect(_playerId, [this](bool ok) {
        if (ok)
            FlushOutbox();
        else
            _outboxWait = kOutboxRetrySeconds;
    });
}

std::optional<NetError> NetWork::ConsumeError() {
    if (_errors.empty()) return std::nullopt;
    NetError e = _errors.front();
    _errors.pop_front();
    return e;
}

void NetWork::Update(float deltaTime) {
    // By index against the live length: a request sent by a handler is advanced in this same walk.
    for (size_t i = 0; i < _requests.size(); ++i) {
        std::shared_ptr<::Request> r = _requests[i];
        r->Update(deltaTime);
        if (r->Remove()) {
            if (r->callBackHandler() && r->Error()) _errors.push_back(*r->Error());
            if (r->Error() && r->Error()->errorCode == kSessionUnknown) SessionLost();
            _remove.push_back(r);
        }
    }
    for (auto& r : _remove) std::erase(_requests, r);
    _remove.clear();
    if (!_flushing && !_outbox.empty()) {
        _outboxWait -= deltaTime;
        if (_outboxWait <= 0) {
            _outboxWait = kOutboxRetrySeconds;
            FlushOutbox();
        }
    }
}

eng::Routine NetWork::Request(std::string url, CallbackHandler successAction, ErrorHandler errorAction) {
    eng::HttpRequest r;
    r.url = std::move(url);
    r.timeoutSeconds = kDownloadTimeout;
    return Download(std::move(r), std::move(successAction), std::move(errorAction));
}

eng::Routine NetWork::Post(std::string url, CallbackHandler successAction, ErrorHandler errorAction,
                           std::map<std::string, std::string> dic) {
    eng::HttpRequest r;
    r.method = "POST";
    r.url = std::move(url);
    r.timeoutSeconds = kDownloadTimeout;
    r.headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=UTF-8"}};
    for (auto& [k, v] : dic) {
        if (!r.body.empty()) r.body += '&';
        r.body += k + "=" + v;
    }
    return Download(std::move(r), std::move(successAction), std::move(errorAction));
}

void NetWork::Connect(const std::string& playerID, std::function<void(bool)> ConnectBackCall) {
    if (SDKManager::InAudit()) {
        isConnecting = true;
        if (ConnectBackCall) ConnectBackCall(true);
        return;
    }
    if (isConnecting) return;
    connectBack = std::move(ConnectBackCall);
    _playerId = playerID;
    _connected = false;
    isConnecting = true;
    _cryption = std::make_shared<Cryption>(KEY());
    ConnectReq req{playerID, NetPlayer::GameId()};
    Send(
        "connect", eng::ToJson(req), [this](const std::string& json) { OnConnect(json); },
        [this] { OnConnectFailed(); });
}

void NetWork::OnConnect(const std::string& json) {
    ConnectResp resp;
    std::string error;
    if (!eng::FromJson(json, resp, &error)) {
        eng::Log::Error("NetWork: the connect answer is not readable: " + error);
        OnConnectFailed();
        return;
    }
    // The token goes out as a header value on every later request: a line break in it would
    // add header lines of the answer's choosing.
    if (std::any_of(resp.token.begin(), resp.token.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
        eng::Log::Error("NetWork: the connect answer's token has control characters; not used");
        OnConnectFailed();
        return;
    }
    std::shared_ptr<ICryption> sessionCipher;
    try {
        sessionCipher = std::make_shared<Cryption>(resp.signKey);
    } catch (const std::exception& e) {
        // A session key we cannot use would make every later message undecryptable.
        eng::Log::Error(std::string("NetWork: the connect answer's key is not usable: ") + e.what());
        OnConnectFailed();
        return;
    }
    _token = resp.token;
    _cryption = std::move(sessionCipher);
    NetPlayer::ApplyConnect(!resp.guest, resp.adCoin, resp.adCount);
    _connected = true;
    _everConnected = true;
    isConnecting = false;
    if (connectBack) {
        auto back = std::move(connectBack);
        connectBack = nullptr;
        back(true);
    }
    // Reports kept from a lost connection or an earlier run go out now.
    FlushOutbox();
}

void NetWork::OnConnectFailed() {
    isConnecting = false;
    auto back = std::move(connectBack);
    connectBack = nullptr;
    if (back) back(false);
}

void NetWork::SendAduit() {
    _cryption = std::make_shared<Cryption>(KEY());
    CheckAuditReq req{NetPlayer::GameId() + "-inAudit"};
    // Nobody reads the answer; one the server did not take waits in the outbox.
    SendReport("checkaudit", eng::ToJson(req));
}
