#pragma once
// Drawing straight into 32-bit pixels whose bytes are R, G, B, A in memory (SDL's RGBA32, the
// format of every picture and of the headless canvas): filled rects and pictures copied one to one,
// tinted and blended, the work of nearly every command of a frame. Blending gives what SDL's
// software blitters give for the same pixels: each channel floor(s·a/255) + floor(d·(255−a)/255).
#include <cstdint>
#include <vector>

namespace eng::raster {

struct Target {
    uint8_t* pixels = nullptr;
    int pitch = 0;  // bytes a row
    int width = 0, height = 0;
};

// Pixels [x0, x1) x [y0, y1).
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// The colour over the box at alpha a: written at 255, blended below.
void Fill(const Target& t, Box box, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// How a picture is drawn: its colour and alpha multiplied by these (255: as it is), then greyed;
// opaque: every pixel's alpha is 255 (the rows are copied when nothing is multiplied).
struct Paint {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool gray = false;
    bool opaque = false;
};

// A picture's rows cut into runs by alpha: see-through (skipped), opaque (copied) and the rest
// (blended), so that a panel with soft edges is mostly copied and a line of text mostly skipped.
struct Runs {
    enum Kind : uint8_t { kClear, kOpaque, kMixed };
    struct Run {
        int x0, x1;
        Kind kind;
    };
    std::vector<uint32_t> rowStart;  // row y's runs are runs[rowStart[y] .. rowStart[y + 1])
    std::vector<Run> runs;
};
Runs FindRuns(const uint8_t* pixels, int pitch, int width, int height);
// An opaque rect through the middle of a picture of these runs: the opaque run across its middle
// row, as many rows up and down as are opaque all along it; empty when the middle is not opaque.
Box OpaqueCore(const Runs& runs, int width, int height);

// A picture (pixels: its top-left pixel, pitch bytes a row; runs: its runs or null) drawn one to
// one over the box, its pixel (px, py) at the box's top-left corner, blended by its alpha. The box
// must lie within the picture.
void Blit(const Target& t, Box box, const uint8_t* pixels, int pitch, int px, int py, const Paint& paint,
          const Runs* runs = nullptr);

// Part of a picture (sw x sh pixels from (sx, sy)) stretched over the rect of dw x dh pixels at
// (dx, dy), filtered (bilinear, within the part), flipped as asked, and drawn within the box as Blit
// draws. Each pixel is sampled from where it lies in the whole rect, so the rect drawn in pieces
// comes out as drawn whole.
struct Stretch {
    int sx = 0, sy = 0, sw = 0, sh = 0;
    int dx = 0, dy = 0, dw = 0, dh = 0;
    bool flipX = false, flipY = false;
};
void BlitStretched(const Target& t, Box box, const uint8_t* pixels, int pitch, const Stretch& s,
                   const Paint& paint);

}  // namespace eng::raster
