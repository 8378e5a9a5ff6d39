#include "net/HostCalls.h"

#include "engine/Log.h"
#include "net/Cryption.h"
#include "net/NetWork.h"

void HostCalls::call(const char* method, const HostArgs& args) {
    if (!_activity) {
        eng::Log::Error(std::string("SDKManager: no host activity for ") + method);
        return;
    }
    _activity->Call(method, args);
}

int HostCalls::GetVersion() {
    if (!_activity) {
        eng::Log::Error("SDKManager: no host activity for getVersion");
        return 0;
    }
    return _activity->CallInt("getVersion", {});
}

void HostCalls::ShowRecommendationList() {
    call("showRecommendationList");
}
void HostCalls::SDKLogin(const std::string& playerId) {
    call("SDKLogin", {playerId});
}
void HostCalls::SDKRegister(const std::string& playerId) {
    call("SDKRegister", {playerId});
}
void HostCalls::Guide(int guideStep) {
    call("guide", {guideStep});
}
void HostCalls::ClickLogin() {
    call("clickLogin");
}
void HostCalls::GameEntrance() {
    call("gameEntrance");
}
void HostCalls::UIEvent(const std::string& window, const std::string& btn) {
    call("uiEvent", {window, btn});
}

bool HostCalls::BeCheckUpdate() {
    if (!_activity) return false;
    return _activity->CallBool("checkUpdate", {});
}

bool HostCalls::BeCheckAudit() {
    if (!_activity) return false;
    return _activity->CallBool("checkAudit", {});
}

bool HostCalls::isWAppInstalled() {
    if (!_activity) return false;
    return _activity->CallBool("isWAppInstalled", {});
}

std::string HostCalls::GetAuditTime() {
    return _activity ? _activity->CallString("auditTime", {}) : "";
}
std::string HostCalls::GetGameId() {
    return _activity ? _activity->CallString("getGameId", {}) : "";
}
std::string HostCalls::GetVersionURL() {
    return _activity ? _activity->CallString("getVersionURL", {}) : "";
}

std::string HostCalls::GetAs() {
    std::string answer = _activity ? _activity->CallString("getAs", {}) : "";
    try {
        return Cryption(NetWork::KEY()).ConductDecrypt(answer);
    } catch (const CryptionError& e) {
        eng::Log::Error(std::string("SDKManager: the host's getAs answer does not decrypt (") + e.what() +
                        ")");
        return "";
    }
}
