#include "net/SDKManager.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "engine/App.h"
#include "engine/DateTime.h"
#include "engine/Device.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "engine/Texture.h"
#include "net/Cryption.h"
#include "net/NetWork.h"
#include "tables/Config.h"
#include "tables/LocalizationManager.h"

namespace {

constexpr const char* kInAuditKey = "InAudit38qmdvw";

// ---- What this class tells or asks the rest of the game. ----

float adCooldownLeft() {
    AdCooldown* cooldown = SDKManager::Cooldown();
    return cooldown ? cooldown->ADCDTimes() : 0;
}

void resetAdCooldown() {
    if (AdCooldown* cooldown = SDKManager::Cooldown())
        cooldown->ResetADCDTime();
    else
        eng::Log::Error("SDKManager: no save store to start the advert cooldown in");
}

void creditWatchedAdvert(const std::string& data, AdType type) {
    if (SDKManager::videoPaid().Emit(data, type) == 0)
        eng::Log::Error("SDKManager: nothing credits the paid advert (no video payout)");
}

std::string localizedText(const std::string& key) {
    if (LocalizationManager* texts = LocalizationManager::Instance()) return texts->GetString(key);
    eng::Log::Error("SDKManager: no texts loaded for " + key);
    return key;
}

std::string localizedFormat(const std::string& key, int value) {
    if (LocalizationManager* texts = LocalizationManager::Instance())
        return texts->GetStringFormat(key, value);
    eng::Log::Error("SDKManager: no texts loaded for " + key);
    return key + " " + std::to_string(value);
}

void showTip(const std::string& text) {
    if (SDKManager::tips().Emit(text) == 0)
        eng::Log::Info("SDKManager: no tip view on screen; not shown: " + text);
}

void showTipByKey(const std::string& key) {
    showTip(localizedText(key));
}

float feedAdDelaySeconds() {
    return Config::Get<float>("FeedAdDelaySeconds", 1.2f);
}

void openGameQuitView() {
    if (SDKManager::quitAsked().Emit() == 0)
        eng::Log::Error("SDKManager: no view manager to open the quit dialog");
}

// A file name for the photo folder: no folder part, nothing that climbs out of it.
bool isBareFileName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

SDKManager::SDKManager() = default;

eng::Signal<const std::string&, AdType>& SDKManager::videoPaid() {
    static eng::Signal<const std::string&, AdType> paid;
    return paid;
}

eng::Signal<const std::string&>& SDKManager::tips() {
    static eng::Signal<const std::string&> tips;
    return tips;
}

eng::Signal<>& SDKManager::quitAsked() {
    static eng::Signal<> quit;
    return quit;
}

void SDKManager::Awake() {
    // Only the instance talks to the host; a stray second object stays deaf.
    if (Instance() != this) return;
    activity = HostActivity::Current();
    if (!activity) {
        eng::Log::Error("SDKManager: there is no host activity; host calls are dropped");
        return;
    }
    activity->SetBridgeReceiver([](const std::string& method, const std::string& arg) {
        // Any thread: the host's call waits in the frame loop's queue and runs between frames.
        eng::App::Get().Post([method, arg] {
            if (SDKManager* bridge = SDKManager::Instance()) {
                bridge->HandleHostMessage(method, arg);
            } else {
                eng::Log::Error("SDKManager: host call " + method + " arrived with no bridge object");
            }
        });
    });
}

void SDKManager::OnDestroy() {
    // The host may already be gone at the end of the run (it clears Current when it goes).
    if (activity && Instance() == this && HostActivity::Current() == activity)
        activity->SetBridgeReceiver(nullptr);
    activity = nullptr;
}

void SDKManager::callHost(const char* method, const HostArgs& args) {
    if (!activity) {
        eng::Log::Error(std::string("SDKManager: no host activity for ") + method);
        return;
    }
    activity->Call(method, args);
}

// ---- Audit flag and keys ----

void SDKManager::CheckAuditTime() {
    if (eng::Prefs::HasKey(kInAuditKey)) {
        _inAudit = eng::Prefs::GetInt(kInAuditKey) == 1;
        return;
    }
    std::string text = GetAuditTime();
    auto date = eng::DateTime::ParseExact(text, "yyyy-MM-dd");
    if (!date) {
        eng::Log::Error("SDKManager: the host's audit date \"" + text +
                        "\" is not yyyy-MM-dd; audit flag unchanged");
        return;
    }
    if (*date > eng::Clock::Now()) _inAudit = true;
}

std::string SDKManager::GetCryptionKey() {
    return NetWork::KEY();
}

// ---- Calls to the host ----

int SDKManager::GetVersion() {
    if (!activity) {
        eng::Log::Error("SDKManager: no host activity for getVersion");
        return 0;
    }
    return activity->CallInt("getVersion", {});
}

void SDKManager::PlayVideoAd(AdType adType, RewardVideoCallback callback) {
    float left = adCooldownLeft();
    if (left > 0) {
        // Frame steps leave the countdown a hair above a whole second; that is still that second.
        int seconds = std::max(1, static_cast<int>(std::ceil(left - 1e-4f)));
        showTip(localizedFormat("adcdtiming", seconds));
        return;
    }
    eng::Log::Info("playVideoAd");
    _rewardVideoCallback = std::move(callback);
    _adType = adType;
    callHost("playVideoAd", {static_cast<int>(adType)});
}

void SDKManager::PlayFullScreenAd(FullScreenCallback callback) {
    _fullScreenCallback = std::move(callback);
    callHost("playFullScreen");
}

void SDKManager::PlayInteractionAd(InteractionCallback callback) {
    _interactionCallback = std::move(callback);
    callHost("showInteractionAd");
}

void SDKManager::PlayFeedAd(std::function<void()> before, std::function<void()> after) {
    if (before) before();
    isShowFeed = true;
    callHost("showFeedAd");
    StartRoutine(feedAdFollowUp(feedAdDelaySeconds(), std::move(after)));
}

eng::Routine SDKManager::feedAdFollowUp(float delay, std::function<void()> after) {
    co_await eng::WaitSeconds{delay};
    if (after) after();
}

void SDKManager::CloseFeedAd() {
    if (!isShowFeed) return;
    isShowFeed = false;
    callHost("closeFeedAd");
}

void SDKManager::ShowRecommendationList() {
    callHost("showRecommendationList");
}
void SDKManager::SDKLogin(const std::string& playerId) {
    callHost("SDKLogin", {playerId});
}
void SDKManager::SDKRegister(const std::string& playerId) {
    callHost("SDKRegister", {playerId});
}
void SDKManager::Guide(int guideStep) {
    callHost("guide", {guideStep});
}
void SDKManager::ClickLogin() {
    callHost("clickLogin");
}
void SDKManager::GameEntrance() {
    callHost("gameEntrance");
}
void SDKManager::UIEvent(const std::string& window, const std::string& btn) {
    callHost("uiEvent", {window, btn});
}

bool SDKManager::BeCheckUpdate() {
    if (!activity) return false;
    return activity->CallBool("checkUpdate", {});
}

bool SDKManager::BeCheckAudit() {
    if (!activity) return false;
    return activity->CallBool("checkAudit", {});
}

bool SDKManager::isWAppInstalled() {
    if (!activity) return false;
    return activity->CallBool("isWAppInstalled", {});
}

std::string SDKManager::GetAuditTime() {
    return activity ? activity->CallString("auditTime", {}) : "";
}
std::string SDKManager::GetGameId() {
    return activity ? activity->CallString("getGameId", {}) : "";
}
std::string SDKManager::GetVersionURL() {
    return activity ? activity->CallString("getVersionURL", {}) : "";
}

std::string SDKManager::GetAs() {
    std::string answer = activity ? activity->CallString("getAs", {}) : "";
    try {
        return Cryption(GetCryptionKey()).ConductDecrypt(answer);
    } catch (const CryptionError& e) {
        eng::Log::Error(std::string("SDKManager: the host's getAs answer does not decrypt (") + e.what() +
                        ")");
        return "";
    }
}

void SDKManager::WLogin(WloginCallback callback) {
    _wloginCallback = std::move(callback);
    callHost("wLogin");
}

// ---- Pictures ----

std::string SDKManager::PhotoFolder() {
    std::string folder = eng::Settings::GetString("photoFolder", "");
    if (!folder.empty()) return folder;
    std::filesystem::path pictures;
    if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg) {
        pictures = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        pictures = std::filesystem::path(home) / "Pictures";
    } else {
        pictures = std::filesystem::path(eng::Prefs::DataDir()) / "Pictures";
    }
    return (pictures / "KVphoto").string();
}

bool SDKManager::SaveTexture(const eng::Texture& texture, const std::string& path) {
    std::optional<std::string> png = eng::Device::EncodePNG(texture);
    if (!png) {
        eng::Log::Error("SDKManager: the picture " + texture.name() + " does not encode as PNG; not saved");
        return false;
    }
    return SaveTexture(*png, path);
}

bool SDKManager::SaveTexture(const std::string& pngBytes, const std::string& path) {
    if (!isBareFileName(path)) {
        eng::Log::Error("SDKManager: refusing to save a picture as \"" + path + "\": not a bare file name");
        return false;
    }
    // The device write makes the folder when it is missing and never leaves half a picture.
    std::string target = (std::filesystem::path(PhotoFolder()) / path).string();
    std::string error;
    if (!eng::Device::WriteFile(target, pngBytes, &error)) {
        eng::Log::Error("SDKManager: the picture was not saved (" + error + ")");
        return false;
    }
    showTipByKey("save_success");
    return true;
}

// ---- Calls from the host ----

void SDKManager::PlayVideoCallBack(const std::string& data) {
    eng::Log::Info("BackVideoAd");
    if (!_inAudit && data.empty()) {
        showTip(localizedText("rewardadfail"));
        _rewardVideoCallback = nullptr;
        return;
    }
    creditWatchedAdvert(data, _adType);
    resetAdCooldown();
    // Taken out first: a handler that asks for another video keeps its new request.
    if (RewardVideoCallback handler = std::exchange(_rewardVideoCallback, nullptr)) handler();
}

void SDKManager::PlayFullScreenCallBack(const std::string& msg) {
    if (FullScreenCallback handler = std::exchange(_fullScreenCallback, nullptr)) handler(msg == "true");
}

void SDKManager::PlayInteractionCallBack() {
    if (InteractionCallback handler = std::exchange(_interactionCallback, nullptr)) handler();
}

void SDKManager::WLoginCallBack(const std::string& code) {
    if (WloginCallback handler = std::exchange(_wloginCallback, nullptr)) handler(code);
}

void SDKManager::GameQuit() {
    openGameQuitView();
}

void SDKManager::HandleHostMessage(const std::string& method, const std::string& arg) {
    if (method == "PlayVideoCallBack")
        PlayVideoCallBack(arg);
    else if (method == "PlayFullScreenCallBack")
        PlayFullScreenCallBack(arg);
    else if (method == "PlayInteractionCallBack")
        PlayInteractionCallBack();
    else if (method == "WLoginCallBack")
        WLoginCallBack(arg);
    else if (method == "GameQuit")
        GameQuit();
    else
        eng::Log::Error("SDKManager: the host called an unknown method \"" + method + "\"");
}

bool SDKManager::HandleScriptRequest(const std::vector<std::string>& args, std::string& error) {
    std::string what = args.size() > 1 ? args[1] : "";
    if (what == "video") {
        int type = args.size() > 2 ? std::atoi(args[2].c_str()) : 0;
        if (args.size() != 3 || type < 1 || type > 4) {
            error = "host request video: the advert kind 1 to 4";
            return false;
        }
        PlayVideoAd(static_cast<AdType>(type), [type] {
            eng::Log::Info("script: the rewarded video of kind " + std::to_string(type) + " paid out");
        });
    } else if (what == "fullscreen") {
        PlayFullScreenAd([](bool skip) {
            eng::Log::Info(std::string("script: the full-screen advert closed, skip ") +
                           (skip ? "true" : "false"));
        });
    } else if (what == "interaction") {
        PlayInteractionAd([] { eng::Log::Info("script: the interstitial advert closed"); });
    } else if (what == "feed") {
        PlayFeedAd();
    } else if (what == "closefeed") {
        CloseFeedAd();
    } else if (what == "recommend") {
        ShowRecommendationList();
    } else if (what == "wlogin") {
        WLogin([](const std::string& code) {
            // The answer carries the player's WeChat ids: say only whether one came.
            eng::Log::Info(code.empty() ? "script: the WeChat login was refused"
                                        : "script: the WeChat login answered");
        });
    } else {
        error = "host request: video KIND, fullscreen, interaction, feed, closefeed, recommend or wlogin";
        return false;
    }
    return true;
}
