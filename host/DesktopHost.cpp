#include "host/DesktopHost.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/App.h"
#include "engine/Crypto.h"
#include "engine/DateTime.h"
#include "engine/Display.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "host/DesktopHostOverlay.h"
#include "net/AAdInfo.h"

namespace {

constexpr const char* kDefaultPayloadKey = "d5c39fa26e7b4c18";

// Joins the words from index from onwards with single spaces: {"wlogin", "a", "b"} from 1 gives "a
// b". A from at or past the end gives an empty string.
std::string joined(const std::vector<std::string>& words, size_t from) {
    std::string out;
    for (size_t i = from; i < words.size(); ++i) {
        if (i > from) out += ' ';
        out += words[i];
    }
    return out;
}

}  // namespace

DesktopHost::Config DesktopHost::LoadConfig(const std::string& path) {
    Config config;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        eng::Log::Info("desktop host: no config at " + path + "; using the defaults");
        return config;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!eng::FromJson(text.str(), config, &error)) {
        eng::Log::Error("desktop host: " + path + " is not a valid host config (" + error +
                        "); using the defaults");
        // A fresh Config, not the local one, so that values a failed parse may already have
        // written do not mix with the defaults.
        return Config{};
    }
    return config;
}

std::optional<DesktopHost::Config> DesktopHost::ReadConfig(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    Config config;
    // The parser reports into a local string, so the caller may pass a null error and still get
    // nullopt.
    std::string why;
    if (!eng::FromJson(text.str(), config, &why)) {
        if (error) *error = path + " is not a valid host config (" + why + ")";
        return std::nullopt;
    }
    return config;
}

DesktopHost::DesktopHost(Config config, std::string eventsPath)
    : _config(std::move(config)), _eventsPath(std::move(eventsPath)) {
    // The window's Escape is this desktop's back key.
    eng::Display::SetBackKeyHandler([this] { BackKey(); });
    // A file dropped on the window is the desktop's photo picker.
    eng::Display::SetDropFileHandler([this](const std::string& path) { DropFile(path); });
}

DesktopHost::~DesktopHost() {
    eng::Display::SetBackKeyHandler(nullptr);
    eng::Display::SetDropFileHandler(nullptr);
    // The overlay's buttons point at us.
    if (_overlayNode) {
        _overlayNode->SetActive(false);
        _overlayNode->Destroy();
    }
}

// Looks the component up through the node reference each time and keeps no pointer to it.
// changed() takes null as the sign to build one.
DesktopHostOverlay* DesktopHost::overlay() const {
    return _overlayNode ? _overlayNode->GetComponent<DesktopHostOverlay>() : nullptr;
}

void DesktopHost::changed() {
    DesktopHostOverlay* view = overlay();
    if (!view) {
        view = DesktopHostOverlay::Create(eng::App::Get().Root(), this);
        _overlayNode = view->node()->Ref();
    }
    // Sync ends in this host's own Update, so a watched video whose time is up can be answered
    // from inside this call. That enters changed() again, but with _video already empty, so it
    // goes no deeper.
    view->Sync();
}

// ---- Methods the game calls ----

void DesktopHost::Call(const std::string& method, const HostArgs& args) {
    if (method == "playVideoAd") {
        int type = !args.empty() && std::holds_alternative<int>(args[0]) ? std::get<int>(args[0]) : 0;
        // A new request replaces one still showing, as a real advert network does.
        _video = VideoRequest{type, eng::App::Get().time()};
    } else if (method == "playFullScreen") {
        _fullScreen = true;
    } else if (method == "showInteractionAd") {
        _interaction = true;
    } else if (method == "showFeedAd") {
        _feed = true;
    } else if (method == "closeFeedAd") {
        _feed = false;
    } else if (method == "showRecommendationList") {
        _recommendation = true;
    } else if (method == "wLogin") {
        _wlogin = true;
    } else if (method == "pickPhoto") {
        _photo = true;
    } else if (method == "SDKLogin" || method == "SDKRegister" || method == "guide" ||
               method == "clickLogin" || method == "gameEntrance" || method == "uiEvent") {
        recordEvent(method, args);
        return;
    } else {
        eng::Log::Error("desktop host: no method " + method);
        return;
    }
    changed();
}

// Like its bool and string siblings, answers an unknown name with an empty value (here 0) and a
// log line, so a misspelt method shows up in the log.
int DesktopHost::CallInt(const std::string& method, const HostArgs& args) {
    if (method == "getVersion") return _config.version;
    eng::Log::Error("desktop host: no int method " + method);
    return 0;
}

bool DesktopHost::CallBool(const std::string& method, const HostArgs& args) {
    if (method == "checkUpdate") return _config.checkUpdate;
    if (method == "checkAudit") return _config.checkAudit;
    if (method == "isWAppInstalled") return _config.isWAppInstalled;
    eng::Log::Error("desktop host: no bool method " + method);
    return false;
}

std::string DesktopHost::CallString(const std::string& method, const HostArgs& args) {
    if (method == "auditTime") return _config.auditTime;
    if (method == "getGameId") return _config.gameId;
    if (method == "getVersionURL") return _config.versionURL;
    if (method == "getAs") {
        std::string error;
        // The settings' KEY wins over the built-in one. The cipher is symmetric, so whoever opens
        // the answer needs the same key.
        auto sealed =
            eng::AesEcbEncrypt(eng::Settings::GetString("KEY", kDefaultPayloadKey), _config.as, &error);
        if (!sealed) {
            eng::Log::Error("desktop host: cannot seal the getAs answer (" + error + ")");
            return "";
        }
        // The encrypted bytes are arbitrary binary; Base64 turns them into plain text that fits a
        // string answer.
        return eng::Base64Encode(*sealed);
    }
    eng::Log::Error("desktop host: no string method " + method);
    return "";
}

// Appends one JSON object per call, its fields in the order they are set here. Ints stay numbers
// and strings stay strings: the arguments 3 and "ok" become [3,"ok"].
void DesktopHost::recordEvent(const std::string& method, const HostArgs& args) {
    nlohmann::ordered_json line;
    line["time"] = eng::Clock::Now().Format("yyyy-MM-dd HH:mm:ss");
    line["method"] = method;
    line["args"] = nlohmann::ordered_json::array();
    for (const HostArg& a : args) {
        if (std::holds_alternative<int>(a))
            line["args"].push_back(std::get<int>(a));
        else
            line["args"].push_back(std::get<std::string>(a));
    }
    std::error_code ec;
    std::filesystem::path path(_eventsPath);
    // A bare file name has no directory to make. Failure goes into ec instead of throwing and is
    // left to the stream check below.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // One whole line per write, appended, so a crash never leaves a torn record behind.
    std::ofstream out(_eventsPath, std::ios::binary | std::ios::app);
    // With no indentation, and line breaks inside strings escaped, a record stays on one line. The
    // replace handler swaps invalid UTF-8 for a substitute character, where the default would
    // throw.
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // Flushed before the check, since a write error may only appear once the buffer is handed to
    // the system.
    out.flush();
    if (!out) eng::Log::Error("desktop host: cannot append to " + _eventsPath);
}

// ---- The player's answers ----

float DesktopHost::videoSecondsLeft() const {
    // Zero also means that no video is showing, so callers that act on it test _video first. With
    // a 3 second video started at 10, time 11.5 leaves 1.5 and time 13 leaves 0.
    if (!_video) return 0;
    float left = _config.videoSeconds - (eng::App::Get().time() - _video->startedAt);
    // Frame steps do not add up to whole seconds exactly; a hair of a second left is none.
    return left > 1e-3f ? left : 0;
}

void DesktopHost::AnswerVideo(bool paid) {
    if (!_video) return;
    // Copied out because reset() destroys the request, and the advert info still needs the type.
    int type = _video->adType;
    _video.reset();
    changed();
    // The empty string tells the game that nothing was earned; a paid video sends the advert info
    // as JSON.
    SendToBridge("PlayVideoCallBack", paid ? MakeAdInfo(type) : "");
}

void DesktopHost::CloseVideo() {
    if (!_video) return;
    // The countdown alone decides: a 3 second video closed after 2 seconds is answered as unpaid,
    // after 3 as paid.
    AnswerVideo(videoSecondsLeft() <= 0);
}

void DesktopHost::WatchVideoToTheEnd() {
    if (!_video) return;
    _video->watchToEnd = true;
    // Settles a video that has already run out within this call. Otherwise the mark stays, and a
    // later frame's Update pays.
    Update();
}

void DesktopHost::Update() {
    // Without watchToEnd a finished video stays open until someone closes it.
    if (_video && _video->watchToEnd && videoSecondsLeft() <= 0) AnswerVideo(true);
}

// Works on the caller's flag by reference, so the single-flag windows share one path. If nothing
// is pending it does nothing, which keeps a second click from sending a second callback.
void DesktopHost::answer(bool& pending, const char* callback, const std::string& arg) {
    if (!pending) return;
    // Cleared before the bridge is called: should the game ask for the same window again during
    // the callback, clearing afterwards would wipe out that new request.
    pending = false;
    changed();
    SendToBridge(callback, arg);
}

void DesktopHost::AnswerFullScreen(const std::string& msg) {
    answer(_fullScreen, "PlayFullScreenCallBack", msg);
}

void DesktopHost::AnswerInteraction() {
    answer(_interaction, "PlayInteractionCallBack", "");
}

void DesktopHost::AnswerWLogin(const std::string& code) {
    answer(_wlogin, "WLoginCallBack", code);
}

// Closing the list sends nothing to the game, and calling it with no list open merely syncs the
// overlay again.
void DesktopHost::CloseRecommendation() {
    _recommendation = false;
    changed();
}

void DesktopHost::AnswerPhoto(const std::string& path) {
    if (!_photo) return;
    std::string full;
    if (!path.empty()) {
        std::error_code ec;
        full = std::filesystem::absolute(path, ec).lexically_normal().string();
        if (ec) full = path;
    }
    answer(_photo, "PickPhotoCallBack", full);
}

void DesktopHost::DropFile(const std::string& path) {
    if (!_photo) {
        eng::Log::Info("desktop host: a file was dropped with no photo asked for; ignored");
        return;
    }
    AnswerPhoto(path);
}

void DesktopHost::BackKey() {
    SendToBridge("GameQuit", "");
}

std::string DesktopHost::MakeAdInfo(int adType) {
    // The counter keeps show ids apart even when two are made within the same clock tick: the
    // first ends in -1, the next in -2.
    ++_shows;
    AAdInfo info;
    info.a_networkFirmId = 15;
    info.a_adSourceId = "desktop-source-1";
    info.a_adSourceIndex = 0;
    info.a_ecpm = "32.5";
    info.a_headerBiddingAdSource = 0;
    info.a_showId = "desktop-" + std::to_string(eng::Clock::Now().Ticks()) + "-" + std::to_string(_shows);
    info.a_publisherRevenue = 0;
    info.a_currency = "CNY";
    info.a_country = 86;
    info.a_placementId = "desktop-reward-video";
    info.a_adFormat = 1;
    info.a_ecpmPrecision = "publisher_defined";
    info.a_adNetworkType = 1;
    info.a_networkPlacementId = "desktop-network-reward";
    info.a_ecpmLevel = 1;
    info.a_segmentId = "0";
    // Carries the type the game passed to playVideoAd; apart from this and the show id, the fields
    // are constants.
    info.a_scenarioId = adType;
    info.a_scenarioRewardName = "adCoin";
    info.a_scenarioRewardNumber = 1;
    info.a_subChannel = "desktop";
    info.a_channel = 1;
    info.a_customRule = "{}";
    return eng::ToJson(info);
}

// ---- Play scripts ----

bool DesktopHost::HandleScriptCommand(const std::vector<std::string>& argsIn, std::string& error) {
    std::vector<std::string> args = argsIn;
    if (!args.empty() && args[0] == "host") args.erase(args.begin());
    if (args.empty()) {
        error = "host: say what to answer (video, fullscreen, interaction, wlogin, recommend, photo, back)";
        return false;
    }
    const std::string& what = args[0];
    std::string rest = joined(args, 1);
    auto nothingWaiting = [&](const char* kind) {
        error = std::string("host: no ") + kind + " is waiting for an answer";
        return false;
    };
    if (what == "video") {
        if (!_video) return nothingWaiting("rewarded video");
        if (rest == "pay")
            WatchVideoToTheEnd();
        else if (rest == "fail")
            AnswerVideo(false);
        else if (rest == "close")
            CloseVideo();
        else {
            error = "host video: pay (watch to the end), fail (the advert fails) or close (now), not \"" +
                    rest + "\"";
            return false;
        }
        return true;
    }
    if (what == "fullscreen") {
        if (!_fullScreen) return nothingWaiting("full-screen advert");
        AnswerFullScreen(rest);
        return true;
    }
    if (what == "interaction") {
        if (!_interaction) return nothingWaiting("interstitial advert");
        AnswerInteraction();
        return true;
    }
    if (what == "wlogin") {
        if (!_wlogin) return nothingWaiting("WeChat login");
        if (rest.empty()) {
            error = "host wlogin: OPENID:USERID or fail";
            return false;
        }
        AnswerWLogin(rest == "fail" ? "" : rest);
        return true;
    }
    if (what == "recommend") {
        if (!_recommendation) return nothingWaiting("recommendation list");
        CloseRecommendation();
        return true;
    }
    if (what == "photo") {
        if (!_photo) return nothingWaiting("photo picker");
        if (rest.empty()) {
            error = "host photo: PATH or cancel";
            return false;
        }
        AnswerPhoto(rest == "cancel" ? "" : rest);
        return true;
    }
    if (what == "back") {
        BackKey();
        return true;
    }
    error = "host: unknown answer \"" + what + "\"";
    return false;
}
