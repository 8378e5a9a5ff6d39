#include "boot/Game.h"

#include <exception>

#include "data/DataManager.h"
#include "engine/Display.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Scenes.h"
#include "engine/Script.h"
#include "host/DesktopHost.h"
#include "net/NetWork.h"
#include "net/SDKManager.h"
#include "puzzle/PuzzleControl.h"
#include "tables/LocalizationManager.h"
#include "tables/ResManager.h"
#include "tables/TableManager.h"
#include "ui/AtlasManager.h"
#include "ui/AudioManager.h"
#include "ui/HeadIcon.h"
#include "ui/MainScene.h"

int RunGame(const eng::AppOptions& options) {
    eng::App& app = eng::App::Get();
    eng::Resources::SetRoot(options.assets);
    // The art of the first screens and the sounds are read and decoded beside the start-up.
    eng::Resources::Prefetch("art/ui", ".png");
    eng::Resources::Prefetch("art/sound", ".wav");
    eng::Engine::Install();
    std::string error;
    // Refused before anything is opened, so that nothing is left to close on the way out.
    if (!options.script.empty() && !eng::Script::Load(options.script, &error)) return 2;
    if (!eng::Display::Open(options.headless, &error)) {
        eng::Log::Error("pintu: cannot show the game (" + error + "); --headless runs without a display");
        return 1;
    }
    // The native host for this run, and the bridge to it (kept across scene loads).
    DesktopHost desktopHost(DesktopHost::LoadConfig(options.hostConfig),
                            eng::Prefs::DataDir() + "/events.jsonl");
    HostActivity::SetCurrent(&desktopHost);
    eng::Node* bridge = app.Root()->CreateChild(SDKManager::kBridgeObjectName);
    bridge->keepOnLoad = true;
    bridge->AddComponent<SDKManager>();
    eng::Script::SetHostHandler([&desktopHost](const std::vector<std::string>& args, std::string& err) {
        // "host request …" plays a screen asking the host; every other line is the host's answer.
        SDKManager* sdk = SDKManager::Instance();
        if (sdk && !args.empty() && args[0] == "request") return sdk->HandleScriptRequest(args, err);
        return desktopHost.HandleScriptCommand(args, err);
    });
    // Tables and texts first: everything after reads them.
    eng::Node* managers = app.Root()->CreateChild("Managers");
    managers->keepOnLoad = true;
    managers->AddComponent<ResManager>();
    managers->AddComponent<LocalizationManager>();
    TableManager::Init();
    eng::Log::Stage("tables");
    // The player record, once the tables are loaded (the start-up sequence takes this over).
    eng::Node* dataNode = app.Root()->CreateChild("DataManager");
    dataNode->keepOnLoad = true;
    try {
        dataNode->AddComponent<DataManager>()->Init();
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("pintu: the player record was not loaded: ") + e.what());
    }
    eng::Log::Stage("player record");
    // The game server, connected once the record is there (the start-up sequence takes this over).
    eng::Node* netNode = app.Root()->CreateChild("NetWork");
    netNode->keepOnLoad = true;
    NetWork* net = netNode->AddComponent<NetWork>();
    if (DataManager* dm = DataManager::Instance(); dm && dm->PlayerData())
        net->Connect(dm->PlayerData()->GUID, [](bool ok) {
            eng::Log::Info(ok ? "pintu: connected to the game server"
                              : "pintu: the game server did not answer");
        });
    // The UI services, and the main scene on the board for the player's level (until the stage
    // flow and the home page take over).
    managers->AddComponent<AtlasManager>();
    managers->AddComponent<HeadIcon>();
    managers->AddComponent<AudioManager>()->PlayMain();
    MainScene::Register();
    eng::Scenes::Load(PuzzleControl::kMainScene);
    eng::Log::Stage("managers");
    int code = eng::Engine::Run(options);
    eng::Log::Info("pintu: " + std::to_string(app.frameCount()) + " frames, exiting");
    eng::Script::SetHostHandler(nullptr);
    // The scene goes while the host, the mixer and the engine's registries still exist.
    eng::App::Reset();
    eng::Display::Close();
    return code;
}
