// The painters behind the puzzle pictures, and the pieces they share. Each picture painter fills a
// full square canvas; `rng` supplies every random choice, so a picture depends on its number only.
#pragma once

#include <vector>

#include "Canvas.h"

namespace art {

using Painter = void (*)(Image&, Rng&);

// The themed pictures in picture-number order (picture n is painted by themedPainters()[n - 1]).
const std::vector<Painter>& themedPainters();

// Pictures built from whole scenes (PictureScenes.cpp, PictureFlowers.cpp); variant picks the
// palette.
void paintLandscape(Image& img, Rng& rng, int variant);
void paintCity(Image& img, Rng& rng, int variant);
void paintUnderwater(Image& img, Rng& rng, int variant);
void paintLanterns(Image& img, Rng& rng, int variant);
void paintBalloons(Image& img, Rng& rng, int variant);
void paintKoiPond(Image& img, Rng& rng, int variant);
void paintFlowers(Image& img, Rng& rng, int variant);

// ---- pieces ----

// Positions on a jittered grid covering the canvas, in random order, so scattered motifs reach
// every part of the picture without clumping.
std::vector<Pt> scatter(Rng& rng, float size, int cells, float jitter);

// Mirrors the band above `horizon` into the part below it, rippled and tinted, like still water.
void reflect(Image& img, float horizon, Color tint, float tintAmount, uint32_t seed);

// A soft, round shadow on the ground under a shape.
void softShadow(Image& img, float cx, float cy, float rx, float ry, float opacity);

void ring(Image& img, float cx, float cy, float r, float width, Color c, float soft = 1.f);
// Sky from the top down to `bottom` (ramp of stops) with drifting clouds, optionally stars.
void paintSky(Image& img, const std::vector<Color>& stops, float bottom, float cloudiness, bool stars,
              uint32_t seed);
void paintSun(Image& img, float cx, float cy, float r, Color c);
void paintBirds(Image& img, Rng& rng, int count, float top, float bottom, Color c);
void paintPine(Image& img, float x, float base, float h, Color c);
void petal(Image& img, float cx, float cy, float angle, float len, float width, Color inner, Color outer);
void flower(Image& img, Rng& rng, float cx, float cy, float r, Color c);
void leaf(Image& img, float cx, float cy, float angle, float len, Color c);

// Height of a ridge line at x: base plus fractal wobble of the given amplitude and width.
float ridgeAt(float x, float base, float amp, float width, uint32_t seed);
// A range of hills or mountains below ridgeAt(...), lit from the top; snow caps the highest part
// when snow > 0 (the fraction of the amplitude that is white).
void paintRidge(Image& img, float base, float amp, float width, Color col, uint32_t seed, float snow = 0.f);
// Rolling ground below a gentle ridge line, textured in two colours, with grass blades along its
// edge (blades = their density, 0 for none).
void paintMeadow(Image& img, Rng& rng, float base, float amp, Color a, Color b, uint32_t seed, float blades);
void paintMoon(Image& img, float cx, float cy, float r);
// A fluffy cloud of overlapping puffs, shaded from below.
void paintCloud(Image& img, Rng& rng, float cx, float cy, float w, Color c);
// Stars over the upper part of the canvas down to `bottom`.
void paintStars(Image& img, Rng& rng, int count, float bottom);
// Soft glowing points (fireflies, sparks, lamps).
void glowDot(Image& img, float x, float y, float r, Color c);
// A broad-leaved tree: trunk and a lumpy canopy of the colour, lit from the upper left.
void paintRoundTree(Image& img, Rng& rng, float x, float base, float h, Color leaves);
// A flowering tree (cherry, peach): dark branches covered in blossom clusters.
void paintBlossomTree(Image& img, Rng& rng, float x, float base, float h, Color blossom);
// A small house with a gabled roof, a door and lit or dark windows.
void paintHouse(Image& img, Rng& rng, float x, float base, float w, float h, Color wall, Color roof,
                bool lit = false);
// A white-walled house with a dark, upturned tiled roof.
void paintTiledHouse(Image& img, Rng& rng, float x, float base, float w, float h, Color wall, Color roof);
// Rainbow arc centred at (cx, cy).
void paintRainbow(Image& img, float cx, float cy, float r, float width, float opacity);
// Petals or leaves drifting across the whole picture.
void paintDrift(Image& img, Rng& rng, int count, Color c, float size);

}  // namespace art
