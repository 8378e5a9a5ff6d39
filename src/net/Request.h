#pragma once
// One server request in flight. Its answer is decrypted with the cipher that was current when it
// was made, unwrapped from the status envelope and handed to the success handler (the envelope's
// msg) or turned into a NetError for the error handler. Advanced once a frame by NetWork.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Http.h"
#include "engine/Json.h"
#include "net/ICryption.h"
#include "net/IRequest.h"
#include "net/NetError.h"

class Request : public IRequest {
  public:
    // The envelope of every answer: status "success" with the answer's JSON text in msg, or any
    // other status with a NetError's JSON text in msg.
    struct Response {
        std::string status;
        std::string msg;
        PINTU_JSON(Response, status, msg)
    };
    using CallbackHandler = std::function<void(const std::string&)>;
    using ErrorHandler = std::function<void()>;

    Request(eng::HttpRequest prepared, std::shared_ptr<ICryption> cryption);
    ~Request() override;
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    void SetCallbackHandler(CallbackHandler handler) { _callbackHandler = std::move(handler); }
    void SetErrorHandler(ErrorHandler handler) { _errorHandler = std::move(handler); }
    const CallbackHandler& callBackHandler() const { return _callbackHandler; }
    // The server refuses a token it does not know under the built-in key (it cannot know the
    // session's): an answer that does not open with the request's own cipher is tried with this.
    void SetRefusalCryption(std::shared_ptr<ICryption> cryption) { _refusalCryption = std::move(cryption); }

    // Starts the transfer once; timeout is counted down in frame time by Update.
    void Send(float timeout);
    void Update(float deltaTime);
    void Cancel() override;

    bool Remove() const { return _remove; }
    const std::optional<NetError>& Error() const { return _error; }
    const std::string& url() const { return _prepared.url; }
    // The server's own answer arrived: HTTP success with a body that reads as its envelope.
    bool answered() const { return _answered; }

    // The error every transport failure reports: 1000, the "net_error" text, action 1.
    static NetError TransportError();

  private:
    void HandleAnswer();
    void HandlerNetError(const NetError& error, ErrorHandler& handler);
    void ReleaseTransfer();

    eng::HttpRequest _prepared;
    std::shared_ptr<eng::HttpTransfer> _request;
    std::shared_ptr<ICryption> _cryption;
    std::shared_ptr<ICryption> _refusalCryption;
    CallbackHandler _callbackHandler;
    ErrorHandler _errorHandler;
    bool _remove = false;
    bool _answered = false;
    std::optional<NetError> _error;
    bool _send = false;
    float _timeout = 0;
};
