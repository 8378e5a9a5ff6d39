#include "engine/Engine.h"

#include <SDL.h>

#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/AudioSource.h"
#include "engine/Display.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scenes.h"
#include "engine/Script.h"
#include "engine/SkeletonAnimation.h"

namespace eng {

void Engine::Install() {
    App& app = App::Get();
    if (app.presentationInstalled) return;
    app.presentationInstalled = true;
    Input::Reset();
    Scenes::Reset();
    app.AddInputHook([](float dt) {
        Scenes::Process();
        if (!Display::PumpEvents()) App::Get().RequestQuit(0);
        Script::Tick(dt);
        Input::Process();
        AudioSource::SyncAll();
        Audio::Update(dt);
    });
    app.AddDrawHook([](float dt) {
        // Animations pose after the frame's updates and tweens, just before drawing.
        SkeletonAnimation::UpdateAll(dt);
        if (Display::IsOpen()) Display::Render();
    });
}

int Engine::Run(const AppOptions& options) {
    App& app = App::Get();
    Install();
    Audio::Init(options.headless);  // headless runs stay silent and deterministic
    struct AudioOff {
        ~AudioOff() { Audio::Shutdown(); }
    } audioOff;
    bool scripted = Script::Running();
    if (options.headless) {
        // Without a script a short run shows that start-up works.
        int frames = 0, limit = static_cast<int>(2.0f / options.fixedDt);
        while (!app.quitRequested() && (scripted ? Script::Running() : frames < limit)) {
            app.Step(options.fixedDt);
            ++frames;
        }
        return app.exitCode();
    }
    uint64_t freq = SDL_GetPerformanceFrequency();
    uint64_t last = SDL_GetPerformanceCounter();
    const double frameTime = 1.0 / std::max(1, app.targetFrameRate);
    while (!app.quitRequested()) {
        uint64_t now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - last) / freq;
        if (dt < frameTime) {
            SDL_Delay(static_cast<Uint32>((frameTime - dt) * 1000));
            continue;
        }
        last = now;
        app.Step(static_cast<float>(dt));
        if (scripted && !Script::Running() && !app.quitRequested()) {
            Log::Info("script finished; the window stays open");
            scripted = false;
        }
    }
    return app.exitCode();
}

}  // namespace eng
