#pragma once
// The game's transport to its server: each message is a POST whose JSON payload goes through the
// payload cipher; requests are advanced once a frame and their handlers run on the main thread.
// Also the plain GET download and form post routines of start-up.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Http.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "net/ConnectReq.h"
#include "net/ConnectResp.h"
#include "net/ICryption.h"
#include "net/IRequest.h"
#include "net/NetError.h"
#include "net/Outbox.h"
#include "net/Request.h"

class NetWork : public eng::SingletonBehaviour<NetWork> {
  public:
    using ConnectReq = ::ConnectReq;
    using ConnectResp = ::ConnectResp;
    using CallbackHandler = ::Request::CallbackHandler;
    using ErrorHandler = ::Request::ErrorHandler;

    NetWork();
    const char* TypeName() const override { return "NetWork"; }

    // The built-in payload key (build setting "KEY").
    static std::string KEY();

    // Base address; the message id is appended to it as it is, so it ends with the path prefix.
    std::string Url;
    // Seconds a server request may take, at the HTTP layer and in frame time.
    int Timeout = 10;
    bool isConnecting = false;
    std::function<void(bool)> connectBack;

    // Sends one message; none (and no handler ever runs) when audit mode refuses it.
    std::shared_ptr<IRequest> Send(const std::string& id, const std::string& json,
                                   CallbackHandler callbackHandler, ErrorHandler errorHandler);
    // Sends a report whose answer nobody reads ("addadcount", "checkaudit") through the outbox:
    // stored with a new report id, sent now (an "addadcount" once there is a session), and sent
    // again with the same id until the server answers it (tried every kOutboxRetrySeconds, and
    // after each connect).
    void SendReport(const std::string& id, const std::string& json);
    bool Connected() const { return _connected; }
    // The oldest queued error of a timed-out request that had a success handler, or none.
    std::optional<NetError> ConsumeError();

    // Plain GET download, run as a routine (5 s time-out, no cipher).
    static eng::Routine Request(std::string url, CallbackHandler successAction, ErrorHandler errorAction);
    // Form post of dic in key order, run as a routine.
    static eng::Routine Post(std::string url, CallbackHandler successAction, ErrorHandler errorAction,
                             std::map<std::string, std::string> dic);

    // The connect exchange: installs the server's token and payload key.
    void Connect(const std::string& playerID, std::function<void(bool)> ConnectBackCall);
    // Tells the server this client runs in audit mode; the answer is never read.
    void SendAduit();

    void Update(float deltaTime) override;

    size_t requestCount() const { return _requests.size(); }
    Outbox& outbox() { return _outbox; }
    // Seconds between two tries of the outbox while the server does not answer.
    static constexpr float kOutboxRetrySeconds = 10;
    // The server's answer to a token it does not know.
    static constexpr int kSessionUnknown = 4002;
    const std::shared_ptr<ICryption>& cryption() const { return _cryption; }

  private:
    eng::HttpRequest Prepare(const std::string& id, const std::string& json) const;
    eng::HttpRequest Prepare(const std::string& id, const std::string& json, ICryption& cryption) const;
    std::shared_ptr<::Request> Start(eng::HttpRequest prepared, std::shared_ptr<ICryption> cryption,
                                     CallbackHandler callbackHandler, ErrorHandler errorHandler);
    // Sends the oldest waiting report; the next one follows when the server has taken it.
    void FlushOutbox();
    // The cipher of the built-in key, made once: reports sent without a session, and the reading
    // of a refused token.
    const std::shared_ptr<ICryption>& builtInCryption();
    void OnOutboxFailed(const ::Request* request);
    static bool IsWorthResending(const ::Request* request);
    // A 4002 answer: the server no longer knows our token (it was restarted or the session
    // expired). Connect again quietly with the last player id.
    void SessionLost();
    void OnConnect(const std::string& json);
    void OnConnectFailed();

    std::vector<std::shared_ptr<::Request>> _requests;
    std::vector<std::shared_ptr<::Request>> _remove;
    std::string _token;
    bool _connected = false;
    std::deque<NetError> _errors;
    std::shared_ptr<ICryption> _cryption;
    std::shared_ptr<ICryption> _builtInCryption;
    Outbox _outbox;
    bool _flushing = false;
    bool _everConnected = false;
    float _outboxWait = 0;
    std::string _playerId;
};
