/*
 * Draws and post-processes float RGBA images on the CPU and moves them to and from PNG files.
 * Pixels are stored with colour already multiplied by alpha, and compositing, blurring and
 * resizing work directly on that form; get, sample and the RGBA output of toBytes divide alpha out
 * again. The basic shapes hand a bounding box and a signed distance function to a shared fill.
 * Saving runs from encodePng through writeAtomic to renameInto, so the target path is replaced by
 * a completely written file.
 */
#include "Canvas.h"

#include <png.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

namespace art {

// The hue wraps, so -0.25 equals 0.75. For h = 0.5, s = v = 1: hp = 3, x = 1, and case 3 sets g =
// b = 1, which is cyan.
Color hsv(float h, float s, float v, float a) {
    h = h - std::floor(h);
    float c = v * s, hp = h * 6.f, x = c * (1.f - std::fabs(std::fmod(hp, 2.f) - 1.f));
    float r = 0, g = 0, b = 0;
    // A tiny negative hue can round to exactly 1 after wrapping, making hp 6; the modulo sends it
    // back to sector 0.
    switch (int(hp) % 6) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    float m = v - c;
    return {r + m, g + m, b + m, a};
}

// Stops are evenly spaced and must not be empty. With three stops, t = 0.75 scales to 1.5 and
// mixes stops 1 and 2 half and half.
Color ramp(const std::vector<Color>& stops, float t) {
    if (stops.size() == 1) return stops[0];
    t = clamp01(t) * float(stops.size() - 1);
    // At t = 1 the index would be the last stop; capping it keeps i + 1 in range and the mix
    // fraction becomes 1.
    size_t i = std::min(size_t(t), stops.size() - 2);
    return mix(stops[i], stops[i + 1], t - float(i));
}

// Unsigned arithmetic wraps, so negative coordinates and overflow are well defined. The low 24
// bits fit a float exactly and give 0 to 1 inclusive.
static inline float hashf(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

float noise(float x, float y, uint32_t seed) {
    // Floor, not truncation, keeps the fraction in range for negative input: x = -0.25 gives cell
    // -1 and tx = 0.75.
    float fx = std::floor(x), fy = std::floor(y);
    int ix = int(fx), iy = int(fy);
    float tx = x - fx, ty = y - fy;
    // The easing curve has zero slope at both ends, so neighbouring cells join without a visible
    // crease.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    float a = hashf(ix, iy, seed), b = hashf(ix + 1, iy, seed);
    float c = hashf(ix, iy + 1, seed), d = hashf(ix + 1, iy + 1, seed);
    return lerp(lerp(a, b, tx), lerp(c, d, tx), ty);
}

// Dividing by the summed amplitudes keeps the result in the range of noise(): three octaves weigh
// .5 + .25 + .125 = .875. Needs at least one octave, or this is 0 / 0.
float fbm(float x, float y, int octaves, uint32_t seed) {
    float sum = 0, amp = .5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * noise(x, y, seed + uint32_t(i) * 101u);
        norm += amp;
        x = x * 2.03f + 17.1f;
        y = y * 2.03f + 5.3f;
        amp *= .5f;
    }
    return sum / norm;
}

// Negative inside, positive outside, for either winding. d holds the squared distance until the
// final root, and each edge crossed by a horizontal ray flips the sign.
float sdPolygon(float x, float y, const std::vector<Pt>& v) {
    size_t n = v.size();
    float d = 1e30f, s = 1.f;
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        float wx = x - v[i].x, wy = y - v[i].y;
        float ee = ex * ex + ey * ey;
        // Two equal consecutive points give a zero-length edge; t = 0 then measures to the point
        // instead of dividing by zero.
        float t = ee > 0 ? clamp01((wx * ex + wy * ey) / ee) : 0.f;
        float bx = wx - ex * t, by = wy - ey * t;
        d = std::min(d, bx * bx + by * by);
        // One end compares with >= and the other with <, so a vertex shared by two edges counts
        // once and a horizontal edge never flips the sign.
        bool c1 = y >= v[i].y, c2 = y<v[j].y, c3 = ex * wy> ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

std::vector<Pt> regularPolygon(float cx, float cy, float r, int sides, float angle) {
    std::vector<Pt> out;
    for (int i = 0; i < sides; ++i) {
        float a = angle + 2.f * kPi * float(i) / float(sides);
        out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return out;
}

// Outer and inner vertices alternate, starting with an outer one at angle: 5 points give 10
// vertices, 36 degrees apart.
std::vector<Pt> starPolygon(float cx, float cy, float rOut, float rIn, int points, float angle) {
    std::vector<Pt> out;
    for (int i = 0; i < points * 2; ++i) {
        float a = angle + kPi * float(i) / float(points);
        float r = (i % 2) ? rIn : rOut;
        out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return out;
}

// Takes a straight colour and stores it multiplied: (1, .5, 0) at alpha .5 becomes (.5, .25, 0,
// .5).
Image::Image(int w_, int h_, Color fill) : w(w_), h(h_), px(size_t(w_) * h_ * 4) {
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = fill.r * fill.a;
        px[i + 1] = fill.g * fill.a;
        px[i + 2] = fill.b * fill.a;
        px[i + 3] = fill.a;
    }
}

Color Image::get(int x, int y) const {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    const float* p = at(x, y);
    if (p[3] <= 0) return {0, 0, 0, 0};
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

// Pixel centres lie at +.5, so sample(.5, .5) returns pixel (0, 0) unchanged. Blending before
// dividing by alpha keeps transparent neighbours from tinting the result: halfway between opaque
// red and nothing is red at alpha .5.
Color Image::sample(float x, float y) const {
    x -= .5f;
    y -= .5f;
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float tx = x - ix, ty = y - iy;
    float out[4];
    for (int k = 0; k < 4; ++k) {
        auto v = [&](int xx, int yy) { return at(std::clamp(xx, 0, w - 1), std::clamp(yy, 0, h - 1))[k]; };
        out[k] = lerp(lerp(v(ix, iy), v(ix + 1, iy), tx), lerp(v(ix, iy + 1), v(ix + 1, iy + 1), tx), ty);
    }
    if (out[3] <= 0) return {0, 0, 0, 0};
    return {out[0] / out[3], out[1] / out[3], out[2] / out[3], out[3]};
}

void Image::circle(float cx, float cy, float r, Color c, float soft) {
    fillColor(
        cx - r, cy - r, cx + r, cy + r, [=](float x, float y) { return sdCircle(x, y, cx, cy, r); }, c, soft);
}
void Image::ellipse(float cx, float cy, float rx, float ry, Color c, float soft) {
    fillColor(
        cx - rx, cy - ry, cx + rx, cy + ry, [=](float x, float y) { return sdEllipse(x, y, cx, cy, rx, ry); },
        c, soft);
}
// hw and hh are half extents: hw = 50 spans 100 pixels.
void Image::roundRect(float cx, float cy, float hw, float hh, float r, Color c, float soft) {
    fillColor(
        cx - hw, cy - hh, cx + hw, cy + hh,
        [=](float x, float y) { return sdRoundRect(x, y, cx, cy, hw, hh, r); }, c, soft);
}
void Image::line(float ax, float ay, float bx, float by, float width, Color c, float soft) {
    float r = width * .5f;
    fillColor(
        std::min(ax, bx) - r, std::min(ay, by) - r, std::max(ax, bx) + r, std::max(ay, by) + r,
        [=](float x, float y) { return sdSegment(x, y, ax, ay, bx, by, r); }, c, soft);
}
void Image::polygon(const std::vector<Pt>& poly, Color c, float soft) {
    polygonPaint(
        poly, [c](float, float) { return c; }, soft);
}

// The loop bounds clip src to this image, so offsets may be negative: dx = -10 starts at x = 0 and
// reads source column 10.
void Image::composite(const Image& src, int dx, int dy, float opacity) {
    for (int y = std::max(0, dy); y < std::min(h, dy + src.h); ++y)
        for (int x = std::max(0, dx); x < std::min(w, dx + src.w); ++x) {
            const float* s = src.at(x - dx, y - dy);
            if (s[3] <= 0.f) continue;
            float* d = at(x, y);
            // Source-over for multiplied colour: an opaque source at opacity .25 leaves .75 of the
            // destination, alpha included.
            float k = 1.f - s[3] * opacity;
            for (int c = 0; c < 4; ++c) d[c] = s[c] * opacity + d[c] * k;
        }
}

// Averages 2r + 1 pixels along one axis with a running sum, so the cost per pixel does not grow
// with r.
static void boxPass(std::vector<float>& data, int w, int h, int r, bool horizontal) {
    int n = horizontal ? w : h, lines = horizontal ? h : w;
    size_t stride = horizontal ? 4 : size_t(w) * 4, lineStride = horizontal ? size_t(w) * 4 : 4;
    // Results wait here because the sum still has to subtract original values up to r pixels
    // behind; writing in place would corrupt it.
    std::vector<float> tmp(size_t(n) * 4);
    float inv = 1.f / float(2 * r + 1);
    for (int l = 0; l < lines; ++l) {
        float* base = data.data() + l * lineStride;
        for (int c = 0; c < 4; ++c) {
            // Edges clamp to the border pixel.
            float acc = 0;
            for (int i = -r; i <= r; ++i) acc += base[std::clamp(i, 0, n - 1) * stride + c];
            for (int i = 0; i < n; ++i) {
                tmp[size_t(i) * 4 + c] = acc * inv;
                // Slides the window one pixel on: with r = 2 and i = 5 it covers 3 to 7, so pixel
                // 8 enters and pixel 3 leaves.
                acc += base[std::min(i + r + 1, n - 1) * stride + c] - base[std::max(i - r, 0) * stride + c];
            }
        }
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 4; ++c) base[i * stride + c] = tmp[size_t(i) * 4 + c];
    }
}

// Three box passes per axis approximate a Gaussian. A radius of 10 gives r = 6; the minimum of 1
// means even radius 0 blurs slightly.
void Image::blur(float radius) {
    int r = std::max(1, int(std::lround(radius / 1.7f)));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(px, w, h, r, true);
        boxPass(px, w, h, r, false);
    }
}

Image Image::silhouette(Color c) const {
    Image out(w, h);
    for (size_t i = 0; i < px.size(); i += 4) {
        float a = px[i + 3] * c.a;
        out.px[i] = c.r * a;
        out.px[i + 1] = c.g * a;
        out.px[i + 2] = c.b * a;
        out.px[i + 3] = a;
    }
    return out;
}

// Averages the source area under each target pixel, weighted by overlap. Going from width 3 to 2,
// target 0 covers 0 to 1.5: pixel 0 weighs 1 and pixel 1 weighs .5. Both new sizes must be
// positive.
Image Image::resized(int nw, int nh) const {
    Image out(nw, nh);
    float sx = float(w) / nw, sy = float(h) / nh;
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
            float x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
            float acc[4] = {0, 0, 0, 0}, wsum = 0;
            for (int yy = int(y0); yy < std::min(h, int(std::ceil(y1))); ++yy) {
                float wy = std::min(y1, yy + 1.f) - std::max(y0, float(yy));
                for (int xx = int(x0); xx < std::min(w, int(std::ceil(x1))); ++xx) {
                    float wx = std::min(x1, xx + 1.f) - std::max(x0, float(xx));
                    const float* p = at(xx, yy);
                    for (int c = 0; c < 4; ++c) acc[c] += p[c] * wx * wy;
                    wsum += wx * wy;
                }
            }
            float* d = out.at(x, y);
            // Dividing by the gathered weight, not the nominal area, keeps brightness right when
            // rounding clips a border pixel.
            for (int c = 0; c < 4; ++c) d[c] = acc[c] / wsum;
        }
    return out;
}

// Scales colour by up to half of amount either way: .2 gives factors from .9 to 1.1. Cells above 1
// use smooth noise instead of per-pixel values.
void Image::grain(float amount, uint32_t seed, float cell) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float n = cell <= 1.f ? hashf(x, y, seed) : noise(x / cell, y / cell, seed);
            float k = 1.f + amount * (n - .5f);
            float* p = at(x, y);
            // Colour may not exceed alpha in multiplied form, so brightening is capped there.
            for (int c = 0; c < 3; ++c) p[c] = std::min(p[c] * k, p[3]);
        }
}

void Image::vignette(float strength) {
    float cx = w * .5f, cy = h * .5f, rr = std::hypot(cx, cy);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distance from the centre relative to the corner, so the falloff follows the image's
            // proportions and corner pixels stay just under 1.
            float d = std::hypot(x + .5f - cx, y + .5f - cy) / rr;
            float k = 1.f - strength * smooth(.55f, 1.05f, d);
            float* p = at(x, y);
            for (int c = 0; c < 3; ++c) p[c] *= k;
        }
}

// Stays in the target's directory so the rename does not cross filesystems. The process id
// separates concurrent runs, the atomic counter separates threads.
std::string tempNameFor(const std::string& path) {
    static std::atomic<int> counter{0};
    return path + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(counter++);
}

bool renameInto(const std::string& tmp, const std::string& path) {
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        // Must print before the cleanup, because remove reuses ec and would overwrite the reason.
        std::fprintf(stderr, "artgen: cannot rename %s to %s: %s\n", tmp.c_str(), path.c_str(),
                     ec.message().c_str());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

bool writeAtomic(const std::string& path, const void* data, size_t size) {
    std::string tmp = tempNameFor(path);
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "artgen: cannot write %s\n", tmp.c_str());
        return false;
    }
    bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose comes first in the expression so the file is closed even after a short write;
    // buffered data can also fail only at this point.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        std::fprintf(stderr, "artgen: short write to %s\n", tmp.c_str());
        std::remove(tmp.c_str());
        return false;
    }
    return renameInto(tmp, path);
}

// Rows are packed without padding, as encodePng expects. Values round to nearest, so .5 becomes
// 128.
std::vector<uint8_t> Image::toBytes(bool withAlpha) const {
    int ch = withAlpha ? 4 : 3;
    std::vector<uint8_t> out(size_t(w) * h * ch);
    auto q = [](float v) { return uint8_t(std::lround(clamp01(v) * 255.f)); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float* p = at(x, y);
            uint8_t* o = &out[(size_t(y) * w + x) * ch];
            float a = clamp01(p[3]);
            if (withAlpha) {
                // Fully transparent pixels come out black instead of dividing by zero.
                float inv = a > 0 ? 1.f / a : 0.f;
                o[0] = q(p[0] * inv), o[1] = q(p[1] * inv), o[2] = q(p[2] * inv), o[3] = q(a);
            } else {
                // Opaque output: composite over black, which premultiplied values already are.
                o[0] = q(p[0]), o[1] = q(p[1]), o[2] = q(p[2]);
            }
        }
    return out;
}

std::vector<uint8_t> encodePng(const Image& img, bool withAlpha) {
    std::vector<uint8_t> pixels = img.toBytes(withAlpha);
    png_image pi{};
    pi.version = PNG_IMAGE_VERSION;
    pi.width = uint32_t(img.w);
    pi.height = uint32_t(img.h);
    pi.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // Speed over the last few percent of size: the whole art set is generated on every clean build.
    pi.flags = PNG_IMAGE_FLAG_FAST;
    png_alloc_size_t size = 0;
    // With a null buffer this call only reports the size needed; the second one writes. Row stride
    // 0 means tightly packed rows.
    if (!png_image_write_to_memory(&pi, nullptr, &size, 0, pixels.data(), 0, nullptr)) return {};
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&pi, out.data(), &size, 0, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "artgen: png encoding failed: %s\n", pi.message);
        return {};
    }
    out.resize(size);
    return out;
}

bool Image::savePng(const std::string& path, bool withAlpha) const {
    std::vector<uint8_t> bytes = encodePng(*this, withAlpha);
    if (bytes.empty()) {
        std::fprintf(stderr, "artgen: cannot encode %s\n", path.c_str());
        return false;
    }
    return writeAtomic(path, bytes.data(), bytes.size());
}

// On failure out is left untouched, since it is assigned after decoding has succeeded.
bool loadPng(const std::string& path, Image& out) {
    png_image pi{};
    pi.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&pi, path.c_str())) return false;
    // Must be set before PNG_IMAGE_SIZE, which depends on it; libpng converts other layouts to
    // RGBA.
    pi.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(pi));
    if (!png_image_finish_read(&pi, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&pi);
        return false;
    }
    out = Image(int(pi.width), int(pi.height));
    for (size_t i = 0; i < out.px.size(); i += 4) {
        float a = bytes[i + 3] / 255.f;
        // Returns to multiplied form: byte 255 at alpha byte 128 is stored as about .502.
        for (int c = 0; c < 3; ++c) out.px[i + c] = bytes[i + c] / 255.f * a;
        out.px[i + 3] = a;
    }
    return true;
}

}  // namespace art
