#include "boot/Game.h"

#include <cstdlib>

#include "boot/SceneLoader.h"
#include "boot/StartPage.h"
#include "data/DataManager.h"
#include "engine/Display.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Scenes.h"
#include "engine/Script.h"
#include "engine/Settings.h"
#include "features/ads/VideoPayout.h"
#include "host/DesktopHost.h"
#ifdef __EMSCRIPTEN__
#include "host/web/WebHost.h"
#endif
#include "net/NetWork.h"
#include "net/SDKManager.h"
#include "puzzle/PuzzleControl.h"
#include "tables/LocalizationManager.h"
#include "tables/ResManager.h"
#include "ui/AtlasManager.h"
#include "ui/AudioManager.h"
#include "ui/HeadIcon.h"
#include "ui/MainScene.h"

namespace {

// A play script's `host request …` line (args from "request" on): asks the host as a screen of the
// game would, so scripts can drive the host before every such screen exists. The answers are
// logged. False and *error when the line names no request.
bool hostScriptRequest(SDKManager& sdk, const std::vector<std::string>& args, std::string& error) {
    std::string what = args.size() > 1 ? args[1] : "";
    if (what == "video") {
        int type = args.size() > 2 ? std::atoi(args[2].c_str()) : 0;
        if (args.size() != 3 || !AdTypeFromInt(type)) {
            error = "host request video: the advert kind 1 to 4";
            return false;
        }
        sdk.PlayVideoAd(static_cast<AdType>(type), [type] {
            eng::Log::Info("script: the rewarded video of kind " + std::to_string(type) + " paid out");
        });
    } else if (what == "fullscreen") {
        sdk.PlayFullScreenAd([](bool skip) {
            eng::Log::Info(std::string("script: the full-screen advert closed, skip ") +
                           (skip ? "true" : "false"));
        });
    } else if (what == "interaction") {
        sdk.PlayInteractionAd([] { eng::Log::Info("script: the interstitial advert closed"); });
    } else if (what == "feed") {
        sdk.PlayFeedAd();
    } else if (what == "closefeed") {
        sdk.CloseFeedAd();
    } else if (what == "recommend") {
        sdk.host().ShowRecommendationList();
    } else if (what == "wlogin") {
        sdk.WLogin([](const std::string& code) {
            // The answer carries the player's WeChat ids: say only whether one came.
            eng::Log::Info(code.empty() ? "script: the WeChat login was refused"
                                        : "script: the WeChat login answered");
        });
    } else if (what == "photo") {
        sdk.PickPhoto([](const std::string& path) {
            eng::Log::Info(path.empty() ? "script: no photo was picked" : "script: a photo was picked");
        });
    } else {
        error =
            "host request: video KIND, fullscreen, interaction, feed, closefeed, recommend, wlogin or photo";
        return false;
    }
    return true;
}

}  // namespace

const std::vector<std::string>& BuildSettingKeys() {
    // openView is a developer's: the view of the main scene opened by name as the scene starts.
    static const std::vector<std::string> keys = {"Url",    "Timeout",     "KEY",     "saveKey",
                                                  "geoUrl", "photoFolder", "openView"};
    return keys;
}

int RunGame(const eng::AppOptions& options) {
    eng::App& app = eng::App::Get();
    eng::Resources::SetRoot(options.assets);
    // The start screen needs a few small sprites and loads them itself. Once it is up, the art of
    // the later screens (the two backgrounds alone take longer to decode than the whole first
    // frame) and the sounds are read and decoded on worker threads.
    app.AtFrameEnd([] {
        eng::Resources::Prefetch("art/ui", ".png");
        eng::Resources::Prefetch("art/sound", ".wav");
    });
    eng::Engine::Install();
    std::string error;
    // Refused before anything is opened, so that nothing is left to close on the way out.
    if (!options.script.empty() && !eng::Script::Load(options.script, &error)) return 2;
    if (!eng::Display::Open(options.headless, &error)) {
        eng::Log::Error("pintu: cannot show the game (" + error + "); --headless runs without a display");
        return 1;
    }
    // The native host for this run, and the bridge to it (kept across scene loads).
#ifdef __EMSCRIPTEN__
    // In a browser the page's host object answers. It outlives this call: the browser's frame
    // loop leaves it by unwinding the stack, and runs on.
    static WebHost desktopHost;
#else
    DesktopHost::Config hostConfig = DesktopHost::LoadConfig(options.hostConfig);
    // Without an address of its own the version document is the game server's.
    if (hostConfig.versionURL.empty()) {
        std::string url = eng::Settings::GetString("Url", "");
        if (!url.empty() && url.back() != '/') url += '/';
        hostConfig.versionURL = url + "version.json";
    }
    DesktopHost desktopHost(hostConfig, eng::Prefs::DataDir() + "/events.jsonl");
#endif
    HostActivity::SetCurrent(&desktopHost);
    eng::Node* bridge = app.Root()->CreateChild(SDKManager::kBridgeObjectName);
    bridge->keepOnLoad = true;
    bridge->AddComponent<SDKManager>();
    // What a paid video earns: credited, reported and saved as the bridge tells it.
#ifdef __EMSCRIPTEN__
    // Outlives this call as the host does (its connections would go with the unwound stack).
    static VideoPayout videoPayout;
    eng::Script::SetHostHandler([](const std::vector<std::string>& args, std::string& err) {
#else
    VideoPayout videoPayout;
    eng::Script::SetHostHandler([&desktopHost](const std::vector<std::string>& args, std::string& err) {
#endif
        // "host request …" plays a screen asking the host; every other line is the host's answer.
        SDKManager* sdk = SDKManager::Instance();
        if (sdk && !args.empty() && args[0] == "request") return hostScriptRequest(*sdk, args, err);
#ifdef __EMSCRIPTEN__
        err = "host: the page's host object answers in a browser";
        return false;
#else
        return desktopHost.HandleScriptCommand(args, err);
#endif
    });
    // The managers the whole run shares, kept across scene loads. The start scene loads the tables,
    // opens the save store and connects to the game server before the main scene comes.
    eng::Node* managers = app.Root()->CreateChild("Managers");
    managers->keepOnLoad = true;
    managers->AddComponent<SceneLoader>();
    managers->AddComponent<ResManager>();
    managers->AddComponent<LocalizationManager>();
    managers->AddComponent<AtlasManager>();
    managers->AddComponent<HeadIcon>();
    managers->AddComponent<AudioManager>();
    eng::Node* dataNode = app.Root()->CreateChild("DataManager");
    dataNode->keepOnLoad = true;
    dataNode->AddComponent<DataManager>();
    eng::Node* netNode = app.Root()->CreateChild("NetWork");
    netNode->keepOnLoad = true;
    netNode->AddComponent<NetWork>();
    StartPage::RegisterComponents();
    MainScene::Register();
    eng::Scenes::Load(SceneLoader::START);
    eng::Log::Stage("managers");
    int code = eng::Engine::Run(options);
    eng::Log::Info("pintu: " + std::to_string(app.frameCount()) + " frames, exiting");
    eng::Script::SetHostHandler(nullptr);
    // The scene goes while the host, the mixer and the engine's registries still exist.
    eng::App::Reset();
    eng::Display::Close();
    return code;
}
