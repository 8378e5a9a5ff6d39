#pragma once
// The host the game runs beside on the desktop. Its answers (update and audit checks, review date,
// game id, version number and version document address, WeChat installed) come from a JSON config;
// adverts, the recommendation list and the WeChat login are overlays the player answers, or a play
// script with `host …` lines; the photo picker takes a file dropped on the window. Statistics calls
// are appended to events.jsonl.
#include <optional>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/Node.h"
#include "host/HostActivity.h"

class DesktopHost : public HostActivity {
  public:
    struct Config {
        bool checkUpdate = true;
        bool checkAudit = true;
        std::string auditTime = "2020-01-01";
        std::string gameId = "pintu-desktop";
        int version = 1;
        // Empty: the game server's own ("version.json" beside the messages, from --Url).
        std::string versionURL;
        bool isWAppInstalled = true;
        // Plain text; answered to "getAs" encrypted with the payload key, as a real host does.
        std::string as = "pintu-desktop-as";
        // How long a rewarded video runs before closing it pays out.
        float videoSeconds = 3;
        // What the login prompt answers when the player agrees: "openid:userid".
        std::string wechatCode = "desktop-openid:desktop-userid";
        std::vector<std::string> recommendations = {"消消乐", "连连看", "数独"};
        PINTU_JSON(Config, checkUpdate, checkAudit, auditTime, gameId, version, versionURL, isWAppInstalled,
                   as, videoSeconds, wechatCode, recommendations)
    };

    // Reads the config file; a missing file gives the defaults, a malformed one is logged and gives
    // the defaults too.
    static Config LoadConfig(const std::string& path);
    // The same, strict: nullopt and *error when the file cannot be read or is not a host config.
    static std::optional<Config> ReadConfig(const std::string& path, std::string* error);

    DesktopHost(Config config, std::string eventsPath);
    ~DesktopHost() override;

    void Call(const std::string& method, const HostArgs& args) override;
    int CallInt(const std::string& method, const HostArgs& args) override;
    bool CallBool(const std::string& method, const HostArgs& args) override;
    std::string CallString(const std::string& method, const HostArgs& args) override;

    // What is waiting for the player.
    bool videoPending() const { return _video.has_value(); }
    // Seconds the rewarded video still runs (0 once it may be closed with pay).
    float videoSecondsLeft() const;
    bool fullScreenPending() const { return _fullScreen; }
    bool interactionPending() const { return _interaction; }
    bool wloginPending() const { return _wlogin; }
    bool recommendationShown() const { return _recommendation; }
    bool feedShown() const { return _feed; }
    bool photoPending() const { return _photo; }

    // The player's answers (overlay buttons and play scripts end up here).
    void AnswerVideo(bool paid);
    // Closing the video as the player does: pays only once it has run to the end.
    void CloseVideo();
    // Watching the video to its end: it pays out as soon as the countdown is over.
    void WatchVideoToTheEnd();
    // Once a frame (the overlay calls it): answers what has run its course.
    void Update();
    void AnswerFullScreen(const std::string& msg);
    void AnswerInteraction();
    // code "openid:userid", or empty when the player refuses.
    void AnswerWLogin(const std::string& code);
    void CloseRecommendation();
    // The photo picker's answer: a file (made absolute), or empty when the player picks none.
    void AnswerPhoto(const std::string& path);
    // A file dropped on the window: the picked photo while the picker waits, ignored otherwise.
    void DropFile(const std::string& path);
    // The back key: the host asks the game whether to quit.
    void BackKey();

    // A play script's `host …` line (args without the word "host"). False and *error when the line
    // makes no sense or nothing is waiting for that answer.
    bool HandleScriptCommand(const std::vector<std::string>& args, std::string& error);

    // A plausible advert info for a paid-out video (every field set, ints as numbers).
    std::string MakeAdInfo(int adType);

    // The overlay the player answers through, made on the first request (null until then).
    class DesktopHostOverlay* overlay() const;

    const Config& config() const { return _config; }
    const std::string& eventsPath() const { return _eventsPath; }

  private:
    void recordEvent(const std::string& method, const HostArgs& args);
    void changed();
    // Closes a pending window and calls the bridge back, once.
    void answer(bool& pending, const char* callback, const std::string& arg);

    struct VideoRequest {
        int adType = 0;
        float startedAt = 0;
        // The player watches it to the end and then closes it.
        bool watchToEnd = false;
    };

    Config _config;
    std::string _eventsPath;
    std::optional<VideoRequest> _video;
    bool _fullScreen = false;
    bool _interaction = false;
    bool _wlogin = false;
    bool _recommendation = false;
    bool _feed = false;
    bool _photo = false;
    int _shows = 0;
    eng::NodeRef _overlayNode;
};
