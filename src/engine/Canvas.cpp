#include "engine/Canvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/App.h"

namespace eng {
namespace {
Uint8 Byte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}
}  // namespace

Canvas::Canvas(SDL_Renderer* r, uint64_t generation, float scale, Vec2 offset)
    : _renderer(r), _generation(generation), _scale(scale), _offset(offset) {}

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

void Canvas::Clear(Color c) {
    SDL_SetRenderDrawColor(_renderer, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
    SDL_RenderClear(_renderer);
}

void Canvas::FillRect(Rect world, Color c) {
    if (c.a <= 0) return;
    PixelRect p = Snap(ToPixels(world));
    if (p.w <= 0 || p.h <= 0) return;
    SDL_FRect r{p.x, p.y, p.w, p.h};
    // Opaque fills skip the per-pixel blend (most of a software frame's cost).
    SDL_SetRenderDrawBlendMode(_renderer, Byte(c.a) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_renderer, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
    SDL_RenderFillRectF(_renderer, &r);
}

void Canvas::Copy(Texture& t, int sx, int sy, int sw, int sh, PixelRect dst, Color c, bool gray, double angle,
                  bool flipX, bool flipY) {
    if (angle == 0) dst = Snap(dst);
    if (sw <= 0 || sh <= 0 || dst.w <= 0 || dst.h <= 0 || c.a <= 0) return;
    uint32_t tint = uint32_t(Byte(c.r)) << 16 | uint32_t(Byte(c.g)) << 8 | Byte(c.b);
    SDL_Texture* tex = t.Upload(_renderer, _generation, gray, tint);
    bool modulate = !tex;
    if (modulate) tex = t.Upload(_renderer, _generation, gray);
    if (!tex) return;
    if (modulate && gray) {
        Uint8 l = Byte(c.r * 0.30f + c.g * 0.59f + c.b * 0.11f);  // near enough for a greyed fade
        SDL_SetTextureColorMod(tex, l, l, l);
    } else if (modulate) {
        SDL_SetTextureColorMod(tex, Byte(c.r), Byte(c.g), Byte(c.b));
    } else {
        SDL_SetTextureColorMod(tex, 255, 255, 255);
    }
    SDL_SetTextureAlphaMod(tex, Byte(c.a));
    // An opaque picture copied straight (not turned: a turned one has see-through corners) needs no
    // blending, which on the software renderer is the difference between a copy and per-pixel maths.
    bool straight = t.opaque() && Byte(c.a) == 255 && angle == 0;
    SDL_SetTextureBlendMode(tex, straight ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_Rect src{sx, sy, sw, sh};
    SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (angle == 0 && flip == 0)
        SDL_RenderCopyF(_renderer, tex, &src, &d);
    else
        SDL_RenderCopyExF(_renderer, tex, &src, &d, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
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
        Copy(*s.texture, sx, sy, sw, sh, d, c, gray, 0, flipX, flipY);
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
        Copy(*whole, 0, 0, w, h, {d.x, d.y, float(w), float(h)}, c, gray, 0, false, false);
        return;
    }
    for (int i = 0; i < 9; ++i)
        Copy(*s.texture, sl.src[i].x, sl.src[i].y, sl.src[i].w, sl.src[i].h,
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
    Copy(*s.texture, x0, y0, x1 - x0, y1 - y0, ToPixels(world), c, gray, 0, false, false);
}

void Canvas::DrawSpriteRotated(const Sprite& s, Rect world, float angleDeg, Color c, bool gray, bool flipX) {
    if (!s.texture) return;
    int sx, sy, sw, sh;
    s.SourceTopLeft(sx, sy, sw, sh);
    // SDL turns clockwise on a y-down screen; our angles turn counter-clockwise with y up.
    Copy(*s.texture, sx, sy, sw, sh, ToPixels(world), c, gray, -angleDeg, flipX, false);
}

void Canvas::DrawTextureAt(Texture& t, Vec2 topLeft, float pixelScale, Color c) {
    float w = t.width() * pixelScale, h = t.height() * pixelScale;
    Rect world{{topLeft.x + w * 0.5f, topLeft.y - h * 0.5f}, {w, h}};
    // The corner goes to a whole pixel and the size is kept whole: rendered text drawn at its own
    // pixel size stays one texel per pixel (sharp) instead of gaining or losing a column.
    PixelRect p = ToPixels(world);
    PixelRect d{std::round(p.x), std::round(p.y), std::round(p.w), std::round(p.h)};
    Copy(t, 0, 0, t.width(), t.height(), d, c, false, 0, false, false);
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
    ApplyClip();
}

void Canvas::PopClip() {
    if (!_clips.empty()) _clips.pop_back();
    ApplyClip();
}

void Canvas::ApplyClip() {
    if (_clips.empty()) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    // Snapped like what is drawn, so a mask's edge is the edge of the rects drawn to fill it.
    PixelRect p = Snap(_clips.back());
    SDL_Rect r{static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.w), static_cast<int>(p.h)};
    if (p.w <= 0 || p.h <= 0) r = {-10, -10, 1, 1};  // nothing shows (a 0 x 0 clip means none)
    SDL_RenderSetClipRect(_renderer, &r);
}

}  // namespace eng
