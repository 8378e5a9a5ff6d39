// Scenes: landscapes, a city by the river, the sea floor, a lantern festival, balloons, a koi pond.
#include <array>

#include "PicturePainters.h"

namespace art {

// The band is centred on r and width is its full thickness: r 20 and width 4 cover 18 to 22. The
// box is widened by the whole width, leaving some room for the soft edge.
void ring(Image& img, float cx, float cy, float r, float width, Color c, float soft) {
    float e = r + width;
    img.fillColor(
        cx - e, cy - e, cx + e, cy + e,
        [=](float x, float y) { return std::fabs(sdCircle(x, y, cx, cy, r)) - width * .5f; }, c, soft);
}

// Sky from top to `bottom` with drifting clouds, optionally stars.
void paintSky(Image& img, const std::vector<Color>& stops, float bottom, float cloudiness, bool stars,
              uint32_t seed) {
    // Covers the whole canvas, not just the sky: below `bottom` the last stop simply continues, so
    // whatever is painted later has no bare pixels behind it. bottom must be greater than 0.
    img.shade([&](float x, float y) {
        float t = std::min(1.f, y / bottom);
        Color c = ramp(stops, t);
        // The noise is sampled with a much longer scale across than down, which stretches the
        // clouds into flat streaks.
        float n = fbm(x / 150.f, y / 40.f, 5, seed);
        // More cloudiness lowers the threshold at which noise starts to count as cloud: .52 for
        // .5, .48 for .7. The upper limit stays put, so the edges get softer as well.
        float cloud = smooth(.62f - cloudiness * .2f, .85f, n);
        c = mix(c, lighten(c, .45f), cloud * .8f);
        float fine = noise(x / 9.f, y / 5.f, seed + 7);
        c = scale(c, .96f + .08f * fine);
        return c;
    });
    if (!stars) return;
    // Stars use their own generator built from the seed, so turning them on or off doesn't disturb
    // the caller's random sequence.
    Rng rng(seed);
    for (int i = 0; i < 260; ++i) {
        float x = rng.range(0, float(img.w)), y = rng.range(0, bottom * .75f);
        float r = rng.range(.6f, 1.8f);
        // Stars thin out towards the horizon by fading, and they are placed only in the upper
        // three quarters of the sky. Those with a radius over 1.5, about a quarter of them, get a
        // small cross of light.
        img.circle(x, y, r, Color{1, 1, .9f, rng.range(.4f, .95f) * (1.f - y / bottom)});
        if (r > 1.5f) {
            img.line(x - 5, y, x + 5, y, .8f, Color{1, 1, .9f, .5f});
            img.line(x, y - 5, x, y + 5, .8f, Color{1, 1, .9f, .5f});
        }
    }
}

void paintSun(Image& img, float cx, float cy, float r, Color c) {
    float glow = r * 5.f;
    img.fill(
        cx - glow, cy - glow, cx + glow, cy + glow,
        [=](float x, float y) { return sdCircle(x, y, cx, cy, glow); },
        [=](float x, float y) {
            float d = std::hypot(x - cx, y - cy) / glow;
            // The opacity falls from .55 in the middle to 0 exactly where the glow's circle ends,
            // so no rim shows against the sky.
            return alpha(c, .55f * std::pow(1.f - clamp01(d), 2.2f));
        });
    // Halos at 1.28, 1.56 and 1.84 r, each fainter than the one before. The disc follows so that
    // it lies over the glow.
    for (int i = 1; i <= 3; ++i) ring(img, cx, cy, r * (1.f + .28f * i), 1.5f, alpha(c, .35f / i));
    img.fill(
        cx - r, cy - r, cx + r, cy + r, [=](float x, float y) { return sdCircle(x, y, cx, cy, r); },
        [=](float x, float y) {
            float d = std::hypot(x - cx, y - cy) / r;
            return mix(lighten(c, .6f), c, d * d);
        });
}

void paintBirds(Image& img, Rng& rng, int count, float top, float bottom, Color c) {
    for (int i = 0; i < count; ++i) {
        // (x, y) is where the two wing strokes meet; the tips are above it, since y grows
        // downwards. The margin of 20 exceeds the longest wing of 11, so birds aren't cut off at
        // the sides.
        float x = rng.range(20, img.w - 20.f), y = rng.range(top, bottom), s = rng.range(5, 11);
        img.line(x - s, y - s * .4f, x, y, 1.6f, c);
        img.line(x, y, x + s, y - s * .5f, 1.6f, c);
    }
}

// base is the foot of the trunk. The three tiers start at .15, .43 and .71 h and are each .42 h
// tall, so they overlap and the tip ends at 1.13 h, somewhat above the nominal height.
void paintPine(Image& img, float x, float base, float h, Color c) {
    img.line(x, base, x, base - h * .25f, std::max(2.f, h * .07f), darken(c, .3f));
    for (int t = 0; t < 3; ++t) {
        float y0 = base - h * (.15f + .28f * t), w = h * (.32f - .07f * t);
        img.polygon({{x - w, y0}, {x + w, y0}, {x, y0 - h * .42f}}, mix(c, lighten(c, .25f), t * .3f));
    }
}

// Returns cells * cells points. With a jitter below .5 a point stays in its own cell: for size
// 400, 4 cells and jitter .3 the first lies between 20 and 80 on both axes. Callers paint in the
// returned order, so it also decides what overlaps what.
std::vector<Pt> scatter(Rng& rng, float size, int cells, float jitter) {
    std::vector<Pt> pts;
    float step = size / float(cells);
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i)
            pts.push_back({(i + .5f + rng.range(-jitter, jitter)) * step,
                           (j + .5f + rng.range(-jitter, jitter)) * step});
    // A Fisher-Yates shuffle driven by rng, so the order is repeatable for a given generator
    // state.
    for (size_t i = pts.size(); i > 1; --i) std::swap(pts[i - 1], pts[rng.next() % i]);
    return pts;
}

// Overwrites all rows from the horizon down and makes them opaque. Call it once everything to be
// mirrored is in place, and paint banks, railings or other foreground afterwards. The horizon must
// lie above the bottom of the image, as the depth is divided by the space between.
void reflect(Image& img, float horizon, Color tint, float tintAmount, uint32_t seed) {
    int h0 = int(horizon);
    // Colours are read from a copy, so pixels already written can't leak into later samples.
    Image copy = img;
    for (int y = h0; y < img.h; ++y) {
        float depth = (y - horizon) / (img.h - horizon);
        for (int x = 0; x < img.w; ++x) {
            // A sideways shift that varies slowly along x and quickly along y, which breaks the
            // mirror image into level ripples. Its strength grows from 4 at the horizon to 18 at
            // the bottom edge, where the water is nearest.
            float wave = (noise(x / 40.f, y / 3.f, seed) - .5f) * (4.f + 14.f * depth);
            // The mirror image is stretched a little: a row 100 below the horizon shows what lies
            // 91 above it. The sky part therefore has to be at least about .9 times as tall as the
            // water, or samples would come from above the image.
            float sy = horizon - (y - horizon) * .9f - 1.f;
            Color c = copy.sample(x + .5f + wave, sy);
            // The tint deepens by up to .25 towards the viewer; the landscapes, starting at .35,
            // reach .6 at the bottom.
            c = mix(c, tint, tintAmount + .25f * depth);
            float* p = img.at(x, y);
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 1.f;
        }
    }
    // The glints come from a generator of their own, again leaving the caller's sequence
    // untouched. They grow longer and thicker with depth, following the same perspective as the
    // ripples.
    Rng rng(seed);
    for (int i = 0; i < 420; ++i) {
        float y = rng.range(horizon + 3, float(img.h));
        float depth = (y - horizon) / (img.h - horizon);
        float x = rng.range(0, float(img.w)), len = rng.range(8, 30) * (.5f + depth);
        img.line(x, y, x + len, y, 1.2f + depth, Color{1, 1, 1, rng.range(.08f, .25f)});
    }
    img.line(0, horizon, float(img.w), horizon, 1.5f, Color{1, 1, 1, .25f});
}

void softShadow(Image& img, float cx, float cy, float rx, float ry, float opacity) {
    // The blur follows the larger radius, so big shadows get proportionally softer edges than
    // small ones.
    float soft = std::max(rx, ry) * .35f;
    img.fillColor(
        cx - rx, cy - ry, cx + rx, cy + ry, [=](float x, float y) { return sdEllipse(x, y, cx, cy, rx, ry); },
        Color{.12f, .05f, 0, opacity}, soft);
}

void paintLandscape(Image& img, Rng& rng, int variant) {
    // Colours for one landscape: sky stops run from top to bottom and hills from the farthest
    // range to the nearest. The order matters, because the loops below use the index as distance.
    struct Pal {
        std::vector<Color> sky;
        Color sun;
        std::array<Color, 4> hills;
        Color water, shore;
        bool stars;
    };
    const Pal pals[] = {
        {{hex(0x24204f), hex(0x6a2c70), hex(0xd6496a), hex(0xff8f5a), hex(0xffd28a)},
         hex(0xfff0c0),
         {hex(0x9a6a9a), hex(0x734680), hex(0x4e2c5e), hex(0x2c1a3a)},
         hex(0x3a2450),
         hex(0x1e2a1a),
         false},
        {{hex(0x3a8ad8), hex(0x78b8ee), hex(0xbfe2f7), hex(0xfff0d2)},
         hex(0xfffbe6),
         {hex(0x9cc3d8), hex(0x6aa3a8), hex(0x4a8a66), hex(0x2a5e3e)},
         hex(0x2a6a8a),
         hex(0x3a5a22),
         false},
        {{hex(0x0c1c3a), hex(0x1e4a72), hex(0x8a5a8a), hex(0xe8805a), hex(0xffc47a)},
         hex(0xffe6b0),
         {hex(0x5a6f90), hex(0x3c5274), hex(0x283a58), hex(0x16243a)},
         hex(0x1a2a48),
         hex(0x101a22),
         true},
        {{hex(0xff9a4e), hex(0xffc070), hex(0xffe4b0), hex(0xfff4dc)},
         hex(0xfff6e0),
         {hex(0xdc9a66), hex(0xbc6c3e), hex(0x8c4a2a), hex(0x5a2c18)},
         hex(0x8a4a3a),
         hex(0x4a2410),
         false},
    };
    const Pal& p = pals[variant % 4];
    const float S = float(img.w), horizon = S * .62f;
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, p.sky, horizon, .5f, p.stars, seed);
    // Painted before the hills so that the ranges can cover part of it. It stands .16 to .24 S
    // above the waterline, which its radius of .075 S clears.
    paintSun(img, rng.range(S * .3f, S * .7f), horizon - S * rng.range(.16f, .24f), S * .075f, p.sun);
    paintBirds(img, rng, 9, S * .08f, S * .3f, alpha(darken(p.hills[3], .2f), .8f));
    // Indexed from far to near: each range is lower, flatter and finer in outline than the one
    // behind, so the farther crests stay visible. The last sits at .60, just above the waterline
    // at .62.
    const float base[] = {.40f, .47f, .54f, .60f}, amp[] = {.17f, .11f, .07f, .035f},
                sc[] = {210, 150, 110, 70};
    Color haze = ramp(p.sky, .95f);
    for (int i = 0; i < 4; ++i) {
        uint32_t s = seed + 31u * uint32_t(i + 1);
        // The same function gives the outline, the shading depth and the feet of the trees, so
        // these can't drift apart. A noise value of .5 puts the line exactly at its base height.
        auto ridge = [&, i, s](float x) {
            return S * base[i] + S * amp[i] * (fbm(x / sc[i], float(i) * 3.7f, 5, s) - .5f) * 2.4f;
        };
        // Distant ranges take more of the colour near the horizon, .25 down to .07, as haze would.
        Color col = mix(p.hills[i], haze, .25f - .06f * i);
        float snowLine = S * (base[i] - amp[i] * .55f);
        img.fillBelow(ridge, [&, col, s, i, snowLine](float x, float y) {
            float top = ridge(x);
            Color c = mix(lighten(col, .18f), col, clamp01((y - top) / (S * .12f)));
            float tex = fbm(x / 22.f, y / 14.f, 3, s + 5);
            c = scale(c, .86f + .28f * tex);
            // Only the farthest range has snow. Shifting the snow line by the rock texture makes
            // its lower edge ragged instead of level.
            if (i == 0 && y < snowLine + (tex - .5f) * 20.f) c = mix(c, hex(0xfff8f0), .75f);
            return c;
        });
        // Trees grow on the two nearer ranges, with their feet 6 below the crest so that none
        // float. Each row is painted before the next range, which can then hide part of it, and
        // before the water, which mirrors it.
        if (i >= 2) {
            for (float x = rng.range(0, 12); x < S; x += rng.range(9, 26)) {
                float h = rng.range(18, 44) * (i == 3 ? 1.2f : .7f);
                paintPine(img, x, ridge(x) + 6, h, darken(p.hills[i], .25f));
            }
        }
    }
    reflect(img, horizon, p.water, .35f, seed + 99);
    // Near shore with reeds and little flowers, so the bottom row is as busy as the rest.
    auto shore = [&](float x) { return S * .9f + S * .04f * (fbm(x / 90.f, 1.5f, 4, seed + 3) - .5f) * 2.f; };
    img.fillBelow(shore, [&](float x, float y) {
        float t = fbm(x / 12.f, y / 12.f, 3, seed + 4);
        return scale(p.shore, .8f + .5f * t);
    });
    for (float x = rng.range(0, 5); x < S; x += rng.range(4, 10)) {
        // Reeds are rooted 4 below the bank's edge, so their cut ends blend into the soil. About
        // 18% carry a flower at the leaning tip.
        float b = shore(x) + 4, h = rng.range(14, 46), lean = rng.range(-8, 8);
        img.line(x, b, x + lean, b - h, rng.range(1.5f, 2.6f), lighten(p.shore, rng.range(.1f, .4f)));
        if (rng.chance(.18f)) img.circle(x + lean, b - h, 3.f, hsv(rng.range(.0f, .15f), .7f, 1.f));
    }
}

void paintCity(Image& img, Rng& rng, int variant) {
    const std::vector<Color> skies[] = {
        {hex(0x0a1030), hex(0x1c2a5a), hex(0x4a3a7a), hex(0xc2607a)},
        {hex(0x2a2a6a), hex(0x8a4a8a), hex(0xf08a5a), hex(0xffd08a)},
        {hex(0x10243a), hex(0x1a5a6a), hex(0x3a9a9a), hex(0xbfe6d0)},
        {hex(0x1a0a2a), hex(0x4a1a5a), hex(0x9a3a7a), hex(0xf08aa0)},
    };
    const std::vector<Color>& sky = skies[variant % 4];
    const float S = float(img.w), horizon = S * .68f;
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, sky, horizon, .3f, variant != 1, seed);
    float mx = rng.range(S * .15f, S * .85f), my = S * rng.range(.12f, .22f);
    paintSun(img, mx, my, S * .05f, hex(0xfff2d0));
    // Faint grey spots near the middle of the pale disc turn the sun painter's result into a moon.
    for (int i = 0; i < 5; ++i)
        img.circle(mx + rng.range(-18, 18), my + rng.range(-18, 18), rng.range(3, 7),
                   Color{.8f, .75f, .6f, .35f});
    Color far = mix(sky[1], sky[3], .4f);
    // Back to front: each row is darker, lower and narrower than the one behind, so the farther
    // towers still rise above it. The mix towards near-black goes .3, .6, .9.
    for (int layer = 0; layer < 3; ++layer) {
        Color body = mix(far, hex(0x0a0a18), .3f + .3f * layer);
        // Starts left of the canvas so that the first building can be cut off by the edge. Each
        // pass advances by a width of at least 18 plus a gap, which ends the loop.
        float x = rng.range(-30, 0);
        while (x < S) {
            float w = rng.range(26, 70) * (1.f - .15f * layer),
                  h = S * rng.range(.12f, .36f) * (1.f - .2f * layer);
            float top = horizon - h;
            Color c = scale(body, rng.range(.85f, 1.15f));
            float bx = x, bw = w;
            img.fill(
                bx, top, bx + bw, horizon,
                [=](float px, float py) {
                    return sdRoundRect(px, py, bx + bw * .5f, (top + horizon) * .5f, bw * .5f, h * .5f, 1.5f);
                },
                [=](float px, float) { return mix(lighten(c, .15f), c, (px - bx) / bw); });
            // The roof is a mast, a dome or a raised block; a value of 3 matches none of the tests
            // and leaves it flat.
            int style = rng.irange(0, 3);
            if (style == 0) img.line(bx + bw * .5f, top, bx + bw * .5f, top - rng.range(15, 40), 2.f, c);
            if (style == 1) img.circle(bx + bw * .5f, top, bw * .35f, c);
            if (style == 2) img.roundRect(bx + bw * .5f, top - 8, bw * .3f, 8, 2, c);
            Color lit = hsv(rng.range(.09f, .15f), rng.range(.3f, .6f), 1.f);
            float cw = layer == 2 ? 9.f : 7.f, ch = layer == 2 ? 12.f : 10.f;
            // Windows are filled in before the next building is drawn, so later and nearer ones
            // cover them properly. The number of draws from rng depends on the building's size, so
            // changing the sizes alters all that follows.
            for (float wy = top + 8; wy < horizon - 6; wy += ch)
                for (float wx = bx + 5; wx < bx + bw - 5; wx += cw) {
                    bool on = rng.chance(layer == 2 ? .55f : .35f);
                    Color wc = on ? alpha(lit, rng.range(.6f, 1.f)) : alpha(lighten(c, .2f), .5f);
                    img.roundRect(wx + cw * .35f, wy + ch * .35f, cw * .28f, ch * .3f, .8f, wc);
                }
            x += w + rng.range(2, 10);
        }
    }
    // Runs after all three rows so that the lit windows show in the river, and before the railing,
    // which stands in front of the water.
    reflect(img, horizon, mix(sky[0], sky[1], .5f), .3f, seed + 9);
    // Riverside railing and lamps along the bottom edge.
    float rail = S * .93f;
    img.fill(
        0, rail, S, S, [=](float, float y) { return rail - y; },
        [&](float x, float y) { return scale(hex(0x2a2030), .8f + .4f * noise(x / 6.f, y / 6.f, seed)); });
    img.line(0, rail - 14, S, rail - 14, 3.f, hex(0x3a3040));
    for (float x = 8; x < S; x += 16) img.line(x, rail, x, rail - 14, 2.f, hex(0x3a3040));
    for (float x = rng.range(20, 60); x < S; x += rng.range(90, 140)) {
        img.line(x, rail, x, rail - 42, 3.f, hex(0x4a4050));
        // The wide, soft halo goes first, so that the small bright bulb stays crisp on top of it.
        img.circle(x, rail - 44, 14, Color{1, .8f, .4f, .25f}, 8.f);
        img.circle(x, rail - 44, 5, hex(0xffe2a0));
    }
}

void paintUnderwater(Image& img, Rng& rng, int variant) {
    const std::vector<Color> waters[] = {
        {hex(0x6ad6f0), hex(0x1e8ab8), hex(0x0a4a7a), hex(0x06284a)},
        {hex(0x7ae8c8), hex(0x1aa89a), hex(0x0a6a6a), hex(0x043a40)},
        {hex(0x9ab8f8), hex(0x4a6ad0), hex(0x2a2a8a), hex(0x140e40)},
        {hex(0x8ae0ff), hex(0x3aa0e0), hex(0x1a5aa0), hex(0x0a2a5a)},
    };
    const auto& water = waters[variant % 4];
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    img.shade([&](float x, float y) {
        Color c = ramp(water, y / S);
        float n = fbm(x / 70.f, y / 70.f, 3, seed);
        // Folds the noise into seven repeating ridges, each peaking at 1 midway. The tenth power
        // then keeps only the crests: .9 becomes about .35 and .5 nearly 0, leaving thin, curling
        // lines of light that fade with depth.
        float band = 1.f - std::fabs(2.f * (n * 7.f - std::floor(n * 7.f)) - 1.f);
        float caustic = std::pow(band, 10.f) * (1.f - y / S);
        c = mix(c, hex(0xf0ffff), caustic * .45f);
        return scale(c, .94f + .1f * noise(x / 8.f, y / 8.f, seed + 1));
    });
    for (int i = 0; i < 6; ++i) {
        float x = rng.range(-S * .1f, S), w = rng.range(20, 60), lean = rng.range(40, 140);
        // Light shafts lean to the right and open to two and a half times their width. They start
        // partly left of the canvas so that the lower left corner gets some too.
        img.polygon({{x, 0}, {x + w, 0}, {x + w * 2.5f + lean, S * .9f}, {x + lean, S * .9f}},
                    Color{1, 1, 1, .06f}, 18.f);
    }
    uint32_t sandSeed = seed + 3;
    // The height of the sea floor at x. Pebbles, starfish, weed and coral take their positions
    // from it, so reshaping the floor moves them along.
    auto floorY = [&](float x) {
        return S * .84f + S * .05f * std::sin(x / 90.f + 1.f) + 8.f * fbm(x / 30.f, 0, 3, sandSeed);
    };
    img.fillBelow(floorY, [&](float x, float y) {
        Color c = mix(hex(0xe8d29a), hex(0xb8985a), fbm(x / 40.f, y / 20.f, 3, sandSeed));
        return scale(c, .85f + .3f * noise(x / 2.5f, y / 2.5f, sandSeed + 1));
    });
    for (int i = 0; i < 40; ++i) {
        float x = rng.range(0, S), y = floorY(x) + rng.range(6, 80);
        img.ellipse(x, y, rng.range(4, 10), rng.range(3, 6),
                    hsv(rng.range(.05f, .12f), .3f, rng.range(.4f, .8f)));
    }
    for (int i = 0; i < 4; ++i) {
        float x = rng.range(30, S - 30), y = floorY(x) + rng.range(15, 60), r = rng.range(12, 20);
        img.polygon(starPolygon(x, y, r, r * .45f, 5, rng.range(0, 6.28f)),
                    hsv(rng.range(.0f, .08f), .75f, .95f));
    }
    // Seaweed and coral rise from the floor.
    for (int i = 0; i < 16; ++i) {
        float x = rng.range(0, S), base = floorY(x) + 10, h = rng.range(S * .15f, S * .45f);
        Color c = hsv(rng.range(.25f, .4f), .7f, rng.range(.45f, .75f));
        float ph = rng.range(0, 6.28f), px = x, py = base;
        for (int k = 1; k <= 20; ++k) {
            // The sway is multiplied by t, so the strand stays fixed at its root and swings up to
            // 14 at the tip. Width shrinks from about 11 to 2, and px, py carry the last end so
            // that the pieces join.
            float t = k / 20.f, nx = x + std::sin(ph + t * 6.f) * 14.f * t, ny = base - h * t;
            img.line(px, py, nx, ny, 9.f * (1.f - t) + 2.f, c);
            px = nx, py = ny;
        }
    }
    for (int i = 0; i < 5; ++i) {
        float x = rng.range(20, S - 20), base = floorY(x) + 12;
        Color c = hsv(rng.range(.92f, 1.05f), .6f, .95f);
        // A work list replaces recursion: each entry is start point, angle and length, the first
        // pointing straight up. Lengths go 60, 40.8, 27.7, 18.9, 12.8 and the last is too short to
        // split, so one coral has 31 branches.
        std::vector<std::array<float, 4>> stack{{x, base, -1.5708f, 60.f}};
        while (!stack.empty()) {
            // The entry is copied out before it is popped; a reference would dangle after pop_back
            // and the pushes below.
            auto [bx, by, a, len] = stack.back();
            stack.pop_back();
            float ex = bx + std::cos(a) * len, ey = by + std::sin(a) * len;
            img.line(bx, by, ex, ey, len * .18f + 2.f, c);
            img.circle(ex, ey, len * .1f + 2.f, lighten(c, .3f));
            if (len > 14) {
                stack.push_back({ex, ey, a - rng.range(.3f, .7f), len * .68f});
                stack.push_back({ex, ey, a + rng.range(.3f, .7f), len * .68f});
            }
        }
    }
    for (Pt p : scatter(rng, S, 5, .35f)) {
        // Lifts fish that would lie in the sand: one at .95 S moves to .80 S.
        if (p.y > S * .85f) p.y -= S * .15f;
        float L = rng.range(20, 44), H = L * rng.range(.42f, .6f);
        // dir is the way the fish faces. Offsets along the body are multiplied by it, and so is
        // the tilt, so a left-facing fish is a mirror image of a right-facing one.
        float dir = rng.chance(.5f) ? 1.f : -1.f, ang = rng.range(-.25f, .25f);
        Color body = hsv(rng.range(0, 1), rng.range(.6f, .9f), 1.f),
              stripe = rng.chance(.5f) ? hex(0xffffff) : hex(0x1a1a2a);
        float spacing = rng.range(7, 14);
        float tx = p.x - dir * L * .95f;
        // Tail and back fin come before the body so that it covers their inner ends.
        img.polygon({{tx + dir * 8, p.y},
                     {tx - dir * L * .55f, p.y - H * .8f},
                     {tx - dir * L * .4f, p.y},
                     {tx - dir * L * .55f, p.y + H * .8f}},
                    darken(body, .15f));
        img.polygon({{p.x - dir * L * .2f, p.y - H * .8f},
                     {p.x - dir * L * .6f, p.y - H * 1.3f},
                     {p.x - dir * L * .7f, p.y - H * .5f}},
                    darken(body, .1f));
        img.fill(
            p.x - L, p.y - L, p.x + L, p.y + L,
            [=](float x, float y) {
                Pt q = toLocal(x, y, p.x, p.y, ang * dir);
                return sdEllipse(q.x, q.y, 0, 0, L, H);
            },
            [=](float x, float y) {
                Pt q = toLocal(x, y, p.x, p.y, ang * dir);
                Color c = mix(lighten(body, .35f), darken(body, .2f), clamp01(q.y / H * .5f + .5f));
                float sx = q.x * dir + L * .3f;
                // Stripes end at .6 L ahead of the centre, which leaves the head plain. Adding 100
                // spacings keeps fmod's argument positive behind the centre without shifting the
                // pattern.
                if (sx < L * .9f && std::fmod(sx + 100.f * spacing, spacing) < spacing * .35f)
                    c = mix(c, stripe, .75f);
                return c;
            });
        float ex = p.x + dir * L * .55f, ey = p.y - H * .2f;
        img.circle(ex, ey, H * .22f, hex(0xffffff));
        img.circle(ex + dir * 1.f, ey, H * .12f, hex(0x101018));
    }
    for (int i = 0; i < 70; ++i) {
        float x = rng.range(0, S), y = rng.range(0, S * .85f), r = rng.range(2, 9);
        ring(img, x, y, r, 1.4f, Color{1, 1, 1, .55f});
        img.circle(x - r * .35f, y - r * .35f, r * .25f, Color{1, 1, 1, .7f});
    }
}

void paintLanterns(Image& img, Rng& rng, int variant) {
    const std::vector<Color> skies[] = {
        {hex(0x0a0c2a), hex(0x2a1a4a), hex(0x6a2a4a), hex(0xb84a3a)},
        {hex(0x101a3a), hex(0x1a3a6a), hex(0x5a3a7a), hex(0xd0705a)},
        {hex(0x1a0a1a), hex(0x4a1a2a), hex(0x8a2a2a), hex(0xe07a3a)},
        {hex(0x06142a), hex(0x0a2a4a), hex(0x2a4a6a), hex(0x9a6a5a)},
    };
    const auto& sky = skies[variant % 4];
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, sky, S * .85f, .2f, true, seed);
    // From variant 4 on, a full moon rises where the fireworks would be.
    const bool moon = variant >= 4;
    if (moon) paintMoon(img, S * .5f, S * .3f, S * .13f);
    for (int f = 0; f < (moon ? 0 : 4); ++f) {
        float cx = rng.range(S * .1f, S * .9f), cy = rng.range(S * .08f, S * .45f), R = rng.range(45, 90);
        Color c = hsv(rng.range(0, 1), .6f, 1.f);
        int rays = rng.irange(18, 30);
        for (int k = 0; k < rays; ++k) {
            float a = 2 * kPi * k / rays;
            for (int d = 1; d <= 6; ++d) {
                float t = d / 6.f;
                // Sparks drop by t squared times 10, so a ray starts straight and sags at its end
                // as if falling. Along it the dots shrink from 2.4 to 1.3 and fade from .9 to .4.
                img.circle(cx + std::cos(a) * R * t, cy + std::sin(a) * R * t + t * t * 10.f,
                           2.2f * (1.2f - t * .6f), alpha(lighten(c, .3f * (1 - t)), 1.f - t * .6f));
            }
        }
        img.circle(cx, cy, R * .25f, alpha(c, .2f), R * .2f);
    }
    // Rooftops of the old town along the bottom.
    float street = S * .82f;
    // No step in the loop header: x moves on at the end of the body, once the random width of the
    // house is known.
    for (float x = rng.range(-60, -20); x < S + 40;) {
        float w = rng.range(90, 150), h = rng.range(50, 90), top = street - h;
        Color wall = hex(0x3a1a1a), roof = hex(0x1a1018);
        img.roundRect(x + w * .5f, (top + S) * .5f, w * .42f, (S - top) * .5f, 2, wall);
        std::vector<Pt> eave;
        for (int k = 0; k <= 16; ++k) {
            float t = k / 16.f, ex = x - 12 + (w + 24) * t;
            // The fourth power keeps the eave nearly level and turns up only its ends: the lift is
            // 14 at the corners but under 1 a quarter of the way in.
            float lift = std::pow(std::fabs(2 * t - 1), 4.f) * 14.f;
            eave.push_back({ex, top + 4 - lift});
        }
        // The eave ran from left to right, so the ridge is added right end first; the other order
        // would make the outline cross itself.
        eave.push_back({x + w * .72f, top - 34});
        eave.push_back({x + w * .28f, top - 34});
        img.polygon(eave, roof);
        for (float ly = top - 30; ly < top; ly += 6)
            img.line(x + w * .2f, ly, x + w * .8f, ly, 1.f, lighten(roof, .15f));
        for (float wx = x + 16; wx < x + w - 16; wx += 24) {
            Color glow = hsv(rng.range(.06f, .12f), .6f, 1.f);
            img.roundRect(wx + 6, top + 24, 7, 10, 2, alpha(glow, rng.range(.5f, 1.f)));
            img.line(wx + 6, top + 14, wx + 6, top + 34, 1.f, wall);
        }
        x += w + rng.range(4, 20);
    }
    // The paving is laid after the houses, hiding the lower part of walls that were drawn down to
    // the canvas edge.
    img.fill(
        0, street + 28, S, S, [=](float, float y) { return street + 28 - y; },
        [&](float x, float y) {
            // Bricks of 20 by 10 with joints 1.5 wide; every second course is shifted by half a
            // brick.
            float brick = (std::fmod(x + (int(y / 10) % 2) * 10.f, 20.f) < 1.5f || std::fmod(y, 10.f) < 1.5f)
                              ? .7f
                              : 1.f;
            return scale(hex(0x5a3a30), brick * (.85f + .3f * noise(x / 4.f, y / 4.f, seed)));
        });
    for (int row = 0; row < 4; ++row) {
        float y0 = S * (.06f + .2f * row) + rng.range(-10, 10), sag = rng.range(30, 60);
        // The cord hangs in a parabola: at y0 on both sides of the canvas, .75 sag lower at a
        // quarter of the way and the full sag in the middle. Lanterns use it too, so they hang
        // from the cord itself.
        auto strY = [=](float x) { return y0 + sag * (1.f - std::pow(2.f * x / S - 1.f, 2.f)); };
        for (float x = 0; x < S; x += 8) img.line(x, strY(x), x + 8, strY(x + 8), 1.5f, hex(0x2a1410));
        float step = rng.range(70, 95);
        for (float x = rng.range(15, step); x < S; x += step) {
            float r = rng.range(20, 30), top = strY(x), cy = top + 14 + r;
            img.line(x, top, x, cy - r, 1.4f, hex(0x2a1410));
            img.circle(x, cy, r * 2.2f, Color{1, .45f, .1f, .22f}, r * 1.6f);
            Color red = hsv(rng.range(.97f, 1.02f), .85f, .95f);
            img.fill(
                x - r * 1.2f, cy - r, x + r * 1.2f, cy + r,
                [=](float px, float py) { return sdEllipse(px, py, x, cy, r * 1.2f, r); },
                [=](float px, float py) {
                    // How far the pixel is from the middle, as a share of the lantern's half-width
                    // at that height: 0 in the centre, 1 at the outline. The floor of .05 avoids a
                    // negative root or a division by zero near top and bottom.
                    float u =
                        clamp01(std::fabs(px - x) /
                                (r * 1.2f * std::sqrt(std::max(.05f, 1.f - std::pow((py - cy) / r, 2.f)))));
                    // Going through acos spaces the ribs evenly around a round body, so they crowd
                    // towards the sides. They fall at u = 0, .71 and 1, making five in all.
                    float rib = std::fabs(std::sin(std::acos(std::min(u, 1.f)) * 4.f));
                    Color c = mix(hex(0xffd070), red, clamp01(std::hypot(px - x, py - cy) / r));
                    if (rib < .12f) c = darken(c, .3f);
                    return c;
                });
            img.roundRect(x, cy - r, r * .55f, 4, 2, hex(0xf0c040));
            img.roundRect(x, cy + r, r * .55f, 4, 2, hex(0xf0c040));
            img.roundRect(x, cy, r * 1.15f, 3, 1.5f, alpha(hex(0xf0c040), .8f));
            for (int k = -2; k <= 2; ++k)
                img.line(x + k * 2.5f, cy + r + 3, x + k * 3.5f, cy + r + 24, 1.3f, hex(0xe03020));
        }
    }
}

void paintBalloons(Image& img, Rng& rng, int variant) {
    const std::vector<Color> skies[] = {
        {hex(0x4a9ae8), hex(0x9acff4), hex(0xe8f6ff)},
        {hex(0xf08aa0), hex(0xffc0a0), hex(0xfff0d0)},
        {hex(0x3ab0c0), hex(0xa0e0d0), hex(0xfff4d8)},
        {hex(0x8a7ae0), hex(0xe0a0d0), hex(0xffe0c0)},
    };
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, skies[variant % 4], S * .75f, .7f, false, seed);
    const Color fields[] = {hex(0x7ab84a), hex(0xa8c850), hex(0xe0c860),
                            hex(0x5a9a40), hex(0xc89a50), hex(0x8ac070)};
    // Three hills from far to near, each with its bushes before the next one covers their lower
    // parts. The balloons come later and so float in front of them all.
    for (int layer = 0; layer < 3; ++layer) {
        float base = S * (.72f + .09f * layer);
        uint32_t s = seed + uint32_t(layer) * 17u;
        auto hill = [=](float x) {
            return base + 24.f * std::sin(x / (90.f + 30 * layer) + layer * 2.f) +
                   18.f * (fbm(x / 60.f, float(layer), 3, s) - .5f);
        };
        img.fillBelow(hill, [&, s, layer, hill](float x, float y) {
            float n = fbm(x / 70.f, y / 25.f, 2, s + 1);
            // The noise is cut into steps, each taking the next of six field colours; layer shifts
            // the sequence so that neighbouring hills differ. The noise must not be negative, or
            // the index would be too.
            Color c = fields[(int(n * 12.f) + layer) % 6];
            c = mix(c, ramp(skies[variant % 4], 1.f), .25f - .1f * layer);
            // Furrows drawn as a sine wave over a slanting direction. The field's noise also
            // alters the slant, so the rows curve with the land.
            float rows = std::sin((x * (.25f + .1f * layer) + y * (.6f + .2f * n)));
            c = scale(c, .9f + .12f * rows);
            if (y - hill(x) < 3.f) c = lighten(c, .3f);
            return c;
        });
        for (int t = 0; t < 14; ++t) {
            float x = rng.range(0, S), y = hill(x) + rng.range(6, 30);
            img.circle(x, y, rng.range(4, 9) * (1 + .3f * layer), hsv(.3f, .6f, .35f + .1f * layer));
        }
    }
    for (Pt p : scatter(rng, S, 4, .3f)) {
        float r = rng.range(24, 52);
        // Limits how low a balloon can hang, since ropes and basket reach about 2 r below cy.
        float cx = p.x, cy = std::min(p.y, S * .62f);
        Color c1 = hsv(rng.range(0, 1), .75f, .98f), c2 = hsv(rng.range(0, 1), .5f, 1.f), c3 = hex(0xfff6e0);
        // One closed outline in drawing order: over the top from left to right, down the right
        // side, then up the left. The sides narrow to .3 r at 1.3 r below cy, which is where the
        // ropes are attached.
        std::vector<Pt> shape;
        for (int k = 0; k <= 24; ++k) {
            float a = kPi + kPi * k / 24.f;
            shape.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        for (int k = 0; k <= 12; ++k) {
            float t = k / 12.f;
            shape.push_back({cx + r * (1.f - .7f * t * t), cy + r * 1.3f * std::sin(t * kPi * .5f)});
        }
        for (int k = 12; k >= 0; --k) {
            float t = k / 12.f;
            shape.push_back({cx - r * (1.f - .7f * t * t), cy + r * 1.3f * std::sin(t * kPi * .5f)});
        }
        float bottom = cy + r * 1.3f;
        img.line(cx - r * .3f, bottom, cx - r * .2f, bottom + r * .45f, 1.2f, hex(0x5a3a20));
        img.line(cx + r * .3f, bottom, cx + r * .2f, bottom + r * .45f, 1.2f, hex(0x5a3a20));
        img.roundRect(cx, bottom + r * .55f, r * .22f, r * .14f, 2, hex(0x9a6030));
        img.line(cx - r * .2f, bottom + r * .5f, cx + r * .2f, bottom + r * .5f, 1.f, hex(0x6a4020));
        img.polygonPaint(shape, [=](float x, float y) {
            // The half-width of the outline at this height, found by inverting the curves above: a
            // circle over cy, the sine-shaped taper under it. If the outline changes, this must
            // change with it, or the stripes no longer follow the edge.
            float half =
                y < cy ? std::sqrt(std::max(1.f, r * r - (y - cy) * (y - cy)))
                       : r * (1.f -
                              .7f * std::pow(std::asin(clamp01((y - cy) / (1.3f * r))) / (kPi * .5f), 2.f));
            float u = std::clamp((x - cx) / std::max(half, 1.f), -1.f, 1.f);
            // asin spaces the panels evenly around a round envelope, so they look narrower at the
            // sides. The factor is 7.99 rather than 8 so that u = 1 still falls in panel 7 instead
            // of opening a ninth.
            int gore = int((std::asin(u) / kPi + .5f) * 7.99f);
            Color c = gore % 3 == 0 ? c1 : (gore % 3 == 1 ? c2 : c3);
            if (std::fabs(y - cy - r * .25f) < r * .08f) c = darken(c1, .2f);
            float shade = 1.f - .35f * u * u - .15f * clamp01((y - cy) / r);
            float hl = std::exp(-std::pow(std::hypot(x - cx + r * .35f, y - cy + r * .4f) / (r * .35f), 2.f));
            return lighten(scale(c, shade), hl * .35f);
        });
    }
}

void paintKoiPond(Image& img, Rng& rng, int variant) {
    const Color waters[][2] = {{hex(0x0e4a52), hex(0x2a8a86)},
                               {hex(0x10304a), hex(0x2a6a8a)},
                               {hex(0x1a3a2a), hex(0x4a8a5a)},
                               {hex(0x2a2a4a), hex(0x4a6a8a)}};
    const Color* w = waters[variant % 4];
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    img.shade([&](float x, float y) {
        float n = fbm(x / 160.f, y / 160.f, 4, seed);
        Color c = mix(w[0], w[1], n);
        float pebble = noise(x / 11.f, y / 11.f, seed + 2);
        c = scale(c, .82f + .3f * pebble);
        float m = fbm(x / 50.f, y / 50.f, 2, seed + 3);
        float band = 1.f - std::fabs(2.f * (m * 6.f - std::floor(m * 6.f)) - 1.f);
        return mix(c, hex(0xd0fff0), std::pow(band, 12.f) * .3f);
    });
    for (int i = 0; i < 10; ++i) {
        float x = rng.range(0, S), y = rng.range(0, S);
        // Three rings to a ripple, the outer ones fainter. Each radius is k times its own random
        // step, so the spacing is uneven, but the ranges 12-20, 24-40 and 36-60 keep the first
        // ring innermost.
        for (int k = 1; k <= 3; ++k) ring(img, x, y, k * rng.range(12, 20), 1.3f, Color{1, 1, 1, .18f / k});
    }
    const int samples = 16;
    for (Pt p : scatter(rng, S, 3, .35f)) {
        // p is the nose and the fish trails behind it, opposite to the heading a. bend is how far
        // the middle of the body bows sideways, in either direction.
        float L = rng.range(90, 140), W = L * .16f, a = rng.range(0, 2 * kPi), bend = rng.range(-18, 18);
        float dx = std::cos(a), dy = std::sin(a);
        std::array<Pt, samples> spine;
        std::array<float, samples> rad;
        for (int k = 0; k < samples; ++k) {
            float t = k / float(samples - 1);
            // A half sine wave: no offset at nose or tail, the whole bend in the middle. It is
            // applied at right angles to the heading.
            float off = std::sin(t * kPi) * bend;
            spine[k] = {p.x - dx * L * t - dy * off, p.y - dy * L * t + dx * off};
            // Thickest at 28% of the length, thinning to .18 W at the tail. The nose factor rises
            // from .75 to exactly 1 at t = .1, so it rounds the head without leaving a step.
            rad[k] = W * std::max(.18f, 1.f - std::pow((t - .28f) / .75f, 2.f)) *
                     (t < .1f ? .75f + 2.5f * t : 1.f);
        }
        // The body is the union of the circles along the spine, taken as the smallest of their
        // distances. The lambda holds copies of both arrays, so shadow and fish use the same
        // shape.
        auto body = [=](float x, float y) {
            float d = 1e9f;
            for (int k = 0; k < samples; ++k) d = std::min(d, sdCircle(x, y, spine[k].x, spine[k].y, rad[k]));
            return d;
        };
        // The box spans nose to tail plus .4 L each way. For the shortest fish that is 36, enough
        // for a bend of 18 plus a radius of 14.4.
        float bx0 = std::min(p.x, p.x - dx * L) - L * .4f, bx1 = std::max(p.x, p.x - dx * L) + L * .4f;
        float by0 = std::min(p.y, p.y - dy * L) - L * .4f, by1 = std::max(p.y, p.y - dy * L) + L * .4f;
        // Both the box and the sampling point are moved by (8, 10); shifting only one would cut
        // the shadow off.
        img.fillColor(
            bx0 + 8, by0 + 10, bx1 + 8, by1 + 10, [=](float x, float y) { return body(x - 8, y - 10); },
            Color{0, .05f, .05f, .3f}, 6.f);
        Pt tail = spine[samples - 1];
        float ta = a + kPi;
        // Two tail lobes, half a radian to each side of straight back. They and the side fins are
        // painted before the body, which hides where they join.
        for (float s : {-.5f, .5f}) {
            float fa = ta + s;
            float fx = tail.x + std::cos(fa) * W * 1.1f, fy = tail.y + std::sin(fa) * W * 1.1f;
            img.fill(
                fx - W * 2, fy - W * 2, fx + W * 2, fy + W * 2,
                [=](float x, float y) {
                    Pt q = toLocal(x, y, fx, fy, fa);
                    return sdEllipse(q.x, q.y, 0, 0, W * 1.4f, W * .6f);
                },
                [=](float, float) {
                    return Color{1, .75f, .55f, .75f};
                });
        }
        for (float s : {-1.f, 1.f}) {
            // Point 4 of 16 is about 27% along, close to the thickest part. The fins point
            // outwards and about 34 degrees back from square to the body.
            Pt base = spine[4];
            float fa = a + kPi * .5f * s + .6f * s;
            float fx = base.x + std::cos(fa) * W * 1.2f, fy = base.y + std::sin(fa) * W * 1.2f;
            img.fill(
                fx - W * 2, fy - W * 2, fx + W * 2, fy + W * 2,
                [=](float x, float y) {
                    Pt q = toLocal(x, y, fx, fy, fa);
                    return sdEllipse(q.x, q.y, 0, 0, W * .9f, W * .45f);
                },
                [=](float, float) {
                    return Color{1, .92f, .85f, .7f};
                });
        }
        uint32_t ps = uint32_t(rng.next());
        bool black = rng.chance(.35f);
        Color patch = rng.chance(.8f) ? hex(0xf06a1a) : hex(0xf0c020);
        img.fill(bx0, by0, bx1, by1, body, [=](float x, float y) {
            float n = fbm(x / 18.f, y / 18.f, 3, ps);
            Color c = hex(0xfff8f0);
            // Patches appear where the broad noise exceeds .48. Black flecks are tested afterwards
            // on finer noise, so they can lie over both the patches and the white.
            if (n > .48f) c = patch;
            if (black && noise(x / 9.f, y / 9.f, ps + 1) > .78f) c = hex(0x1a1a1a);
            float dl = std::hypot(x - p.x, y - p.y) / L;
            return scale(c, 1.05f - .2f * dl);
        });
        for (float s : {-1.f, 1.f})
            img.circle(p.x - dx * W * .6f - dy * W * .55f * s, p.y - dy * W * .6f + dx * W * .55f * s, 2.2f,
                       hex(0x101010));
    }
    // Pads come after all the fish, so the koi pass beneath them. About 65% of the 16 cells get
    // one.
    for (Pt p : scatter(rng, S, 4, .4f)) {
        if (!rng.chance(.65f)) continue;
        float r = rng.range(28, 58), notch = rng.range(0, 2 * kPi);
        Color leaf = hsv(rng.range(.26f, .36f), .65f, rng.range(.5f, .72f));
        auto pad = [=](float x, float y) {
            float d = sdCircle(x, y, p.x, p.y, r);
            float ang = std::atan2(y - p.y, x - p.x) - notch;
            // Wraps the difference to -pi..pi so that a notch across the seam of atan2 still
            // works: -3.1 minus 3.1 is -6.2, which becomes .08 and counts as close.
            ang = std::fabs(std::remainder(ang, 2 * kPi));
            // The angle beyond the notch's edge times the radius is roughly a distance, negative
            // inside the notch. Negating it and taking the larger value cuts out a wedge about 25
            // degrees wide.
            float wedge = (ang - .22f) * std::hypot(x - p.x, y - p.y);
            return std::max(d, -wedge);
        };
        softShadow(img, p.x + 6, p.y + 8, r, r, .35f);
        img.fill(p.x - r, p.y - r, p.x + r, p.y + r, pad, [=](float x, float y) {
            float ang = std::atan2(y - p.y, x - p.x), d = std::hypot(x - p.x, y - p.y) / r;
            Color c = mix(lighten(leaf, .2f), leaf, d);
            // sin(9 ang) is zero 18 times around, giving 18 veins from the centre to the rim. The
            // limit narrows outwards, so the veins don't spread as much as the angle would make
            // them.
            if (std::fabs(std::sin(ang * 9.f)) < .08f + .05f * (1 - d)) c = lighten(c, .25f);
            if (d > .92f) c = darken(c, .2f);
            return c;
        });
        if (rng.chance(.4f)) {
            float fx = p.x + rng.range(-r * .3f, r * .3f), fy = p.y + rng.range(-r * .3f, r * .3f),
                  fr = r * .55f;
            Color pink = hsv(rng.range(.9f, .98f), .45f, 1.f);
            for (int layer = 0; layer < 2; ++layer)
                for (int k = 0; k < 8; ++k) {
                    // Two rings of eight petals. The inner is 30% shorter and turned by .39, half
                    // the angle between petals, so it fills the gaps of the outer one.
                    float pa = 2 * kPi * k / 8 + layer * .39f, len = fr * (1.f - .3f * layer);
                    float px = fx + std::cos(pa) * len * .5f, py = fy + std::sin(pa) * len * .5f;
                    img.fill(
                        px - len, py - len, px + len, py + len,
                        [=](float x, float y) {
                            Pt q = toLocal(x, y, px, py, pa);
                            return sdEllipse(q.x, q.y, 0, 0, len * .55f, len * .22f);
                        },
                        [=](float x, float y) {
                            float t = clamp01(std::hypot(x - fx, y - fy) / len);
                            return mix(lighten(pink, .5f), pink, t);
                        });
                }
            img.circle(fx, fy, fr * .2f, hex(0xffd040));
        }
    }
}

}  // namespace art
