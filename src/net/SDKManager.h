#pragma once
// The game's only door to the native host. Calls go out by method name; the host's answers come
// back by method name (HandleHostMessage), queued from whichever thread the host used and delivered
// on the main thread between frames. Keeps the one pending handler of each kind of asynchronous
// request, applies the rewarded-video rules (cooldown, crediting, audit mode) and carries the audit
// flag.
#include <functional>
#include <string>
#include <vector>

#include "engine/Singleton.h"
#include "host/HostActivity.h"
#include "net/AdType.h"

namespace eng {
class Texture;
}

class SDKManager : public eng::SingletonBehaviour<SDKManager> {
  public:
    using RewardVideoCallback = std::function<void()>;
    using InteractionCallback = std::function<void()>;
    using FullScreenCallback = std::function<void(bool skip)>;
    using WloginCallback = std::function<void(const std::string& code)>;
    // The path of the picture the player picked, or empty when they picked none.
    using PickPhotoCallback = std::function<void(const std::string& path)>;

    // The name the host addresses the bridge object by when it calls back.
    static constexpr const char* kBridgeObjectName = "SDKManager";

    SDKManager();
    void Awake() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "SDKManager"; }

    // Audit mode. Static so that the table loader and the transport can read it before the bridge
    // object exists; there is one flag per run either way.
    static bool InAudit() { return _inAudit; }
    static void SetInAudit(bool inAudit) { _inAudit = inAudit; }
    static void SetInAuditFlag(bool inAudit) { _inAudit = inAudit; }
    // From the stored flag if there is one, else from the host's review date.
    void CheckAuditTime();
    // The built-in payload key.
    static std::string GetCryptionKey();

    // Calls to the host.
    int GetVersion();
    // callback runs only when the video paid out; unpaid (may be none) when it ended without
    // paying (refused by the cooldown, failed, closed early, or replaced by a newer request), so a
    // screen waiting for it can take presses again. Nothing is granted on that path.
    void PlayVideoAd(AdType adType, RewardVideoCallback callback, std::function<void()> unpaid = nullptr);
    void PlayFullScreenAd(FullScreenCallback callback);
    void PlayInteractionAd(InteractionCallback callback);
    void PlayFeedAd(std::function<void()> before = nullptr, std::function<void()> after = nullptr);
    void CloseFeedAd();
    void ShowRecommendationList();
    void SDKLogin(const std::string& playerId);
    void SDKRegister(const std::string& playerId);
    void Guide(int guideStep);
    void ClickLogin();
    void GameEntrance();
    void UIEvent(const std::string& window, const std::string& btn);
    bool BeCheckUpdate();
    bool BeCheckAudit();
    std::string GetAuditTime();
    std::string GetGameId();
    std::string GetAs();
    std::string GetVersionURL();
    void WLogin(WloginCallback callback);
    bool isWAppInstalled();
    // Asks the host for a picture of the player's own (the gallery; a dropped file on the desktop).
    void PickPhoto(PickPhotoCallback callback);

    // Writes the picture as PNG into the photo folder under a bare file name; false (logged) when
    // the name is not a bare file name or the write fails.
    bool SaveTexture(const eng::Texture& texture, const std::string& path);
    bool SaveTexture(const std::string& pngBytes, const std::string& path);
    // The folder pictures are saved into (the "photoFolder" build setting, or the desktop default).
    static std::string PhotoFolder();

    // Calls from the host (delivered on the main thread).
    void PlayVideoCallBack(const std::string& data);
    void PlayFullScreenCallBack(const std::string& msg);
    void PlayInteractionCallBack();
    void WLoginCallBack(const std::string& code);
    // An absolute file path, or empty (cancelled). Anything else is logged and ignored.
    void PickPhotoCallBack(const std::string& path);
    void GameQuit();
    // Dispatches one host call by the bridge method's name; unknown names are logged and dropped.
    void HandleHostMessage(const std::string& method, const std::string& arg);

    // A play script's `host request …` line (args from "request" on): asks the host as a screen of
    // the game would, so scripts can drive the host before every such screen exists. The answers
    // are logged. False and *error when the line names no request.
    bool HandleScriptRequest(const std::vector<std::string>& args, std::string& error);

    bool isShowFeed = false;

    // State a caller may need to look at (the win-a-phone screen, tests).
    bool hasPendingVideo() const { return static_cast<bool>(_rewardVideoCallback); }
    bool hasPendingPhoto() const { return static_cast<bool>(_pickPhotoCallback); }
    AdType pendingAdType() const { return _adType; }

  private:
    void callHost(const char* method, const HostArgs& args = {});
    eng::Routine feedAdFollowUp(float delay, std::function<void()> after);

    HostActivity* activity = nullptr;
    RewardVideoCallback _rewardVideoCallback;
    std::function<void()> _rewardVideoUnpaid;
    AdType _adType = static_cast<AdType>(0);
    FullScreenCallback _fullScreenCallback;
    InteractionCallback _interactionCallback;
    WloginCallback _wloginCallback;
    PickPhotoCallback _pickPhotoCallback;
    static inline bool _inAudit = false;
};
