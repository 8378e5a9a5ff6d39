#pragma once
// The game's only door to the native host. Calls go out by method name; the host's answers come
// back by method name (HandleHostMessage), queued from whichever thread the host used and delivered
// on the main thread between frames. Keeps the one pending handler of each kind of asynchronous
// request, applies the rewarded-video rules (cooldown, audit mode) and carries the audit flag. What
// a paid video earns, the tips it has for the player and the host's back key are told through its
// signals; the bridge calls no screen and no record.
#include <functional>
#include <string>
#include <vector>

#include "engine/Signal.h"
#include "engine/Singleton.h"
#include "host/HostActivity.h"
#include "net/AdCooldown.h"
#include "net/AdType.h"
#include "net/HostCalls.h"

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
    // From the stored flag if there is one, else from the host's review date.
    void CheckAuditTime();
    // The built-in payload key.
    static std::string GetCryptionKey();

    // The advert cooldown the requests are checked against (the save store's); none: no wait.
    static void SetCooldown(AdCooldown* cooldown) { _cooldown = cooldown; }
    static AdCooldown* Cooldown() { return _cooldown; }

    // A rewarded video paid out (audit mode: even without advert information): the host's advert
    // information as JSON and the kind asked for. Told before the cooldown starts and the
    // requester's handler runs; the one listener credits the player (VideoPayout).
    static eng::Signal<const std::string&, AdType>& videoPaid();
    // A text for the player's floating tip (the tip view shows it).
    static eng::Signal<const std::string&>& tips();
    // The host's back key asked to leave the game (the view manager opens the quit dialog).
    static eng::Signal<>& quitAsked();

    // The host's plain services (answered at once).
    HostCalls& host() { return _host; }

    // The requests the host answers later, one pending handler of each kind.
    // callback runs only when the video paid out; unpaid (may be none) when it ended without
    // paying (refused by the cooldown, failed, closed early, or replaced by a newer request), so a
    // screen waiting for it can take presses again. Nothing is granted on that path.
    void PlayVideoAd(AdType adType, RewardVideoCallback callback, std::function<void()> unpaid = nullptr);
    void PlayFullScreenAd(FullScreenCallback callback);
    void PlayInteractionAd(InteractionCallback callback);
    void PlayFeedAd(std::function<void()> before = nullptr, std::function<void()> after = nullptr);
    void CloseFeedAd();
    void WLogin(WloginCallback callback);
    // Asks the host for a picture of the player's own (the gallery; a dropped file on the desktop).
    void PickPhoto(PickPhotoCallback callback);

    // Dispatches one host call by the bridge method's name (PlayVideoCallBack, PlayFullScreenCallBack,
    // PlayInteractionCallBack, WLoginCallBack, PickPhotoCallBack, GameQuit); unknown names are logged and
    // dropped.
    void HandleHostMessage(const std::string& method, const std::string& arg);

    // State a caller may need to look at (the win-a-phone screen, tests).
    bool isShowFeed() const { return _isShowFeed; }
    bool hasPendingVideo() const { return static_cast<bool>(_rewardVideoCallback); }
    bool hasPendingPhoto() const { return static_cast<bool>(_pickPhotoCallback); }
    AdType pendingAdType() const { return _adType; }

  private:
    // Calls from the host (delivered on the main thread).
    void PlayVideoCallBack(const std::string& data);
    void PlayFullScreenCallBack(const std::string& msg);
    void PlayInteractionCallBack();
    void WLoginCallBack(const std::string& code);
    // An absolute file path, or empty (cancelled). Anything else is logged and ignored.
    void PickPhotoCallBack(const std::string& path);
    void GameQuit();
    eng::Routine feedAdFollowUp(float delay, std::function<void()> after);

    HostCalls _host;
    bool _isShowFeed = false;
    RewardVideoCallback _rewardVideoCallback;
    std::function<void()> _rewardVideoUnpaid;
    AdType _adType = static_cast<AdType>(0);
    FullScreenCallback _fullScreenCallback;
    InteractionCallback _interactionCallback;
    WloginCallback _wloginCallback;
    PickPhotoCallback _pickPhotoCallback;
    static inline bool _inAudit = false;
    static inline AdCooldown* _cooldown = nullptr;
};
