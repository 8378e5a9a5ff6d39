#pragma once
// The host the game runs beside in a browser: every method is answered by the page's host object
// (window.pintu.host, web/host.js), so that a web advert or login SDK is plugged in by giving the
// page another object with the same methods. Asynchronous answers come back through
// window.pintu.answer(callback, arg), which reaches the bridge like a native host's message.
#include <string>

#include "host/HostActivity.h"

class WebHost : public HostActivity {
  public:
    WebHost();
    ~WebHost() override;
    void Call(const std::string& method, const HostArgs& args) override;
    int CallInt(const std::string& method, const HostArgs& args) override;
    bool CallBool(const std::string& method, const HostArgs& args) override;
    std::string CallString(const std::string& method, const HostArgs& args) override;
};
