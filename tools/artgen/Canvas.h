// Small software painter for the generated art: float RGBA images (premultiplied), shapes given
// as signed distance functions so every edge is anti-aliased, gradients, noise and blur.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace art {

constexpr float kPi = 3.14159265358979f;

inline float clamp01(float v) {
    return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}
inline float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float smooth(float e0, float e1, float x) {
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.f - 2.f * t);
}

// Straight (not premultiplied) colour as the painting code thinks of it.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

inline Color hex(uint32_t v, float a = 1.f) {
    return {((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f, a};
}
inline Color mix(Color x, Color y, float t) {
    return {lerp(x.r, y.r, t), lerp(x.g, y.g, t), lerp(x.b, y.b, t), lerp(x.a, y.a, t)};
}
inline Color scale(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}
inline Color lighten(Color c, float t) {
    return mix(c, Color{1, 1, 1, c.a}, t);
}
inline Color darken(Color c, float t) {
    return mix(c, Color{0, 0, 0, c.a}, t);
}
inline Color alpha(Color c, float a) {
    return {c.r, c.g, c.b, c.a * a};
}
// Hue in turns (0..1), saturation and value 0..1.
Color hsv(float h, float s, float v, float a = 1.f);

// Multi-stop gradient lookup, stops evenly spaced.
Color ramp(const std::vector<Color>& stops, float t);

// Deterministic random numbers (splitmix64) so every run paints the same pixels.
class Rng {
  public:
    explicit Rng(uint64_t seed) : _s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t next() {
        uint64_t z = (_s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float uni() { return float(next() >> 40) / float(1ull << 24); }
    float range(float a, float b) { return a + (b - a) * uni(); }
    int irange(int a, int b) { return a + int(next() % uint64_t(b - a + 1)); }
    bool chance(float p) { return uni() < p; }

  private:
    uint64_t _s;
};

// Value noise and fractal sums of it, in [0,1].
float noise(float x, float y, uint32_t seed);
float fbm(float x, float y, int octaves, uint32_t seed);

struct Pt {
    float x, y;
};

// Signed distances, negative inside, in pixels.
inline float sdCircle(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}
inline float sdEllipse(float x, float y, float cx, float cy, float rx, float ry) {
    float dx = (x - cx) / rx, dy = (y - cy) / ry;
    float k = std::sqrt(dx * dx + dy * dy);
    // First-order correction keeps the edge width about one pixel on thin ellipses.
    float gx = dx / rx, gy = dy / ry;
    float g = std::sqrt(gx * gx + gy * gy);
    return g > 1e-6f ? (k - 1.f) * k / g : -std::min(rx, ry);
}
inline float sdRoundRect(float x, float y, float cx, float cy, float hw, float hh, float r) {
    float qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
    float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}
inline float sdSegment(float x, float y, float ax, float ay, float bx, float by, float r) {
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float dd = dx * dx + dy * dy;
    float t = dd > 0 ? clamp01((px * dx + py * dy) / dd) : 0.f;
    return std::hypot(px - dx * t, py - dy * t) - r;
}
float sdPolygon(float x, float y, const std::vector<Pt>& poly);

// Point (x, y) in the frame of a shape centred at (cx, cy) and turned by `angle` radians.
inline Pt toLocal(float x, float y, float cx, float cy, float angle) {
    float c = std::cos(angle), s = std::sin(angle), dx = x - cx, dy = y - cy;
    return {dx * c + dy * s, -dx * s + dy * c};
}
std::vector<Pt> regularPolygon(float cx, float cy, float r, int sides, float angle);
std::vector<Pt> starPolygon(float cx, float cy, float rOut, float rIn, int points, float angle);

class Image {
  public:
    Image() = default;
    Image(int w, int h, Color fill = {0, 0, 0, 0});
    int w = 0, h = 0;
    // Premultiplied RGBA.
    std::vector<float> px;

    float* at(int x, int y) { return &px[(size_t(y) * w + x) * 4]; }
    const float* at(int x, int y) const { return &px[(size_t(y) * w + x) * 4]; }
    // Source-over with the colour's alpha times the coverage.
    void blend(int x, int y, Color c, float cov) {
        float a = c.a * cov;
        float* p = at(x, y);
        float k = 1.f - a;
        p[0] = c.r * a + p[0] * k;
        p[1] = c.g * a + p[1] * k;
        p[2] = c.b * a + p[2] * k;
        p[3] = a + p[3] * k;
    }
    Color get(int x, int y) const;
    Color sample(float x, float y) const;  // bilinear, clamped

    // Paints every pixel with paint(x, y) over what is there.
    template <class Paint>
    void shade(Paint&& paint) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) blend(x, y, paint(x + .5f, y + .5f), 1.f);
    }
    // Fills the shape sdf(x, y) < 0 inside the box with paint(x, y); edges are soft over `soft` px.
    template <class Sdf, class Paint>
    void fill(float x0, float y0, float x1, float y1, Sdf&& sdf, Paint&& paint, float soft = 1.f) {
        int ix0 = std::max(0, int(std::floor(x0 - soft - 1))),
            iy0 = std::max(0, int(std::floor(y0 - soft - 1)));
        int ix1 = std::min(w, int(std::ceil(x1 + soft + 1))),
            iy1 = std::min(h, int(std::ceil(y1 + soft + 1)));
        float inv = 1.f / soft;
        for (int y = iy0; y < iy1; ++y)
            for (int x = ix0; x < ix1; ++x) {
                float fx = x + .5f, fy = y + .5f;
                float cov = clamp01(.5f - sdf(fx, fy) * inv);
                if (cov > 0.f) blend(x, y, paint(fx, fy), cov);
            }
    }
    template <class Sdf>
    void fillColor(float x0, float y0, float x1, float y1, Sdf&& sdf, Color c, float soft = 1.f) {
        fill(
            x0, y0, x1, y1, sdf, [c](float, float) { return c; }, soft);
    }

    // Common shapes in one colour.
    void circle(float cx, float cy, float r, Color c, float soft = 1.f);
    void ellipse(float cx, float cy, float rx, float ry, Color c, float soft = 1.f);
    void roundRect(float cx, float cy, float hw, float hh, float r, Color c, float soft = 1.f);
    void line(float ax, float ay, float bx, float by, float width, Color c, float soft = 1.f);
    void polygon(const std::vector<Pt>& poly, Color c, float soft = 1.f);
    template <class Paint>
    void polygonPaint(const std::vector<Pt>& poly, Paint&& paint, float soft = 1.f) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (auto& p : poly)
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        fill(
            x0, y0, x1, y1, [&](float x, float y) { return sdPolygon(x, y, poly); }, paint, soft);
    }

    // Fills everything below the curve y = top(x) (a ridge, a wave, a hill) with paint(x, y).
    template <class Top, class Paint>
    void fillBelow(Top&& top, Paint&& paint, float soft = 1.f) {
        for (int x = 0; x < w; ++x) {
            float fx = x + .5f;
            float t = top(fx);
            float slope = (top(fx + .5f) - top(fx - .5f));
            float norm = 1.f / std::sqrt(1.f + slope * slope);
            int y0 = std::max(0, int(std::floor(t - soft * 2 - 2)));
            for (int y = y0; y < h; ++y) {
                float fy = y + .5f;
                float cov = clamp01(.5f + (fy - t) * norm / soft);
                if (cov > 0.f) blend(x, y, paint(fx, fy), cov);
            }
        }
    }

    // Draws src over this image at (dx, dy), scaled by opacity.
    void composite(const Image& src, int dx, int dy, float opacity = 1.f);
    // Separable box blur repeated three times (close to a Gaussian of the given radius).
    void blur(float radius);
    // A copy where every pixel has colour c and this image's alpha (used for shadows and glows).
    Image silhouette(Color c) const;
    // Area-average resize.
    Image resized(int nw, int nh) const;
    // Multiplies rgb by (1 + amount * (n - .5)) with fine noise so no area is perfectly flat.
    void grain(float amount, uint32_t seed, float cell = 1.f);
    void vignette(float strength);

    // 8-bit straight RGBA (or RGB over black) rows, top to bottom.
    std::vector<uint8_t> toBytes(bool withAlpha) const;
    bool savePng(const std::string& path, bool withAlpha = true) const;
};

std::vector<uint8_t> encodePng(const Image& img, bool withAlpha);
bool loadPng(const std::string& path, Image& out);

// Paints a soft drop shadow of the shapes drawn by `draw` into a layer, then the shapes themselves.
template <class Draw>
void withShadow(Image& img, float dx, float dy, float blurR, float opacity, Draw&& draw,
                Color shadow = {0.15f, 0.05f, 0.f, 1.f}) {
    Image layer(img.w, img.h);
    draw(layer);
    Image s = layer.silhouette(shadow);
    s.blur(blurR);
    img.composite(s, int(std::lround(dx)), int(std::lround(dy)), opacity);
    img.composite(layer, 0, 0, 1.f);
}

// Writes bytes to path through a temporary file renamed into place, so readers never see half files.
bool writeAtomic(const std::string& path, const void* data, size_t size);
bool renameInto(const std::string& tmp, const std::string& path);
std::string tempNameFor(const std::string& path);

}  // namespace art
