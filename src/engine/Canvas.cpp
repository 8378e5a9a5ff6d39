#include "engine/Canvas.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/App.h"
#include "engine/Raster.h"

namespace eng {
namespace {
Uint8 Byte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}
}  // namespace

Canvas::Canvas(std::vector<DrawCommand>& out, int outputWidth, int outputHeight, float scale, Vec2 offset,
               bool prescale)
    : _out(out),
      _outW(outputWidth),
      _outH(outputHeight),
      _prescale(prescale),
      _scale(scale),
      _offset(offset),
      _clips(std::move(SpareClips())) {
    _clips.clear();
}

Canvas::~Canvas() {
    SpareClips() = std::move(_clips);
}

std::vector<Canvas::PixelRect>& Canvas::SpareClips() {
    static std::vector<PixelRect> spare;
    return spare;
}

Canvas::PixelRect Canvas::ToPixels(Rect w) const {
    float left = w.center.x - w.size.x * 0.5f + App::kCanvasWidth * 0.5f;
    float top = App::kCanvasHeight * 0.5f - (w.center.y + w.size.y * 0.5f);
    return {_offset.x + left * _scale, _offset.y + top * _scale, w.size.x * _scale, w.size.y * _scale};
}

Canvas::PixelRect Canvas::Snap(PixelRect p) {
    // Each edge goes to its nearest pixel line, so rects that share an edge share that line and
    // together cover every pixel once (rounding origin and size apart leaves gaps or overlaps).
    float x0 = std::round(p.x), y0 = std::round(p.y);
    float x1 = std::round(p.x + p.w), y1 = std::round(p.y + p.h);
    // A hairline thinner than a pixel (a 1-unit line in a small window) still shows one.
    if (p.w > 0 && x1 == x0) x1 = x0 + 1;
    if (p.h > 0 && y1 == y0) y1 = y0 + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

using IRect = DrawCommand::IRect;

IRect Intersect(const IRect& a, const IRect& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool Inside(const IRect& inner, const IRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

int ToInt(float v) {
    // Far outside any output: kept finite and inside int range, so the bounds maths cannot overflow.
    return static_cast<int>(std::clamp(v, -1e8f, 1e8f));
}

struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void Add(uint64_t v) { h = (h ^ v) * 1099511628211ull ^ (h >> 29); }
    void Add(float v) { Add(static_cast<uint64_t>(std::bit_cast<uint32_t>(v))); }
    void Add(int a, int b) {
        Add(static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32 | static_cast<uint32_t>(b));
    }
};

// The part of t scaled to w x h (and flipped) once that size has come back, null until then.
TexturePtr ScaledFor(const Texture& t, int sx, int sy, int sw, int sh, int w, int h, bool flipX, bool flipY) {
    constexpr size_t kKept = 128;  // a board's tiles are parts of one picture
    static uint64_t clock = 0;
    ++clock;
    auto& cache = t.scaled;
    auto it = std::find_if(cache.begin(), cache.end(), [&](const Texture::Scaled& c) {
        return c.sx == sx && c.sy == sy && c.sw == sw && c.sh == sh && c.w == w && c.h == h &&
               c.flipX == flipX && c.flipY == flipY;
    });
    if (it == cache.end()) {
        if (cache.size() >= kKept)
            cache.erase(std::min_element(cache.begin(), cache.end(),
                                         [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; }));
        cache.push_back({sx, sy, sw, sh, w, h, flipX, flipY, 1, clock, 0, nullptr});
        return nullptr;
    }
    it->lastUse = clock;
    if (it->texture && it->version == t.version()) return it->texture;
    if (++it->uses < 2) return nullptr;
    SDL_Surface* src = t.surface();
    SDL_Surface* out = src ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32) : nullptr;
    if (!out) return nullptr;
    SDL_BlendMode mode;
    SDL_GetSurfaceBlendMode(src, &mode);
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    SDL_Rect from{sx, sy, sw, sh}, to{0, 0, w, h};
    if (Texture::SmoothScaling() && (sw != w || sh != h))
        SDL_SoftStretchLinear(src, &from, out, &to);
    else
        SDL_BlitScaled(src, &from, out, &to);
    SDL_SetSurfaceBlendMode(src, mode);
    auto* px = static_cast<uint32_t*>(out->pixels);
    int stride = out->pitch / 4;
    if (flipX)
        for (int y = 0; y < h; ++y) std::reverse(px + y * stride, px + y * stride + w);
    if (flipY)
        for (int y = 0; y < h / 2; ++y)
            std::swap_ranges(px + y * stride, px + y * stride + w, px + (h - 1 - y) * stride);
    it->texture = std::make_shared<Texture>(out, t.name());
    it->version = t.version();
    return it->texture;
}

}  // namespace

void Canvas::Push(DrawCommand& cmd) {
    IRect b;
    if (cmd.angle == 0) {
        int x0 = ToInt(std::floor(cmd.dx)), y0 = ToInt(std::floor(cmd.dy));
        b = {x0, y0, ToInt(std::ceil(cmd.dx + cmd.dw)) - x0, ToInt(std::ceil(cmd.dy + cmd.dh)) - y0};
    } else {
        // The turned rect's bounding box, a pixel wider each side for the renderer's rounding.
        double r = cmd.angle * 3.14159265358979 / 180, c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
        double hx = cmd.dw * 0.5 * c + cmd.dh * 0.5 * s, hy = cmd.dw * 0.5 * s + cmd.dh * 0.5 * c;
        double cx = cmd.dx + cmd.dw * 0.5, cy = cmd.dy + cmd.dh * 0.5;
        int x0 = ToInt(static_cast<float>(std::floor(cx - hx))) - 1,
            y0 = ToInt(static_cast<float>(std::floor(cy - hy))) - 1;
        b = {x0, y0, ToInt(static_cast<float>(std::ceil(cx + hx))) + 1 - x0,
             ToInt(static_cast<float>(std::ceil(cy + hy))) + 1 - y0};
    }
    b = Intersect(b, {0, 0, _outW, _outH});
    if (!_clips.empty()) {
        cmd.clipped = true;
        cmd.clip = _clip;
        b = Intersect(b, _clip);
    }
    // Nothing of it can show: left out (outside the view, or clipped away by a mask).
    if (b.empty()) return;
    cmd.bounds = b;
    cmd.owner = _owner;
    cmd.seq = _seq++;
    Hasher h;
    h.Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(cmd.texture.get())));
    h.Add(cmd.textureVersion);
    h.Add(cmd.sx, cmd.sy);
    h.Add(cmd.sw, cmd.sh);
    h.Add(cmd.dx);
    h.Add(cmd.dy);
    h.Add(cmd.dw);
    h.Add(cmd.dh);
    h.Add(uint64_t(cmd.r) << 24 | uint64_t(cmd.g) << 16 | uint64_t(cmd.b) << 8 | cmd.a |
          uint64_t(cmd.gray) << 32 | uint64_t(cmd.flipX) << 33 | uint64_t(cmd.flipY) << 34 |
          uint64_t(cmd.clipped) << 35 | uint64_t(cmd.lum) << 40);
    h.Add(std::bit_cast<uint64_t>(cmd.angle));
    if (cmd.clipped) {
        h.Add(cmd.clip.x, cmd.clip.y);
        h.Add(cmd.clip.w, cmd.clip.h);
    }
    cmd.hash = h.h;
    _out.push_back(std::move(cmd));
}

void Canvas::Clear(Color c) {
    DrawCommand cmd;
    cmd.dw = static_cast<float>(_outW);
    cmd.dh = static_cast<float>(_outH);
    cmd.r = Byte(c.r), cmd.g = Byte(c.g), cmd.b = Byte(c.b), cmd.a = 255;
    std::vector<PixelRect> clips;
    clips.swap(_clips);  // the whole output, whatever is clipped now
    Push(cmd);
    clips.swap(_clips);
}

void Canvas::FillRect(Rect world, Color c) {
    if (c.a <= 0) return;
    PixelRect p = Snap(ToPixels(world));
    if (p.w <= 0 || p.h <= 0) return;
    DrawCommand cmd;
    cmd.dx = p.x, cmd.dy = p.y, cmd.dw = p.w, cmd.dh = p.h;
    cmd.r = Byte(c.r), cmd.g = Byte(c.g), cmd.b = Byte(c.b), cmd.a = Byte(c.a);
    Push(cmd);
}

void Canvas::Copy(const TexturePtr& t, int sx, int sy, int sw, int sh, PixelRect dst, Color c, bool gray,
                  double angle, bool flipX, bool flipY) {
    if (!t) return;
    if (angle == 0) dst = Snap(dst);
    if (sw <= 0 || sh <= 0 || dst.w <= 0 || dst.h <= 0 || c.a <= 0) return;
    DrawCommand cmd;
    // A picture of one colour (a dimming mask over the screen) is a filled rect: the software
    // renderer blends a colour over a rect several times faster than a tinted picture.
    if (auto one = t->UniformColor(); one && angle == 0) {
        Color px{float(*one >> 24) / 255, float((*one >> 16) & 255) / 255, float((*one >> 8) & 255) / 255,
                 float(*one & 255) / 255};
        // Tinted first, then greyed, as a greyed picture is.
        Color f{px.r * c.r, px.g * c.g, px.b * c.b, px.a * c.a};
        if (gray) {
            float l = f.r * 0.30f + f.g * 0.59f + f.b * 0.11f;
            f = {l, l, l, f.a};
        }
        if (Byte(f.a) == 0) return;
        cmd.dx = dst.x, cmd.dy = dst.y, cmd.dw = dst.w, cmd.dh = dst.h;
        cmd.r = Byte(f.r), cmd.g = Byte(f.g), cmd.b = Byte(f.b), cmd.a = Byte(f.a);
        Push(cmd);
        return;
    }
    int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
    constexpr int kMaxScaledSide = 4096;
    // A window scales as it draws, from the picture itself: the picture is held once.
    bool filtered = Texture::SmoothScaling() && angle == 0 && (w != sw || h != sh || flipX || flipY);
    if (_prescale && !filtered && angle == 0 && (w != sw || h != sh || flipX || flipY) &&
        w <= kMaxScaledSide && h <= kMaxScaledSide) {
        if (TexturePtr scaled = ScaledFor(*t, sx, sy, sw, sh, w, h, flipX, flipY)) {
            cmd.texture = scaled;
            cmd.textureVersion = scaled->version();
            cmd.sx = 0, cmd.sy = 0, cmd.sw = w, cmd.sh = h;
            cmd.dx = dst.x, cmd.dy = dst.y, cmd.dw = dst.w, cmd.dh = dst.h;
            cmd.r = Byte(c.r), cmd.g = Byte(c.g), cmd.b = Byte(c.b), cmd.a = Byte(c.a);
            cmd.gray = gray;
            cmd.lum = Byte(c.r * 0.30f + c.g * 0.59f + c.b * 0.11f);
            Push(cmd);
            return;
        }
    }
    cmd.texture = t;
    cmd.textureVersion = t->version();
    cmd.sx = sx, cmd.sy = sy, cmd.sw = sw, cmd.sh = sh;
    cmd.dx = dst.x, cmd.dy = dst.y, cmd.dw = dst.w, cmd.dh = dst.h;
    cmd.r = Byte(c.r), cmd.g = Byte(c.g), cmd.b = Byte(c.b), cmd.a = Byte(c.a);
    cmd.gray = gray;
    cmd.lum = Byte(c.r * 0.30f + c.g * 0.59f + c.b * 0.11f);  // near enough for a greyed fade
    cmd.angle = angle;
    cmd.flipX = flipX, cmd.flipY = flipY;
    cmd.filtered = filtered;
    Push(cmd);
}

namespace {

IRect Union(const IRect& a, const IRect& b) {
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

int64_t Area(const IRect& r) {
    return r.empty() ? 0 : int64_t(r.w) * r.h;
}

// The pixels the command surely paints opaque: all of it when it is opaque; for a picture copied
// one to one, the opaque rect found in its middle (a panel without its soft edges); else none.
bool Whole(float v) {
    return v == std::floor(v) && std::fabs(v) < 1e8f;
}

IRect OpaqueRect(const DrawCommand& c) {
    // Only what is drawn exactly over its bounds: at whole pixels, from within its picture.
    if (c.a != 255 || c.angle != 0 || !Whole(c.dx) || !Whole(c.dy) || !Whole(c.dw) || !Whole(c.dh)) return {};
    if (!c.texture) return c.bounds;
    const Texture& t = *c.texture;
    if (c.sw <= 0 || c.sh <= 0 || c.sx < 0 || c.sy < 0 || c.sx + c.sw > t.width() || c.sy + c.sh > t.height())
        return {};
    if (t.opaque()) return c.bounds;
    if (!c.exact() || c.filtered) return {};
    raster::Box b = c.texture->OpaqueCore();
    IRect core = Intersect({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0}, {c.sx, c.sy, c.sw, c.sh});
    if (core.empty()) return {};
    IRect out{static_cast<int>(c.dx) + core.x - c.sx, static_cast<int>(c.dy) + core.y - c.sy, core.w, core.h};
    return Intersect(out, c.bounds);
}

}  // namespace

void Canvas::Cull(std::vector<DrawCommand>& commands, std::vector<Occluder>* occluders) {
    // Back to front: whatever lies wholly under the largest opaque rect drawn after it cannot show
    // (a full-screen view over the home page hides all of it).
    IRect cover;
    int64_t coverArea = 0;
    for (size_t i = commands.size(); i-- > 0;) {
        DrawCommand& c = commands[i];
        c.culled = coverArea > 0 && Inside(c.bounds, cover);
        if (c.culled) continue;
        IRect o = OpaqueRect(c);
        if (Area(o) > coverArea) {
            cover = o;
            coverArea = Area(o);
        }
    }
    if (!occluders) return;
    // What is left may still lie partly under opaque rects drawn later (the board's tiles over the
    // background, a dialog's panel over the dimming mask). Opaque rects side by side along a row,
    // then rows stacked, count as one (a board of tiles).
    auto& out = *occluders;
    out.clear();
    for (size_t i = 0; i < commands.size(); ++i) {
        const DrawCommand& c = commands[i];
        if (c.culled) continue;
        IRect o = OpaqueRect(c);
        if (Area(o) < 1024) continue;  // not worth cutting others around
        if (!out.empty()) {
            IRect& last = out.back().r;
            if (last.y == o.y && last.h == o.h && o.x <= last.x + last.w && last.x <= o.x + o.w) {
                last = Union(last, o);
                continue;
            }
        }
        out.push_back({o, i});
    }
    for (size_t k = 1; k < out.size();) {
        IRect& above = out[k - 1].r;
        const IRect& r = out[k].r;
        if (above.x == r.x && above.w == r.w && r.y <= above.y + above.h && above.y <= r.y + r.h) {
            above = Union(above, r);
            out.erase(out.begin() + static_cast<long>(k));
        } else {
            ++k;
        }
    }
}

namespace {

// Draws the command into the target's pixels when it is a fill or a picture copied one to one
// (not scaled, turned or flipped) from within its pixels; false when the renderer must draw it.
bool DrawDirect(const DrawCommand& cmd, const IRect& clip, SDL_Surface* target, const Canvas::Occluder* later,
                size_t count) {
    if (!Whole(cmd.dx) || !Whole(cmd.dy) || !Whole(cmd.dw) || !Whole(cmd.dh)) return false;
    const Texture* tex = cmd.texture.get();
    SDL_Surface* s = tex ? tex->surface() : nullptr;
    if (tex && (!cmd.exact() || cmd.filtered || !s || cmd.sx < 0 || cmd.sy < 0 || cmd.sx + cmd.sw > s->w ||
                cmd.sy + cmd.sh > s->h))
        return false;
    raster::Target t{static_cast<uint8_t*>(target->pixels), target->pitch, target->w, target->h};
    int x0 = static_cast<int>(cmd.dx), y0 = static_cast<int>(cmd.dy);
    raster::Box box{x0, y0, x0 + static_cast<int>(cmd.dw), y0 + static_cast<int>(cmd.dh)};
    raster::Box cut{std::max(box.x0, clip.x), std::max(box.y0, clip.y), std::min(box.x1, clip.x + clip.w),
                    std::min(box.y1, clip.y + clip.h)};
    if (cut.empty()) return true;
    raster::Paint p;
    p.r = cmd.r, p.g = cmd.g, p.b = cmd.b, p.a = cmd.a;
    p.gray = cmd.gray;
    p.opaque = tex && tex->opaque();
    const raster::Runs* runs = tex && !p.opaque ? &tex->AlphaRuns() : nullptr;
    auto draw = [&](raster::Box part) {
        if (part.empty()) return;
        if (!tex)
            raster::Fill(t, part, cmd.r, cmd.g, cmd.b, cmd.a);
        else
            raster::Blit(t, part, static_cast<const uint8_t*>(s->pixels), s->pitch,
                         cmd.sx + (part.x0 - box.x0), cmd.sy + (part.y0 - box.y0), p, runs);
    };
    // What opaque rects drawn later cover is left out: the cut is split into bands between their
    // top and bottom edges, and each band drawn where none of them covers it.
    constexpr int kMaxCovers = 32;
    raster::Box covers[kMaxCovers];
    int n = 0;
    int64_t area = int64_t(cut.x1 - cut.x0) * (cut.y1 - cut.y0);
    constexpr int64_t kWorthIt = 64 * 64;  // smaller commands are drawn whole
    for (size_t k = 0; area >= kWorthIt && k < count && n < kMaxCovers; ++k) {
        const IRect& r = later[k].r;
        raster::Box b{std::max(cut.x0, r.x), std::max(cut.y0, r.y), std::min(cut.x1, r.x + r.w),
                      std::min(cut.y1, r.y + r.h)};
        if (!b.empty()) covers[n++] = b;
    }
    if (n == 0) {
        draw(cut);
        return true;
    }
    int edges[2 * kMaxCovers + 2];
    int m = 0;
    edges[m++] = cut.y0;
    edges[m++] = cut.y1;
    for (int k = 0; k < n; ++k) edges[m++] = covers[k].y0, edges[m++] = covers[k].y1;
    std::sort(edges, edges + m);
    m = static_cast<int>(std::unique(edges, edges + m) - edges);
    std::pair<int, int> spans[kMaxCovers];
    for (int e = 0; e + 1 < m; ++e) {
        int ya = edges[e], yb = edges[e + 1];
        int ns = 0;
        for (int k = 0; k < n; ++k)
            if (covers[k].y0 <= ya && covers[k].y1 >= yb) spans[ns++] = {covers[k].x0, covers[k].x1};
        std::sort(spans, spans + ns);
        int x = cut.x0;
        for (int k = 0; k < ns; ++k) {
            if (spans[k].first > x) draw({x, ya, spans[k].first, yb});
            x = std::max(x, spans[k].second);
        }
        if (x < cut.x1) draw({x, ya, cut.x1, yb});
    }
    return true;
}

// A picture scaled (not turned, flipped or greyed) blitted from its own pixels onto the target,
// as the renderer would blit its copy of them: the renderer then needs no copy of the picture.
bool BlitScaled(const DrawCommand& cmd, const IRect& clip, SDL_Surface* target) {
    if (!cmd.texture || cmd.angle != 0) return false;
    if (!Whole(cmd.dx) || !Whole(cmd.dy) || !Whole(cmd.dw) || !Whole(cmd.dh)) return false;
    SDL_Surface* s = cmd.texture->surface();
    if (!s || cmd.sw <= 0 || cmd.sh <= 0 || cmd.sx < 0 || cmd.sy < 0 || cmd.sx + cmd.sw > s->w ||
        cmd.sy + cmd.sh > s->h)
        return false;
    if (cmd.filtered) {
        if (clip.empty()) return true;
        raster::Paint p;
        p.r = cmd.r, p.g = cmd.g, p.b = cmd.b, p.a = cmd.a;
        p.gray = cmd.gray;
        p.opaque = cmd.texture->opaque();
        raster::Stretch st{cmd.sx,
                           cmd.sy,
                           cmd.sw,
                           cmd.sh,
                           static_cast<int>(cmd.dx),
                           static_cast<int>(cmd.dy),
                           static_cast<int>(cmd.dw),
                           static_cast<int>(cmd.dh),
                           cmd.flipX,
                           cmd.flipY};
        raster::BlitStretched({static_cast<uint8_t*>(target->pixels), target->pitch, target->w, target->h},
                              {clip.x, clip.y, clip.x + clip.w, clip.y + clip.h},
                              static_cast<const uint8_t*>(s->pixels), s->pitch, st, p);
        return true;
    }
    if (cmd.flipX || cmd.flipY || cmd.gray) return false;
    if (clip.empty()) return true;
    int w = static_cast<int>(cmd.dw), h = static_cast<int>(cmd.dh);
    if (Texture::SmoothScaling() && (w != cmd.sw || h != cmd.sh)) {
        // Filtered, as the renderer filters in a window: stretched to the drawn size, then drawn
        // one to one.
        constexpr int kMaxSide = 4096;
        if (w > kMaxSide || h > kMaxSide) return false;
        SDL_Surface* stretched = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Rect from{cmd.sx, cmd.sy, cmd.sw, cmd.sh};
        if (!stretched || SDL_SoftStretchLinear(s, &from, stretched, nullptr) != 0) {
            if (stretched) SDL_FreeSurface(stretched);
            return false;
        }
        int x0 = static_cast<int>(cmd.dx), y0 = static_cast<int>(cmd.dy);
        raster::Box cut{std::max(x0, clip.x), std::max(y0, clip.y), std::min(x0 + w, clip.x + clip.w),
                        std::min(y0 + h, clip.y + clip.h)};
        raster::Paint p;
        p.r = cmd.r, p.g = cmd.g, p.b = cmd.b, p.a = cmd.a;
        p.opaque = cmd.texture->opaque();
        raster::Blit({static_cast<uint8_t*>(target->pixels), target->pitch, target->w, target->h}, cut,
                     static_cast<const uint8_t*>(stretched->pixels), stretched->pitch, cut.x0 - x0,
                     cut.y0 - y0, p);
        SDL_FreeSurface(stretched);
        return true;
    }
    SDL_BlendMode mode;
    SDL_GetSurfaceBlendMode(s, &mode);
    bool straight = cmd.texture->opaque() && cmd.a == 255;
    SDL_SetSurfaceBlendMode(s, straight ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceColorMod(s, cmd.r, cmd.g, cmd.b);
    SDL_SetSurfaceAlphaMod(s, cmd.a);
    SDL_Rect c{clip.x, clip.y, clip.w, clip.h};
    SDL_SetClipRect(target, &c);
    SDL_Rect from{cmd.sx, cmd.sy, cmd.sw, cmd.sh};
    SDL_Rect to{static_cast<int>(cmd.dx), static_cast<int>(cmd.dy), static_cast<int>(cmd.dw),
                static_cast<int>(cmd.dh)};
    SDL_BlitScaled(s, &from, target, &to);
    SDL_SetClipRect(target, nullptr);
    SDL_SetSurfaceColorMod(s, 255, 255, 255);
    SDL_SetSurfaceAlphaMod(s, 255);
    SDL_SetSurfaceBlendMode(s, mode);
    return true;
}

}  // namespace

void Canvas::Replay(SDL_Renderer* renderer, uint64_t generation, const std::vector<DrawCommand>& commands,
                    const IRect* region, SDL_Surface* target, const std::vector<Occluder>* occluders) {
    size_t nextOccluder = 0;
    // Only a canvas in the pictures' own byte order is drawn into directly.
    if (target && (target->format->format != SDL_PIXELFORMAT_RGBA32 || SDL_MUSTLOCK(target)))
        target = nullptr;
    bool rendererDrew = false;  // since the pixels were last touched directly
    bool clipSet = false;
    IRect clipNow;
    auto setClip = [&](const IRect* r) {
        if (!r) {
            if (clipSet) SDL_RenderSetClipRect(renderer, nullptr);
            clipSet = false;
            return;
        }
        if (clipSet && r->x == clipNow.x && r->y == clipNow.y && r->w == clipNow.w && r->h == clipNow.h)
            return;
        SDL_Rect sr{r->x, r->y, r->w, r->h};
        SDL_RenderSetClipRect(renderer, &sr);
        clipSet = true;
        clipNow = *r;
    };
    SDL_RenderSetClipRect(renderer, nullptr);
    for (const DrawCommand& cmd : commands) {
        if (cmd.culled) continue;
        IRect clip;
        const IRect* use = nullptr;
        if (region) {
            clip = Intersect(cmd.clipped ? cmd.clip : *region, *region);
            if (Intersect(cmd.bounds, *region).empty() || clip.empty()) continue;
            use = &clip;
        } else if (cmd.clipped) {
            use = &cmd.clip;
        }
        if (target) {
            IRect all{0, 0, target->w, target->h};
            IRect cut = use ? Intersect(*use, all) : all;
            // The renderer may hold commands back: they go first.
            if (rendererDrew) {
                SDL_RenderFlush(renderer);
                rendererDrew = false;
            }
            // The opaque rects of commands after this one.
            size_t index = static_cast<size_t>(&cmd - commands.data());
            while (occluders && nextOccluder < occluders->size() && (*occluders)[nextOccluder].first <= index)
                ++nextOccluder;
            const Occluder* later = occluders ? occluders->data() + nextOccluder : nullptr;
            size_t count = occluders ? occluders->size() - nextOccluder : 0;
            if (DrawDirect(cmd, cut, target, later, count) || BlitScaled(cmd, cut, target)) continue;
            rendererDrew = true;
        }
        setClip(use);
        if (!cmd.texture) {
            SDL_FRect r{cmd.dx, cmd.dy, cmd.dw, cmd.dh};
            // Opaque fills skip the per-pixel blend (most of a software frame's cost).
            SDL_SetRenderDrawBlendMode(renderer, cmd.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer, cmd.r, cmd.g, cmd.b, cmd.a);
            SDL_RenderFillRectF(renderer, &r);
            continue;
        }
        Texture& t = *cmd.texture;
        uint32_t tint = uint32_t(cmd.r) << 16 | uint32_t(cmd.g) << 8 | cmd.b;
        SDL_Texture* tex = t.Upload(renderer, generation, cmd.gray, tint);
        bool modulate = !tex;
        if (modulate) tex = t.Upload(renderer, generation, cmd.gray);
        if (!tex) continue;
        if (modulate && cmd.gray) {
            // Near enough for a greyed fade.
            SDL_SetTextureColorMod(tex, cmd.lum, cmd.lum, cmd.lum);
        } else if (modulate) {
            SDL_SetTextureColorMod(tex, cmd.r, cmd.g, cmd.b);
        } else {
            SDL_SetTextureColorMod(tex, 255, 255, 255);
        }
        SDL_SetTextureAlphaMod(tex, cmd.a);
        // An opaque picture copied straight (not turned: a turned one has see-through corners)
        // needs no blending, which on the software renderer is the difference between a copy and
        // per-pixel maths.
        bool straight = t.opaque() && cmd.a == 255 && cmd.angle == 0;
        SDL_SetTextureBlendMode(tex, straight ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_Rect src{cmd.sx, cmd.sy, cmd.sw, cmd.sh};
        SDL_FRect d{cmd.dx, cmd.dy, cmd.dw, cmd.dh};
        int flip = (cmd.flipX ? SDL_FLIP_HORIZONTAL : 0) | (cmd.flipY ? SDL_FLIP_VERTICAL : 0);
        if (cmd.angle == 0 && flip == 0)
            SDL_RenderCopyF(renderer, tex, &src, &d);
        else
            SDL_RenderCopyExF(renderer, tex, &src, &d, cmd.angle, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
    }
    SDL_RenderSetClipRect(renderer, nullptr);
    if (rendererDrew) SDL_RenderFlush(renderer);
}

namespace {

// The nine parts of a sliced sprite: source rects in texture pixels and where they go in a
// destination of w x h pixels. Corners keep their size (one sprite pixel = one design unit, times
// the pixel scale) unless the destination is too small for them; edges and centre stretch.
struct Slices {
    SDL_Rect src[9];
    SDL_Rect dst[9];
};

Slices NineSlices(const Sprite& s, int sx, int sy, int sw, int sh, int w, int h, float px) {
    // Borders come from a data file: keep them finite, not negative, and within the sprite, so
    // every part below has a size of zero or more.
    auto fit = [](float a, float b, int size, float& outA, float& outB) {
        a = std::isfinite(a) ? std::max(0.f, a) : 0.f;
        b = std::isfinite(b) ? std::max(0.f, b) : 0.f;
        float total = a + b, room = static_cast<float>(std::max(0, size));
        if (total > room) {
            a = std::floor(a * room / total);
            b = std::floor(b * room / total);
        }
        outA = a;
        outB = b;
    };
    float bl, br, bt, bb;
    fit(s.border.left, s.border.right, sw, bl, br);
    fit(s.border.top, s.border.bottom, sh, bt, bb);
    float fx = std::min(1.f, w / std::max(1.f, (bl + br) * px));
    float fy = std::min(1.f, h / std::max(1.f, (bt + bb) * px));
    int dl = static_cast<int>(std::lround(bl * px * fx)), dr = static_cast<int>(std::lround(br * px * fx));
    int dt = static_cast<int>(std::lround(bt * px * fy)), db = static_cast<int>(std::lround(bb * px * fy));
    int il = static_cast<int>(bl), ir = static_cast<int>(br), it = static_cast<int>(bt),
        ib = static_cast<int>(bb);
    int srcX[3] = {sx, sx + il, sx + sw - ir}, srcW[3] = {il, sw - il - ir, ir};
    int srcY[3] = {sy, sy + it, sy + sh - ib}, srcH[3] = {it, sh - it - ib, ib};
    int dstX[3] = {0, dl, w - dr}, dstW[3] = {dl, w - dl - dr, dr};
    int dstY[3] = {0, dt, h - db}, dstH[3] = {dt, h - dt - db, db};
    Slices out;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            out.src[row * 3 + col] = {srcX[col], srcY[row], srcW[col], srcH[row]};
            out.dst[row * 3 + col] = {dstX[col], dstY[row], dstW[col], dstH[row]};
        }
    return out;
}

// The sprite sliced into a picture of its own at w x h: the parts copied, not blended, so the
// picture keeps the sprite's see-through pixels.
TexturePtr Compose(const Sprite& s, const Slices& sl, int w, int h) {
    SDL_Surface* src = s.texture->surface();
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!src || !out) {
        if (out) SDL_FreeSurface(out);
        return nullptr;
    }
    SDL_BlendMode mode;
    SDL_GetSurfaceBlendMode(src, &mode);
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    for (int i = 0; i < 9; ++i) {
        if (sl.src[i].w <= 0 || sl.src[i].h <= 0 || sl.dst[i].w <= 0 || sl.dst[i].h <= 0) continue;
        SDL_Rect srcRect = sl.src[i], dstRect = sl.dst[i];
        bool scaled = srcRect.w != dstRect.w || srcRect.h != dstRect.h;
        if (scaled && Texture::SmoothScaling())
            SDL_SoftStretchLinear(src, &srcRect, out, &dstRect);  // both RGBA32, as it needs
        else
            SDL_BlitScaled(src, &srcRect, out, &dstRect);
    }
    SDL_SetSurfaceBlendMode(src, mode);
    return std::make_shared<Texture>(out, s.name);
}

// The composed picture for this size once the size has come back, null until then. A size seen
// only once (a panel whose size is tweened) is drawn in parts and soon forgotten.
TexturePtr ComposedFor(const Sprite& s, const Slices& sl, int w, int h) {
    constexpr size_t kSizesKept = 8;
    static uint64_t clock = 0;
    ++clock;
    auto& cache = s.composed;
    auto it = std::find_if(cache.begin(), cache.end(),
                           [&](const Sprite::Composed& c) { return c.w == w && c.h == h; });
    if (it == cache.end()) {
        if (cache.size() >= kSizesKept)
            cache.erase(std::min_element(cache.begin(), cache.end(),
                                         [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; }));
        cache.push_back({w, h, 1, clock, 0, nullptr});
        return nullptr;
    }
    it->lastUse = clock;
    if (it->texture && it->version == s.texture->version()) return it->texture;
    if (++it->uses < 2) return nullptr;
    it->texture = Compose(s, sl, w, h);
    it->version = s.texture->version();
    return it->texture;
}

}  // namespace

void Canvas::DrawSprite(const Sprite& s, Rect world, Color c, bool gray, bool flipX, bool flipY) {
    if (!s.texture) return;
    int sx, sy, sw, sh;
    s.SourceTopLeft(sx, sy, sw, sh);
    PixelRect d = Snap(ToPixels(world));
    if (s.border.empty() || flipX || flipY) {
        Copy(s.texture, sx, sy, sw, sh, d, c, gray, 0, flipX, flipY);
        return;
    }
    int w = static_cast<int>(std::lround(d.w)), h = static_cast<int>(std::lround(d.h));
    if (w <= 0 || h <= 0) return;
    Slices sl = NineSlices(s, sx, sy, sw, sh, w, h, _scale);
    // A panel far larger than any screen (a mask sized to be safe, a bad layout) would be composed
    // into a picture of hundreds of megabytes; it is drawn in parts, which the renderer clips.
    constexpr int kMaxComposedSide = 4096;
    bool composable = w <= kMaxComposedSide && h <= kMaxComposedSide;
    if (TexturePtr whole = composable ? ComposedFor(s, sl, w, h) : nullptr) {
        Copy(whole, 0, 0, w, h, {d.x, d.y, float(w), float(h)}, c, gray, 0, false, false);
        return;
    }
    for (int i = 0; i < 9; ++i)
        Copy(s.texture, sl.src[i].x, sl.src[i].y, sl.src[i].w, sl.src[i].h,
             {d.x + sl.dst[i].x, d.y + sl.dst[i].y, float(sl.dst[i].w), float(sl.dst[i].h)}, c, gray, 0,
             false, false);
}

void Canvas::DrawSpritePart(const Sprite& s, float u0, float v0, float u1, float v1, Rect world, Color c,
                            bool gray) {
    if (!s.texture) return;
    int sx, sy, sw, sh;
    s.SourceTopLeft(sx, sy, sw, sh);
    int x0 = sx + static_cast<int>(std::lround(sw * u0)), x1 = sx + static_cast<int>(std::lround(sw * u1));
    int y0 = sy + static_cast<int>(std::lround(sh * (1 - v1))),
        y1 = sy + static_cast<int>(std::lround(sh * (1 - v0)));
    Copy(s.texture, x0, y0, x1 - x0, y1 - y0, ToPixels(world), c, gray, 0, false, false);
}

void Canvas::DrawSpriteRotated(const Sprite& s, Rect world, float angleDeg, Color c, bool gray, bool flipX) {
    if (!s.texture) return;
    int sx, sy, sw, sh;
    s.SourceTopLeft(sx, sy, sw, sh);
    // SDL turns clockwise on a y-down screen; our angles turn counter-clockwise with y up.
    Copy(s.texture, sx, sy, sw, sh, ToPixels(world), c, gray, -angleDeg, flipX, false);
}

void Canvas::DrawTextureAt(const TexturePtr& t, Vec2 topLeft, float pixelScale, Color c) {
    if (!t) return;
    float w = t->width() * pixelScale, h = t->height() * pixelScale;
    Rect world{{topLeft.x + w * 0.5f, topLeft.y - h * 0.5f}, {w, h}};
    // The corner goes to a whole pixel and the size is kept whole: rendered text drawn at its own
    // pixel size stays one texel per pixel (sharp) instead of gaining or losing a column.
    PixelRect p = ToPixels(world);
    PixelRect d{std::round(p.x), std::round(p.y), std::round(p.w), std::round(p.h)};
    Copy(t, 0, 0, t->width(), t->height(), d, c, false, 0, false, false);
}

void Canvas::PushClip(Rect world) {
    PixelRect p = ToPixels(world);
    if (!_clips.empty()) {
        const PixelRect& o = _clips.back();
        float x0 = std::max(p.x, o.x), y0 = std::max(p.y, o.y);
        float x1 = std::min(p.x + p.w, o.x + o.w), y1 = std::min(p.y + p.h, o.y + o.h);
        p = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
    _clips.push_back(p);
    // Snapped like what is drawn, so a mask's edge is the edge of the rects drawn to fill it.
    PixelRect q = Snap(p);
    _clip = {ToInt(q.x), ToInt(q.y), ToInt(q.w), ToInt(q.h)};
    if (p.w <= 0 || p.h <= 0) _clip = {};  // nothing shows
}

void Canvas::PopClip() {
    if (_clips.empty()) return;
    _clips.pop_back();
    if (_clips.empty()) return;
    PixelRect q = Snap(_clips.back());
    _clip = {ToInt(q.x), ToInt(q.y), ToInt(q.w), ToInt(q.h)};
    if (_clips.back().w <= 0 || _clips.back().h <= 0) _clip = {};
}

}  // namespace eng
