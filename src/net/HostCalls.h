#pragma once
// The host's plain services, each one call by method name that answers at once: login and
// statistics notices, the update and review checks, the game id and the few device facts. The
// bridge (SDKManager::host()) holds the one set; the requests that answer later (adverts, the
// WeChat login) and their rules stay on the bridge.
#include <string>

#include "host/HostActivity.h"

class HostCalls {
  public:
    // The activity the calls go to; none drops them (logged).
    void attach(HostActivity* activity) { _activity = activity; }
    HostActivity* activity() const { return _activity; }
    // One call without an answer.
    void call(const char* method, const HostArgs& args = {});

    // The version number the installed game carries.
    int GetVersion();
    void ShowRecommendationList();
    void SDKLogin(const std::string& playerId);
    void SDKRegister(const std::string& playerId);
    void Guide(int guideStep);
    void ClickLogin();
    void GameEntrance();
    // A click of button btn in view window.
    void UIEvent(const std::string& window, const std::string& btn);
    bool BeCheckUpdate();
    bool BeCheckAudit();
    // The review date, "yyyy-MM-dd".
    std::string GetAuditTime();
    std::string GetGameId();
    // The host's secret, decrypted with the payload key ("" when it does not decrypt: logged).
    std::string GetAs();
    std::string GetVersionURL();
    bool isWAppInstalled();

  private:
    HostActivity* _activity = nullptr;
};
