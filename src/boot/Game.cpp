#include "boot/Game.h"

#include <exception>

#include "data/DataManager.h"
#include "engine/Log.h"

int RunGame(const eng::AppOptions& options) {
    eng::App& app = eng::App::Get();
    eng::Log::Info("pintu: headless frame loop");
    // The player record, once the tables are loaded (the start-up sequence takes this over).
    eng::Node* dataNode = app.Root()->CreateChild("DataManager");
    dataNode->keepOnLoad = true;
    try {
        dataNode->AddComponent<DataManager>()->Init();
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("pintu: the player record was not loaded: ") + e.what());
    }
    // Until the start scene exists the loop just runs a couple of seconds of frames.
    int frames = static_cast<int>(2.0f / options.fixedDt);
    app.RunFrames(frames, options.fixedDt);
    eng::Log::Info("pintu: " + std::to_string(app.frameCount()) + " frames, exiting");
    return app.exitCode();
}
