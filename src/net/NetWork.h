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
    const std::shared_ptr<ICryption>& cryption() const { return _cryption; }

  private:
    eng::HttpRequest Prepare(const std::string& id, const std::string& json) const;
    void OnConnect(const std::string& json);
    void OnConnectFailed();

    std::vector<std::shared_ptr<::Request>> _requests;
    std::vector<std::shared_ptr<::Request>> _remove;
    std::string _token;
    bool _connected = false;
    std::deque<NetError> _errors;
    std::shared_ptr<ICryption> _cryption;
};
