// The frame loop, the scene dump and the save folder's sync, for the browser.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <string>

#include "engine/App.h"
#include "engine/Log.h"
#include "engine/SceneDump.h"
#include "engine/web/Web.h"

namespace eng::web {
namespace {

double gLast = 0;
bool gReadyTold = false;

void Frame() {
    App& app = App::Get();
    double now = emscripten_get_now();
    // A tab in the background gets no frames; the step after it is clamped by the App.
    double dt = std::max(0.0, (now - gLast) / 1000.0);
    gLast = now;
    app.Step(static_cast<float>(dt));
    // The frame's time on the page's thread, for the benchmarks (kept only when they ask).
    EM_ASM(
        {
            if (globalThis.pintu && globalThis.pintu.frameMs) globalThis.pintu.frameMs.push($0);
        },
        emscripten_get_now() - now);
    if (!gReadyTold && app.frameCount() >= 1) {
        gReadyTold = true;
        EM_ASM({
            if (globalThis.pintu && globalThis.pintu.onFirstFrame) globalThis.pintu.onFirstFrame();
        });
        FetchSoonAssets();
    }
    if (app.quitRequested()) {
        emscripten_cancel_main_loop();
        Log::Info("pintu: the game quit");
        EM_ASM(
            {
                if (globalThis.pintu && globalThis.pintu.onquit) globalThis.pintu.onquit($0);
            },
            app.exitCode());
    }
}

}  // namespace

int Run(const AppOptions&) {
    gLast = emscripten_get_now() - 1000.0 / 60;
    // 0: the browser's own frame rate (requestAnimationFrame); true: no return to the caller.
    emscripten_set_main_loop(Frame, 0, true);
    return 0;
}

void StoreChanged() {
    EM_ASM({
        if (globalThis.pintu && globalThis.pintu.storeChanged) globalThis.pintu.storeChanged();
    });
}

}  // namespace eng::web

// What the page asks of the game: window.pintu.dump() reads this.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pintu_scene_dump() {
    static std::string text;
    text = eng::SceneDump::Build(eng::App::Get().Root())
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return text.c_str();
}
