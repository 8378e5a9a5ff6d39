#pragma once
// The WeChat side of withdrawal: binding the player's WeChat account (the host's login, then the
// server's "bindwechat") and sending a claimed tier to the server ("withdraw").
#include <string>

class WeChatUtil {
  public:
    // Binds with the ids already in the record, or asks the host's WeChat login for them first.
    static void BindWeChat();
    static void RealBindWeChat();
    // The host's login answer: "openid:userid", or empty when the login failed.
    static void WLoginCallback(const std::string& callbackJson);

    static void sendWithDraw(int id);
    static void WithDrawBack(const std::string& res);
    static void WithDrawErr();
};
