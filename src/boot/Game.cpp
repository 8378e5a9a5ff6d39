#include "boot/Game.h"

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "host/DesktopHost.h"
#include "net/SDKManager.h"
#include "tables/LocalizationManager.h"
#include "tables/ResManager.h"
#include "tables/TableManager.h"

int RunGame(const eng::AppOptions& options) {
    eng::App& app = eng::App::Get();
    // The native host for this run, and the bridge to it (kept across scene loads).
    DesktopHost desktopHost(DesktopHost::LoadConfig(options.hostConfig), eng::Prefs::DataDir() + "/events.jsonl");
    HostActivity::SetCurrent(&desktopHost);
    eng::Node* bridge = app.Root()->CreateChild(SDKManager::kBridgeObjectName);
    bridge->keepOnLoad = true;
    bridge->AddComponent<SDKManager>();
    eng::Log::Info("pintu: headless frame loop");
    // Tables and texts first: everything after reads them.
    ResManager::SetAssetRoot(options.assets);
    eng::Node* managers = app.Root()->CreateChild("Managers");
    managers->keepOnLoad = true;
    managers->AddComponent<ResManager>();
    managers->AddComponent<LocalizationManager>();
    TableManager::Init();
    // Until the start scene exists the loop just runs a couple of seconds of frames.
    int frames = static_cast<int>(2.0f / options.fixedDt);
    app.RunFrames(frames, options.fixedDt);
    eng::Log::Info("pintu: " + std::to_string(app.frameCount()) + " frames, exiting");
    return app.exitCode();
}
