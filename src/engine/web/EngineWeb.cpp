// The frame loop, the scene dump and the save folder's sync, for the browser.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <string>

#include "engine/App.h"
#include "engine/Log.h"
#include "engine/SceneDump.h"
#include "engine/web/Web.h"

// clang-format off
// The canvas's 2D context, opaque (the frame covers all of it). The frame is read where it lies in
// the game's memory, by a view made afresh each time (the memory's buffer changes as it grows).
EM_JS(void, pintu_show_frame, (const void* pixels, int w, int h, int pitch, const int* rects, int count), {
    const canvas = Module.canvas;
    if (!canvas) return;
    if (!Module.pintuFrameContext) Module.pintuFrameContext = canvas.getContext("2d", {alpha: false});
    const ctx = Module.pintuFrameContext;
    const image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, pitch * h), pitch >> 2, h);
    if (count === 0) {
        ctx.putImageData(image, 0, 0, 0, 0, w, h);
        return;
    }
    for (let i = 0; i < count; ++i) {
        const r = (rects >> 2) + i * 4;
        ctx.putImageData(image, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
    }
});
// clang-format on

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

void ShowFrame(const void* pixels, int w, int h, int pitch, const int* rects, int count) {
    pintu_show_frame(pixels, w, h, pitch, rects, count);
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
