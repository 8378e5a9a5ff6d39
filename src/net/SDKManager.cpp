#include "net/SDKManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/App.h"
#include "engine/DateTime.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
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
    // Falls back to the key itself, so a caller has something to show even when no texts are
    // loaded.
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

float feedAdDelaySeconds() {
    // 1.2 is passed as the fallback delay, in seconds.
    return Config::Get<float>("FeedAdDelaySeconds", 1.2f);
}

void openGameQuitView() {
    if (SDKManager::quitAsked().Emit() == 0)
        eng::Log::Error("SDKManager: no view manager to open the quit dialog");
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
    HostActivity* activity = HostActivity::Current();
    _host.attach(activity);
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
    HostActivity* activity = _host.activity();
    if (activity && Instance() == this && HostActivity::Current() == activity)
        activity->SetBridgeReceiver(nullptr);
    _host.attach(nullptr);
}

// ---- Audit flag and keys ----

void SDKManager::CheckAuditTime() {
    if (eng::Prefs::HasKey(kInAuditKey)) {
        _inAudit = eng::Prefs::GetInt(kInAuditKey) == 1;
        return;
    }
    std::string text = _host.GetAuditTime();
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

// ---- Requests the host answers later ----

void SDKManager::PlayVideoAd(AdType adType, RewardVideoCallback callback, std::function<void()> unpaid) {
    float left = adCooldownLeft();
    if (left > 0) {
        // Frame steps leave the countdown a hair above a whole second; that is still that second.
        int seconds = std::max(1, static_cast<int>(std::ceil(left - 1e-4f)));
        showTip(localizedFormat("adcdtiming", seconds));
        if (unpaid) unpaid();
        return;
    }
    eng::Log::Info("playVideoAd");
    // The host plays one video at a time: a screen still waiting for the old one hears it is over.
    if (auto old = std::exchange(_rewardVideoUnpaid, nullptr)) old();
    _rewardVideoCallback = std::move(callback);
    _rewardVideoUnpaid = std::move(unpaid);
    _adType = adType;
    _host.call("playVideoAd", {static_cast<int>(adType)});
}

void SDKManager::PlayFullScreenAd(FullScreenCallback callback) {
    _fullScreenCallback = std::move(callback);
    _host.call("playFullScreen");
}

void SDKManager::PlayInteractionAd(InteractionCallback callback) {
    _interactionCallback = std::move(callback);
    _host.call("showInteractionAd");
}

void SDKManager::PlayFeedAd(std::function<void()> before, std::function<void()> after) {
    if (before) before();
    _isShowFeed = true;
    _host.call("showFeedAd");
    StartRoutine(feedAdFollowUp(feedAdDelaySeconds(), std::move(after)));
}

// Both parameters are taken by value because the coroutine keeps them across the wait; references
// could outlive what they point to.
eng::Routine SDKManager::feedAdFollowUp(float delay, std::function<void()> after) {
    co_await eng::WaitSeconds{delay};
    if (after) after();
}

void SDKManager::CloseFeedAd() {
    if (!_isShowFeed) return;
    _isShowFeed = false;
    _host.call("closeFeedAd");
}

void SDKManager::WLogin(WloginCallback callback) {
    _wloginCallback = std::move(callback);
    _host.call("wLogin");
}

void SDKManager::PickPhoto(PickPhotoCallback callback) {
    _pickPhotoCallback = std::move(callback);
    _host.call("pickPhoto");
}

// ---- Calls from the host ----

void SDKManager::PlayVideoCallBack(const std::string& data) {
    eng::Log::Info("BackVideoAd");
    if (!_inAudit && data.empty()) {
        showTip(localizedText("rewardadfail"));
        _rewardVideoCallback = nullptr;
        if (auto unpaid = std::exchange(_rewardVideoUnpaid, nullptr)) unpaid();
        return;
    }
    _rewardVideoUnpaid = nullptr;
    creditWatchedAdvert(data, _adType);
    resetAdCooldown();
    // Taken out first: a handler that asks for another video keeps its new request.
    if (RewardVideoCallback handler = std::exchange(_rewardVideoCallback, nullptr)) handler();
}

void SDKManager::PlayFullScreenCallBack(const std::string& msg) {
    // Only the exact text "true" gives true; "True" or "1" gives false. Emptying the slot first
    // also means a repeated answer finds no handler and does nothing.
    if (FullScreenCallback handler = std::exchange(_fullScreenCallback, nullptr)) handler(msg == "true");
}

void SDKManager::PlayInteractionCallBack() {
    if (InteractionCallback handler = std::exchange(_interactionCallback, nullptr)) handler();
}

void SDKManager::WLoginCallBack(const std::string& code) {
    // The code is handed on unchanged, even when empty, so the handler has to deal with a refused
    // login.
    if (WloginCallback handler = std::exchange(_wloginCallback, nullptr)) handler(code);
}

void SDKManager::PickPhotoCallBack(const std::string& path) {
    if (!_pickPhotoCallback) {
        eng::Log::Error("SDKManager: the host answered a photo nobody asked for; ignored");
        return;
    }
    // A real host hands over a file it can read, named in full; anything else is not a path. The
    // request stays open for the host's proper answer (or the player's next pick).
    bool control =
        std::any_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (!path.empty() && (path.front() != '/' || control || path.size() > 4096)) {
        eng::Log::Error("SDKManager: the host's photo answer is not an absolute file path; ignored");
        return;
    }
    PickPhotoCallback handler = std::exchange(_pickPhotoCallback, nullptr);
    handler(path);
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
    else if (method == "PickPhotoCallBack")
        PickPhotoCallBack(arg);
    else if (method == "GameQuit")
        GameQuit();
    else
        eng::Log::Error("SDKManager: the host called an unknown method \"" + method + "\"");
}
