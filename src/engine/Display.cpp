#include "engine/Display.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "engine/App.h"
#include "engine/Canvas.h"
#include "engine/Fonts.h"
#include "engine/Graphic.h"
#include "engine/GridLayout.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/RectMask.h"
#include "engine/Texture.h"

namespace eng {
namespace {

struct DisplayState {
    bool open = false;
    bool headless = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* target = nullptr;  // headless canvas
    uint64_t generation = 0;
    float scale = 1;
    Vec2 offset;
    bool drawn = false;
};

DisplayState& D() {
    static DisplayState d;
    return d;
}

uint64_t gNextGeneration = 1;

void UpdateFit() {
    auto& d = D();
    int w = static_cast<int>(App::kCanvasWidth), h = static_cast<int>(App::kCanvasHeight);
    if (d.renderer) SDL_GetRendererOutputSize(d.renderer, &w, &h);
    d.scale = std::min(w / App::kCanvasWidth, h / App::kCanvasHeight);
    d.offset = {(w - App::kCanvasWidth * d.scale) * 0.5f, (h - App::kCanvasHeight * d.scale) * 0.5f};
}

void DrawScene() {
    auto& d = D();
    UpdateFit();
    Node* root = App::Get().Root();
    GridLayout::ApplyAll(root);
    Canvas canvas(d.renderer, d.generation, d.scale, d.offset);
    SDL_SetRenderDrawColor(d.renderer, 0, 0, 0, 255);
    SDL_RenderSetClipRect(d.renderer, nullptr);
    // Headless, the canvas covers the whole output; a window's back buffer is undefined after a present.
    if (!d.headless) canvas.Clear(Display::letterbox);
    canvas.FillRect({{0, 0}, {App::kCanvasWidth, App::kCanvasHeight}}, Display::background);
    // Nothing outside the design canvas is drawn over the letterbox.
    canvas.PushClip({{0, 0}, {App::kCanvasWidth, App::kCanvasHeight}});
    Display::DrawTree(canvas, root);
    canvas.PopClip();
    d.drawn = true;
}

void DrawNode(Canvas& canvas, Node* n) {
    if (!n->activeSelf() || n->destroyed()) return;
    bool mask = false;
    if (auto m = n->GetComponent<RectMask>(); m && m->enabled()) {
        canvas.PushClip(n->WorldRect());
        mask = true;
    }
    for (auto& c : n->components())
        if (auto g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) g->Draw(canvas);
    for (size_t i = 0; i < n->childCount(); ++i) DrawNode(canvas, n->child(i));
    if (mask) canvas.PopClip();
}

}  // namespace

Color Display::background = Color::Hex(0xfff4e0);
Color Display::letterbox = Color::Black();

bool Display::Open(bool headless, std::string* error) {
    auto& d = D();
    if (d.open) return true;
    auto fail = [&](const std::string& m) {
        Log::Error(m);
        if (error) *error = m;
        Close();
        return false;
    };
    d.headless = headless;
    if (headless) {
        d.target =
            SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(App::kCanvasWidth),
                                           static_cast<int>(App::kCanvasHeight), 32, SDL_PIXELFORMAT_RGBA32);
        if (!d.target) return fail(std::string("canvas surface: ") + SDL_GetError());
        d.renderer = SDL_CreateSoftwareRenderer(d.target);
        if (!d.renderer) return fail(std::string("software renderer: ") + SDL_GetError());
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("no display: ") + SDL_GetError());
        // Start at a size that fits a laptop screen, keeping the portrait aspect.
        SDL_Rect usable{0, 0, 1280, 800};
        SDL_GetDisplayUsableBounds(0, &usable);
        int h = std::min(static_cast<int>(App::kCanvasHeight), static_cast<int>(usable.h * 0.9));
        int w = static_cast<int>(h * App::kCanvasWidth / App::kCanvasHeight);
        d.window = SDL_CreateWindow("拼图", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!d.window) return fail(std::string("window: ") + SDL_GetError());
        d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!d.renderer) d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_SOFTWARE);
        if (!d.renderer) return fail(std::string("renderer: ") + SDL_GetError());
    }
    SDL_SetRenderDrawBlendMode(d.renderer, SDL_BLENDMODE_BLEND);
    d.generation = gNextGeneration++;
    // A window shows the canvas at its own size (often about half): scaled pictures are filtered
    // there, or fine detail breaks up into jagged pixels.
    Texture::SetLiveRenderer(d.generation, !headless);
    d.open = true;
    d.drawn = false;
    UpdateFit();
    std::string fontError;
    Fonts::Init(&fontError);  // logged there; text is left out without a font
    return true;
}

void Display::Close() {
    auto& d = D();
    Fonts::Shutdown();
    Texture::SetLiveRenderer(0);
    if (d.renderer) SDL_DestroyRenderer(d.renderer);
    if (d.window) SDL_DestroyWindow(d.window);
    if (d.target) SDL_FreeSurface(d.target);
    d = DisplayState{};
}

bool Display::IsOpen() {
    return D().open;
}
bool Display::IsHeadless() {
    return D().headless;
}
float Display::Scale() {
    return D().scale;
}
Vec2 Display::Offset() {
    return D().offset;
}

Vec2 Display::ScreenToDesign(Vec2 px) {
    auto& d = D();
    // Mouse events come in window points; the renderer may have more pixels (high DPI).
    if (d.window) {
        int ww = 1, wh = 1, rw = 1, rh = 1;
        SDL_GetWindowSize(d.window, &ww, &wh);
        SDL_GetRendererOutputSize(d.renderer, &rw, &rh);
        px = {px.x * rw / std::max(ww, 1), px.y * rh / std::max(wh, 1)};
    }
    return Input::ScreenToDesign(px, d.scale, d.offset);
}

void Display::Render() {
    auto& d = D();
    if (!d.open) return;
    DrawScene();
    if (!d.headless) SDL_RenderPresent(d.renderer);
}

namespace {
std::function<void()>& backKeyHandler() {
    static std::function<void()> handler;
    return handler;
}
}  // namespace

void Display::SetBackKeyHandler(std::function<void()> handler) {
    backKeyHandler() = std::move(handler);
}

bool Display::PumpEvents() {
    auto& d = D();
    if (!d.open || d.headless) return true;
    SDL_Event e;
    bool alive = true;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                alive = false;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    Input::Inject(PointerAction::Down,
                                  ScreenToDesign({float(e.button.x), float(e.button.y)}));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    Input::Inject(PointerAction::Up, ScreenToDesign({float(e.button.x), float(e.button.y)}));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    Input::Inject(PointerAction::Move,
                                  ScreenToDesign({float(e.motion.x), float(e.motion.y)}));
                break;
            case SDL_KEYDOWN:
                if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                    if (auto handler = backKeyHandler()) handler();
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Single touch: only the first finger is the pointer.
                if (e.tfinger.fingerId != 0 && !App::Get().multiTouch) break;
                int w = 1, h = 1;
                SDL_GetRendererOutputSize(d.renderer, &w, &h);
                Vec2 p = Input::ScreenToDesign({e.tfinger.x * w, e.tfinger.y * h}, d.scale, d.offset);
                Input::Inject(e.type == SDL_FINGERDOWN ? PointerAction::Down
                              : e.type == SDL_FINGERUP ? PointerAction::Up
                                                       : PointerAction::Move,
                              p);
                break;
            }
            default:
                break;
        }
    }
    return alive;
}

SDL_Surface* Display::ReadPixels() {
    auto& d = D();
    if (!d.open) return nullptr;
    if (!d.drawn) DrawScene();
    if (d.headless) return SDL_DuplicateSurface(d.target);
    // The back buffer is undefined after a present: draw the frame again and read it.
    DrawScene();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(d.renderer, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (s && SDL_RenderReadPixels(d.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

bool Display::SaveShot(const std::string& path, std::string* error) {
    SDL_Surface* s = ReadPixels();
    if (!s) {
        if (error) *error = "no frame to save (the display is not open)";
        return false;
    }
    int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        if (error) *error = "cannot write " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

void Display::DrawTree(Canvas& canvas, Node* root) {
    if (root) DrawNode(canvas, root);
}

}  // namespace eng
