#include "boot/Game.h"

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
    DesktopHost desktopHost(DesktopHost::LoadConfig(options.hostConfig),
                            eng::Prefs::DataDir() + "/events.jsonl");
#endif
    HostActivity::SetCurrent(&desktopHost);
    eng::Node* bridge = app.Root()->CreateChild(SDKManager::kBridgeObjectName);
    bridge->keepOnLoad = true;
    bridge->AddComponent<SDKManager>();
#ifdef __EMSCRIPTEN__
    eng::Script::SetHostHandler([](const std::vector<std::string>& args, std::string& err) {
#else
    eng::Script::SetHostHandler([&desktopHost](const std::vector<std::string>& args, std::string& err) {
#endif
        // "host request …" plays a screen asking the host; every other line is the host's answer.
        SDKManager* sdk = SDKManager::Instance();
        if (sdk && !args.empty() && args[0] == "request") return sdk->HandleScriptRequest(args, err);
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
