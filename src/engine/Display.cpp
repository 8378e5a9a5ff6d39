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
#include "engine/WindowProbe.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/Web.h"
#endif

namespace eng {
namespace {

using IRect = DrawCommand::IRect;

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
    // Only what changed is drawn again: onto the headless canvas, or (windowed) onto a canvas the
    // size of the window in memory (as headless, straight into its pixels), whose parts drawn are
    // then copied to what is shown, since a window's back buffer is undefined after a present.
    bool incremental = false;
    SDL_Surface* canvas = nullptr;
    SDL_Renderer* canvasRenderer = nullptr;  // for what the canvas cannot draw itself
    int layerW = 0, layerH = 0;
    // What is shown: the window's own surface, updated by the rects copied to it (no GPU: no GL
    // at all), or a hardware renderer's texture, updated by the rects and drawn whole by the GPU.
    SDL_Surface* surface = nullptr;
    SDL_Texture* layer = nullptr;
    std::vector<SDL_Rect> shownRects;  // copied to the surface since it was last updated
    bool surfaceWhole = false;
    bool layerValid = false;
    bool presentDue = false;  // the window was uncovered: show the layer again
    bool invalidated = false;
    std::vector<DrawCommand> commands, last;
    std::vector<Canvas::Occluder> occluders;  // this frame's
    std::vector<std::pair<std::pair<const void*, uint32_t>, uint32_t>> lastKeys;
    std::vector<uint8_t> matched;
    std::vector<IRect> dirty;
    Display::Stats stats;
};

DisplayState& D() {
    static DisplayState d;
    return d;
}

uint64_t gNextGeneration = 1;

bool Named(const char* v) {
    return v && *v;
}

void OutputSize(int& w, int& h) {
    auto& d = D();
    w = static_cast<int>(App::kCanvasWidth), h = static_cast<int>(App::kCanvasHeight);
    if (d.headless) return;
    if (d.renderer)
        SDL_GetRendererOutputSize(d.renderer, &w, &h);
    else if (d.window)
#if SDL_VERSION_ATLEAST(2, 26, 0)
        SDL_GetWindowSizeInPixels(d.window, &w, &h);
#else
        SDL_GetWindowSize(d.window, &w, &h);
#endif
}

void UpdateFit() {
    auto& d = D();
    int w, h;
    OutputSize(w, h);
    d.scale = std::min(w / App::kCanvasWidth, h / App::kCanvasHeight);
    d.offset = {(w - App::kCanvasWidth * d.scale) * 0.5f, (h - App::kCanvasHeight * d.scale) * 0.5f};
}

void DrawNode(Canvas& canvas, Node* n);

// The frame as drawing commands, with what cannot show marked.
void Record() {
    auto& d = D();
    UpdateFit();
    Node* root = App::Get().Root();
    GridLayout::ApplyAll(root);
    int w, h;
    OutputSize(w, h);
    d.commands.clear();
    Canvas canvas(d.commands, w, h, d.scale, d.offset, true);
    canvas.SetOwner(&d);
    // Headless, the canvas covers the whole output.
    if (!d.headless) canvas.Clear(Display::letterbox);
    canvas.FillRect({{0, 0}, {App::kCanvasWidth, App::kCanvasHeight}}, Display::background);
    // Nothing outside the design canvas is drawn over the letterbox.
    canvas.PushClip({{0, 0}, {App::kCanvasWidth, App::kCanvasHeight}});
    Display::DrawTree(canvas, root);
    canvas.PopClip();
    Canvas::Cull(d.commands, &d.occluders);
}

IRect Union(const IRect& a, const IRect& b) {
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

IRect Intersect(const IRect& a, const IRect& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool Inside(const IRect& inner, const IRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

bool Touch(const IRect& a, const IRect& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

// The parts of the output whose pixels differ between the last frame's commands and this one's:
// the bounds of every command added, removed or changed. False when the order of commands kept
// from the last frame changed (all is drawn then).
bool Diff() {
    auto& d = D();
    d.dirty.clear();
    d.lastKeys.clear();
    for (uint32_t i = 0; i < d.last.size(); ++i) d.lastKeys.push_back({{d.last[i].owner, d.last[i].seq}, i});
    std::sort(d.lastKeys.begin(), d.lastKeys.end());
    d.matched.assign(d.last.size(), 0);
    int64_t previous = -1;
    for (const DrawCommand& c : d.commands) {
        std::pair<const void*, uint32_t> key{c.owner, c.seq};
        auto it = std::lower_bound(d.lastKeys.begin(), d.lastKeys.end(), key,
                                   [](const auto& e, const auto& k) { return e.first < k; });
        if (it == d.lastKeys.end() || it->first != key) {
            d.dirty.push_back(c.bounds);
            continue;
        }
        uint32_t j = it->second;
        if (static_cast<int64_t>(j) < previous) return false;
        previous = j;
        d.matched[j] = 1;
        if (d.last[j].hash != c.hash) {
            d.dirty.push_back(c.bounds);
            d.dirty.push_back(d.last[j].bounds);
        }
    }
    for (size_t j = 0; j < d.last.size(); ++j)
        if (!d.matched[j]) d.dirty.push_back(d.last[j].bounds);
    // Rects that touch become one; past a handful, one rect around them all.
    auto& r = d.dirty;
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < r.size() && !merged; ++i)
            for (size_t k = i + 1; k < r.size(); ++k)
                if (Touch(r[i], r[k])) {
                    r[i] = Union(r[i], r[k]);
                    r.erase(r.begin() + static_cast<long>(k));
                    merged = true;
                    break;
                }
    }
    // A scaled, turned or flipped picture cut by the edge of a part would be sampled from another
    // origin than when drawn whole: the part takes in all of it.
    for (bool grown = true; grown;) {
        grown = false;
        for (const DrawCommand& c : d.commands) {
            if (c.culled || c.exact()) continue;
            for (auto& x : r)
                if (!Intersect(c.bounds, x).empty() && !Inside(c.bounds, x)) {
                    x = Union(x, c.bounds);
                    grown = true;
                }
        }
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < r.size() && !merged; ++i)
                for (size_t k = i + 1; k < r.size(); ++k)
                    if (!Intersect(r[i], r[k]).empty()) {
                        r[i] = Union(r[i], r[k]);
                        r.erase(r.begin() + static_cast<long>(k));
                        merged = true;
                        break;
                    }
        }
    }
    constexpr size_t kMaxRegions = 8;
    if (r.size() > kMaxRegions) {
        IRect all = r[0];
        for (auto& x : r) all = Union(all, x);
        r.assign(1, all);
    }
    return true;
}

// Draws the recorded frame (all of it, or what changed) onto the canvas or the window's layer.
// True when any pixel was drawn.
bool DrawScene(bool all) {
    auto& d = D();
    Record();
    int w, h;
    OutputSize(w, h);
    if (!d.headless && (!d.canvas || d.layerW != w || d.layerH != h || (!d.renderer && !d.surface))) {
        if (d.layer) SDL_DestroyTexture(d.layer);
        if (d.canvasRenderer) SDL_DestroyRenderer(d.canvasRenderer);
        if (d.canvas) SDL_FreeSurface(d.canvas);
        d.layer = nullptr, d.canvas = nullptr, d.canvasRenderer = nullptr, d.surface = nullptr;
        d.canvas = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        d.canvasRenderer = d.canvas ? SDL_CreateSoftwareRenderer(d.canvas) : nullptr;
        if (d.canvasRenderer) {
            SDL_SetSurfaceBlendMode(d.canvas, SDL_BLENDMODE_NONE);  // copied to the window as it is
            SDL_SetRenderDrawBlendMode(d.canvasRenderer, SDL_BLENDMODE_BLEND);
            // Uploads belong to the renderer that draws the pictures: a new one, a new generation.
            d.generation = gNextGeneration++;
            Texture::SetLiveRenderer(d.generation, true);
            if (d.renderer)
                d.layer =
                    SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
            else
#ifdef __EMSCRIPTEN__
                // The page's canvas shows the frame's own pixels (SDL's window surface has the
                // window's points, a half or a third of a phone's pixels).
                d.surface = d.canvas;
#else
                d.surface = SDL_GetWindowSurface(d.window);  // made anew for a new size
#endif
        }
        d.layerW = w, d.layerH = h;
        d.layerValid = false;
        if (!d.layer && !d.surface) Log::Error(std::string("window layer: ") + SDL_GetError());
    }
    bool shown = d.layer || d.surface;
    bool whole = all || d.invalidated || !d.incremental || (!d.headless && !d.layerValid) ||
                 (d.headless && !d.drawn) || !Diff();
    int64_t area = 0;
    if (!whole) {
        for (auto& r : d.dirty) area += int64_t(r.w) * r.h;
        // Mostly new: one pass over everything costs less than several over parts.
        if (area * 2 > int64_t(w) * h) whole = true;
    }
    bool drew = whole || !d.dirty.empty();
    if (drew && d.canvas && shown) {
        auto copy = [&](const SDL_Rect* r) {
            if (d.surface) {
                SDL_Rect all{0, 0, w, h};
                SDL_Rect part = r ? *r : all;
                if (d.surface != d.canvas) SDL_BlitSurface(d.canvas, &part, d.surface, &part);
                if (r)
                    d.shownRects.push_back(*r);
                else
                    d.surfaceWhole = true;
                return;
            }
            const uint8_t* px = static_cast<const uint8_t*>(d.canvas->pixels);
            if (r) px += static_cast<ptrdiff_t>(r->y) * d.canvas->pitch + r->x * 4;
            SDL_UpdateTexture(d.layer, r, px, d.canvas->pitch);
        };
        if (whole) {
            Canvas::Replay(d.canvasRenderer, d.generation, d.commands, nullptr, d.canvas, &d.occluders);
            copy(nullptr);
            area = int64_t(w) * h;
        } else {
            for (auto& r : d.dirty) {
                Canvas::Replay(d.canvasRenderer, d.generation, d.commands, &r, d.canvas, &d.occluders);
                IRect in = Intersect(r, {0, 0, w, h});
                SDL_Rect sr{in.x, in.y, in.w, in.h};
                if (!in.empty()) copy(&sr);
            }
        }
    } else if (drew && d.headless) {
        if (whole) {
            Canvas::Replay(d.renderer, d.generation, d.commands, nullptr, d.target, &d.occluders);
            area = int64_t(w) * h;
        } else {
            for (auto& r : d.dirty)
                Canvas::Replay(d.renderer, d.generation, d.commands, &r, d.target, &d.occluders);
        }
    }
    if (drew) {
        ++d.stats.framesDrawn;
        d.stats.lastPixels = static_cast<uint64_t>(area);
    }
    d.layerValid = shown;
    d.drawn = true;
    d.invalidated = false;
    std::swap(d.last, d.commands);
    return drew;
}

// Shows the layer in the window.
void Present() {
    auto& d = D();
    if (d.surface) {
        bool whole = d.surfaceWhole || d.presentDue || d.shownRects.empty();
#ifdef __EMSCRIPTEN__
        static_assert(sizeof(SDL_Rect) == 4 * sizeof(int));
        web::ShowFrame(d.surface->pixels, d.surface->w, d.surface->h, d.surface->pitch,
                       whole ? nullptr : &d.shownRects[0].x,
                       whole ? 0 : static_cast<int>(d.shownRects.size()));
#else
        if (whole)
            SDL_UpdateWindowSurface(d.window);
        else
            SDL_UpdateWindowSurfaceRects(d.window, d.shownRects.data(),
                                         static_cast<int>(d.shownRects.size()));
#endif
        d.shownRects.clear();
        d.surfaceWhole = false;
        d.presentDue = false;
        return;
    }
    if (d.layer) {
        SDL_SetRenderDrawColor(d.renderer, 0, 0, 0, 255);
        SDL_RenderClear(d.renderer);
        SDL_RenderCopy(d.renderer, d.layer, nullptr, nullptr);
    }
    SDL_RenderPresent(d.renderer);
    d.presentDue = false;
}

void DrawNode(Canvas& canvas, Node* n) {
    if (!n->activeSelf() || n->destroyed()) return;
    bool mask = false;
    for (auto& c : n->components())
        if (c->ClipsChildren()) {
            if (c->enabled()) {
                canvas.PushClip(n->WorldRect());
                mask = true;
            }
            break;  // the first mask decides, as GetComponent finds it
        }
    for (auto& c : n->components())
        if (const Graphic* g = c->AsGraphic(); g && g->enabled()) {
            canvas.SetOwner(g);
            g->Draw(canvas);
        }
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
        // In the pictures' own byte order, so that fills and one-to-one copies are drawn into it
        // directly (a row copy for an opaque picture) and shots need no conversion.
        d.target =
            SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(App::kCanvasWidth),
                                           static_cast<int>(App::kCanvasHeight), 32, SDL_PIXELFORMAT_RGBA32);
        if (!d.target) return fail(std::string("canvas surface: ") + SDL_GetError());
        d.renderer = SDL_CreateSoftwareRenderer(d.target);
        if (!d.renderer) return fail(std::string("software renderer: ") + SDL_GetError());
    } else {
        // Without a display SDL would fall to a driver that draws in memory, and the game would run
        // with nobody to see it.
        if (!Named(SDL_GetHint(SDL_HINT_VIDEODRIVER)) && !window_probe::DisplayReachable())
            return fail(
                "no display found (no DISPLAY and no Wayland socket; SDL_VIDEODRIVER=NAME asks for a "
                "driver)");
        int started;
        {
            window_probe::VideoStartEnvironment lean;
            started = SDL_InitSubSystem(SDL_INIT_VIDEO);
        }
        if (started != 0) return fail(std::string("no display: ") + SDL_GetError());
        // A stale socket can still bring SDL to one of its drivers that show nothing.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!Named(SDL_GetHint(SDL_HINT_VIDEODRIVER)) && driver &&
            (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return fail(std::string("no display found (SDL came to its ") + driver + " driver)");
        }
        // Start at a size that fits a laptop screen, keeping the portrait aspect.
        SDL_Rect usable{0, 0, 1280, 800};
        SDL_GetDisplayUsableBounds(0, &usable);
        int h = std::min(static_cast<int>(App::kCanvasHeight), static_cast<int>(usable.h * 0.9));
        int w = static_cast<int>(h * App::kCanvasWidth / App::kCanvasHeight);
        // No SDL_WINDOW_OPENGL: a GL renderer, if chosen, makes the window its own.
        d.window = SDL_CreateWindow("拼图", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!d.window) return fail(std::string("window: ") + SDL_GetError());
        // The frame is drawn in memory either way; only how it is shown differs.
        window_probe::Choice choice = window_probe::Choose(d.window);
        if (choice.hardware) {
            d.renderer =
                SDL_CreateRenderer(d.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            SDL_RendererInfo info;
            if (d.renderer && SDL_GetRendererInfo(d.renderer, &info) == 0) {
                Log::Info(std::string("window: shown through a texture on the ") + info.name + " renderer (" +
                          choice.why + ")");
            } else {
                choice.why = std::string("no hardware renderer: ") + SDL_GetError();
                if (d.renderer) SDL_DestroyRenderer(d.renderer);
                d.renderer = nullptr;
            }
        }
        if (!d.renderer) {
#ifdef __EMSCRIPTEN__
            Log::Info("window: shown by the page's canvas, updated where changed (" + choice.why + ")");
#else
            // Else SDL itself would back the surface with a texture on a GL renderer.
            SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
            if (!SDL_GetWindowSurface(d.window))
                return fail(std::string("window surface: ") + SDL_GetError());
            Log::Info("window: shown through its surface, updated where changed (" + choice.why + ")");
#endif
        }
    }
    if (d.renderer) SDL_SetRenderDrawBlendMode(d.renderer, SDL_BLENDMODE_BLEND);
    d.generation = gNextGeneration++;
    // A window shows the canvas at its own size (often about half): scaled pictures are filtered
    // there, or fine detail breaks up into jagged pixels.
    Texture::SetLiveRenderer(d.generation, !headless);
    d.open = true;
    d.drawn = false;
    d.incremental = !headless;
    UpdateFit();
    Log::Stage(headless ? "canvas" : "window");
    std::string fontError;
    Fonts::Init(&fontError);  // logged there; text is left out without a font
    Log::Stage("font");
    return true;
}

void Display::Close() {
    auto& d = D();
    Fonts::Shutdown();
    // The commands hold pictures; the layer belongs to the renderer.
    d.commands.clear();
    d.last.clear();
    if (d.layer) SDL_DestroyTexture(d.layer);
    if (d.canvasRenderer) SDL_DestroyRenderer(d.canvasRenderer);
    if (d.canvas) SDL_FreeSurface(d.canvas);
    Texture::SetLiveRenderer(0);
    if (d.renderer) SDL_DestroyRenderer(d.renderer);
    if (d.window) SDL_DestroyWindow(d.window);
    if (d.target) SDL_FreeSurface(d.target);
        // The next window chooses afresh.
#if SDL_VERSION_ATLEAST(2, 24, 0)
    if (d.window) SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
#else
    if (d.window) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, nullptr);
#endif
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
        OutputSize(rw, rh);
        px = {px.x * rw / std::max(ww, 1), px.y * rh / std::max(wh, 1)};
    }
    return Input::ScreenToDesign(px, d.scale, d.offset);
}

bool Display::Render() {
    auto& d = D();
    if (!d.open) return false;
    bool drew = DrawScene(false);
    if (!d.headless && (drew || d.presentDue)) Present();
    return drew;
}

bool Display::HasInput() {
    const char* driver = D().window ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver && SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0;
}

void Display::SetIncremental(bool on) {
    D().incremental = on;
}

void Display::Invalidate() {
    D().invalidated = true;
}

Display::Stats Display::GetStats() {
    return D().stats;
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

namespace {
std::function<void(const std::string&)>& dropFileHandler() {
    static std::function<void(const std::string&)> handler;
    return handler;
}
}  // namespace

void Display::SetDropFileHandler(std::function<void(const std::string& path)> handler) {
    dropFileHandler() = std::move(handler);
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
            case SDL_WINDOWEVENT:
                // Uncovered or resized: shown again (a new size draws everything afresh).
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED)
                    d.presentDue = true;
                // A new size gives the window a new surface.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) d.layerValid = false, d.surface = nullptr;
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
            case SDL_DROPFILE:
                if (e.drop.file) {
                    std::string path = e.drop.file;
                    SDL_free(e.drop.file);
                    if (auto handler = dropFileHandler()) handler(path);
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Single touch: only the first finger is the pointer.
                if (e.tfinger.fingerId != 0 && !App::Get().multiTouch) break;
                int w = 1, h = 1;
                OutputSize(w, h);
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
    if (!d.drawn) DrawScene(true);
    if (d.headless) return SDL_ConvertSurfaceFormat(d.target, SDL_PIXELFORMAT_RGBA32, 0);
    // The canvas holds the frame as last drawn.
    DrawScene(false);
    return d.canvas ? SDL_ConvertSurfaceFormat(d.canvas, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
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
