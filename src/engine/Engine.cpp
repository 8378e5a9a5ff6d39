#include "engine/Engine.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/AudioSource.h"
#include "engine/Display.h"
#include "engine/Http.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scenes.h"
#include "engine/Script.h"
#include "engine/SkeletonAnimation.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/Web.h"
#endif

namespace eng {
namespace {
bool gDrew = true;  // the last frame changed the picture

// Something wants the next frame at the frame rate: the picture is changing, the pointer is
// held, a request or a scene switch is on its way, a script is playing, or an event is waiting.
bool Busy() {
    return gDrew || Input::IsPressed() || Http::ActiveCount() > 0 || Scenes::Pending() || Script::Running() ||
           SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}
}  // namespace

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
        gDrew = Display::IsOpen() && Display::Render();
        // Logged as soon as it is shown, before the calls that wait for the frame's end.
        if (App::Get().frameCount() == 1) Log::Stage("first frame");
    });
}

int Engine::Run(const AppOptions& options) {
    App& app = App::Get();
    Install();
    // Headless runs stay silent and deterministic. A window looks for its sound device once its
    // first frame is up: nothing plays before then, and the search (every driver, without a
    // device) takes processor time the first frame would otherwise share.
    bool silent = options.headless;
    app.AtFrameEnd([silent] { Audio::Init(silent); });
#ifdef __EMSCRIPTEN__
    // The browser calls the frame back; this call is left by unwinding the stack (so nothing
    // below may close what the frames need).
    if (!options.headless) return web::Run(options);
#endif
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
    const double frameTime = 1.0 / std::max(1, app.targetFrameRate);
    // As if a frame had just gone by: the first one is drawn at once, not a frame's time later.
    uint64_t last =
        SDL_GetPerformanceCounter() - static_cast<uint64_t>(frameTime * static_cast<double>(freq));
    gDrew = true;
    while (!app.quitRequested()) {
        double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - last) / freq;
        if (elapsed < frameTime) {
            SDL_Delay(static_cast<Uint32>((frameTime - elapsed) * 1000));
            continue;
        }
        // Nothing changing and nothing due: sleep until an event comes or the next timer or
        // routine is due. Frames still come at least every maxDeltaTime, so behaviours that
        // follow the clock (a countdown in seconds) stay current and game time keeps up with
        // real time.
        if (!Busy()) {
            double due = std::min(app.SecondsUntilDue(), static_cast<double>(app.maxDeltaTime));
            if (elapsed < due) {
                int ms = static_cast<int>(std::ceil((due - elapsed) * 1000));
                // SDL waits for events only where its driver can; elsewhere it looks every
                // millisecond, which a driver without input (nothing to wait for) is spared.
                if (Display::HasInput())
                    SDL_WaitEventTimeout(nullptr, ms);
                else
                    SDL_Delay(static_cast<Uint32>(ms));
                continue;  // an event came or the time is up: measured again above
            }
        }
        uint64_t now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - last) / freq;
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
