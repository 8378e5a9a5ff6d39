// The painters behind the puzzle pictures. Each paints a full square canvas; `variant` picks the
// palette and layout family member, `rng` supplies every random choice.
#pragma once

#include "Canvas.h"

namespace art {

void paintLandscape(Image& img, Rng& rng, int variant);
void paintCity(Image& img, Rng& rng, int variant);
void paintUnderwater(Image& img, Rng& rng, int variant);
void paintLanterns(Image& img, Rng& rng, int variant);
void paintBalloons(Image& img, Rng& rng, int variant);
void paintKoiPond(Image& img, Rng& rng, int variant);

void paintFlowers(Image& img, Rng& rng, int variant);
void paintMosaic(Image& img, Rng& rng, int variant);
void paintKaleidoscope(Image& img, Rng& rng, int variant);
void paintFruit(Image& img, Rng& rng, int variant);
void paintStainedGlass(Image& img, Rng& rng, int variant);
void paintQuilt(Image& img, Rng& rng, int variant);

// Positions on a jittered grid covering the canvas, in random order, so scattered motifs reach
// every part of the picture without clumping.
std::vector<Pt> scatter(Rng& rng, float size, int cells, float jitter);

// Mirrors the band above `horizon` into the part below it, rippled and tinted, like still water.
void reflect(Image& img, float horizon, Color tint, float tintAmount, uint32_t seed);

// A soft, round shadow on the ground under a shape.
void softShadow(Image& img, float cx, float cy, float rx, float ry, float opacity);

}  // namespace art
