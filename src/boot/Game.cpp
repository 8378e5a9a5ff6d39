#include "boot/Game.h"

#include "engine/Log.h"

int RunGame(const eng::AppOptions& options) {
    eng::App& app = eng::App::Get();
    eng::Log::Info("pintu: headless frame loop");
    // Until the start scene exists the loop just runs a couple of seconds of frames.
    int frames = static_cast<int>(2.0f / options.fixedDt);
    app.RunFrames(frames, options.fixedDt);
    eng::Log::Info("pintu: " + std::to_string(app.frameCount()) + " frames, exiting");
    return app.exitCode();
}
