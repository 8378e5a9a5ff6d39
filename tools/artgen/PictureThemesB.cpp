// Themed pictures, second part: fields, autumn, the coast, animals, summer nights and winter.
#include <algorithm>

#include "PictureThemes.h"

namespace art {

namespace {

// Paints a set of landscape and animal scenes, one function each, working from the background
// forward so that later shapes cover earlier ones. The image width S sets positions on both axes,
// so the layouts expect a square picture, while many object sizes are fixed in pixels and do not
// grow with it. A scene first takes one seed from rng and adds small offsets to it, which keeps
// its noise textures apart. Later draws from the same rng place and vary the objects, so adding or
// moving a draw changes what follows. Three local helpers supply the sunflowers, maple leaves and
// camels.
void sunflower(Image& img, Rng& rng, float x, float y, float r) {
    int n = 16;
    // Up to one radian of turn is enough to make heads differ, since petals repeat every 2 pi /
    // 16, about 0.39 radians.
    float rot = rng.range(0, 1);
    for (int layer = 0; layer < 2; ++layer)
        for (int k = 0; k < n; ++k) {
            // The second layer is turned by half a petal step, 11.25 degrees, and is a tenth
            // shorter, so its brighter petals fill the gaps while the darker tips behind still
            // show.
            float a = rot + 2 * kPi * (k + .5f * layer) / n;
            petal(img, x, y, a, r * (1.f - .1f * layer), r * .16f, hex(layer ? 0xf0a010 : 0xe08a10),
                  hex(layer ? 0xffd83a : 0xffc820));
        }
    img.circle(x, y, r * .45f, hex(0x4a2a10));
    for (int k = 0; k < 40; ++k) {
        // Stepping by the golden angle, about 137.5 degrees, keeps the seeds from lining up in
        // spokes, and the square root spreads them evenly by area. The last centre lies at about
        // .417 r, inside the disc of .45 r drawn before it.
        float a = k * 2.39996f, d = r * .42f * std::sqrt((k + .5f) / 40.f);
        img.circle(x + std::cos(a) * d, y + std::sin(a) * d, r * .035f + .5f, hex(0x7a4a1a));
    }
}

// The leaf is one closed outline of 14 points around (x, y), with veins and a stem drawn over it.
// r is the length of the longest lobe, and angle 0 points that lobe up.
void mapleLeaf(Image& img, float x, float y, float r, float angle, Color c) {
    std::vector<Pt> pts;
    // Even entries are lobe tips and odd ones the notches between them. Entries k and 14 - k
    // match, which keeps the leaf symmetrical about its main tip; the length must stay equal to
    // the 14 used in the loop.
    const float lobes[] = {1.f, .45f, .8f, .42f, .95f, .5f, .6f, .3f, .6f, .5f, .95f, .42f, .8f, .45f};
    for (int k = 0; k < 14; ++k) {
        // The quarter turn is taken off because y grows downwards, so an angle of zero would
        // otherwise point to the right.
        float a = angle - kPi * .5f + 2 * kPi * k / 14.f;
        pts.push_back({x + std::cos(a) * r * lobes[k], y + std::sin(a) * r * lobes[k]});
    }
    img.polygonPaint(pts, [=](float px, float py) {
        // d runs from 0 at the centre to 1 at the longest tip, so the fill darkens outwards and
        // the short notches stay lighter than the tips.
        float d = std::hypot(px - x, py - y) / r;
        return mix(lighten(c, .2f), darken(c, .25f), d);
    });
    // Veins go only to the five larger lobes, leaving out points 6 and 8 beside the stem.
    // Weighting the tip by .8 and the centre by .2 stops each vein short of the edge.
    for (int k : {0, 2, 4, 10, 12})
        img.line(x, y, pts[size_t(k)].x * .8f + x * .2f, pts[size_t(k)].y * .8f + y * .2f, 1.f,
                 darken(c, .3f));
    // The stem runs opposite to the main tip. It leaves through the deepest notch, at .3 r, so
    // about .6 r of its .9 r length shows outside the leaf.
    img.line(x, y, x - std::cos(angle - kPi * .5f) * r * .9f, y - std::sin(angle - kPi * .5f) * r * .9f, 1.5f,
             darken(c, .4f));
}

// A flat silhouette facing right, built from overlapping shapes in one colour so that no joints
// show. (x, y) is the centre of the body and s half its length; the legs reach down to y + 1.05 s,
// which callers must allow for when placing it on ground.
void camel(Image& img, float x, float y, float s, Color c) {
    img.ellipse(x, y, s, s * .42f, c);
    img.circle(x - s * .35f, y - s * .35f, s * .33f, c);
    img.circle(x + s * .3f, y - s * .3f, s * .3f, c);
    img.line(x + s * .85f, y - s * .1f, x + s * 1.15f, y - s * .7f, s * .18f, c);
    img.ellipse(x + s * 1.3f, y - s * .75f, s * .24f, s * .12f, c);
    // Legs start on the body's centre line, not its lower edge, so the ellipse and the strokes
    // always overlap.
    for (float lx : {-.7f, -.45f, .45f, .7f})
        img.line(x + lx * s, y, x + lx * s * 1.05f, y + s * 1.05f, s * .1f, c);
    img.line(x - s, y - s * .1f, x - s * 1.2f, y + s * .4f, s * .06f, c);
}

}  // namespace

// 15: a field of sunflowers turning to the sun.
void paintSunflowers(Image& img, Rng& rng) {
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x2a8ae0), hex(0x7ac0f0), hex(0xe0f4ff)}, S * .36f, .35f, false, seed);
    for (int i = 0; i < 4; ++i)
        paintCloud(img, rng, rng.range(0, S), rng.range(S * .05f, S * .2f), rng.range(80, 150),
                   hex(0xffffff));
    paintRidge(img, S * .33f, S * .03f, 120, hex(0x6a9a5a), seed + 1);
    paintMeadow(img, rng, S * .36f, 3, hex(0x3a6a1a), hex(0x6a9a2a), seed + 2, 0.f);
    std::vector<Pt> heads;
    for (int row = 0; row < 12; ++row) {
        // Squaring t crowds the far rows together and opens up the near ones. Row 0 sits 8 pixels
        // below .36 S with r = 6, row 5 near .505 S with r about 17, and row 11 past the bottom
        // edge with r = 58, so the frame cuts through the closest plants.
        float t = row / 11.f, y = S * .36f + (S * .7f) * t * t + 8, r = 6 + 52 * t * t;
        // A row starts up to one radius left of the picture and runs one radius past the right
        // side, so the margins are not bare. Steps of 1.7 to 2.2 radii let neighbours touch or
        // slightly overlap.
        for (float x = rng.range(-r, 0); x < S + r; x += r * rng.range(1.7f, 2.2f))
            heads.push_back({x + rng.range(-r * .3f, r * .3f), y + rng.range(-r * .3f, r * .3f)});
    }
    // The jitter can put a head from one row below a head of the next, so row order is not depth
    // order. Sorting by y draws the nearer plants last.
    std::sort(heads.begin(), heads.end(), [](Pt a, Pt b) { return a.y < b.y; });
    for (Pt h : heads) {
        // Only positions were stored, so the size is recovered by inverting the row formula: with
        // S = 1000 a head at y = 710 gives t * t = .5 and r = 32. The clamp keeps a head jittered
        // above the horizon from taking the root of a negative number.
        float t = std::sqrt(std::max(0.f, (h.y - S * .36f) / (S * .7f))), r = 6 + 52 * t * t;
        // Stem and leaf come before the bloom of the same plant, so the head hides the top of the
        // stem.
        img.line(h.x, h.y, h.x + rng.range(-4, 4), h.y + r * 3.f, std::max(1.5f, r * .12f), hex(0x3a6a1a));
        leaf(img, h.x, h.y + r * 1.5f, rng.chance(.5f) ? .3f : kPi - .3f, r * 1.2f, hex(0x4a7a2a));
        sunflower(img, rng, h.x, h.y, r);
    }
    for (int i = 0; i < 5; ++i) img.circle(rng.range(0, S), rng.range(S * .4f, S), 3, hex(0x2a2a2a));
}

// 16: red maples on the hills above a lake, leaves drifting down.
void paintMaples(Image& img, Rng& rng) {
    // hz is the waterline: hills and trees are painted above it before the lake goes in.
    const float S = float(img.w), hz = S * .55f;
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x5a9ad8), hex(0xb8daf0), hex(0xfff0e0)}, hz, .5f, false, seed);
    paintRidge(img, S * .25f, S * .1f, 150, hex(0x9a8aa8), seed + 1);
    paintRidge(img, S * .38f, S * .06f, 110, hex(0x8a4a3a), seed + 2);
    // Each layer stands .05 S lower than the last, and its spacing and tree size grow by the same
    // factor, 1, 1.4 and 1.8. Nearer trees are therefore larger without packing closer together.
    for (int layer = 0; layer < 3; ++layer)
        for (float x = rng.range(-10, 10); x < S + 20; x += rng.range(20, 40) * (1 + layer * .4f)) {
            // Each layer passes its own seed, so the three lines of trees do not rise and dip
            // together.
            float base = ridgeAt(x, S * (.42f + .05f * layer), S * .02f, 80, seed + 3 + layer);
            Color c = hsv(rng.range(-.02f, .1f), rng.range(.7f, .95f), rng.range(.7f, .98f));
            paintRoundTree(img, rng, x, base, rng.range(40, 70) * (1 + .4f * layer), c);
        }
    // The lake comes after the hills and trees and before the near bank and the leaves, which have
    // to lie on top of it.
    reflect(img, hz, hex(0x3a4a6a), .3f, seed + 4);
    paintMeadow(img, rng, S * .85f, S * .03f, hex(0x8a5a2a), hex(0xc88a3a), seed + 5, 0.f);
    // These leaves keep to the strip below .86 S, on the bank that was just painted. The second
    // batch covers the air above it, with larger leaves and a wider range of tilt.
    for (int i = 0; i < 30; ++i)
        mapleLeaf(img, rng.range(0, S), rng.range(S * .86f, S), rng.range(8, 16), rng.range(-1, 1),
                  hsv(rng.range(0, .1f), .85f, .9f));
    for (int i = 0; i < 26; ++i)
        mapleLeaf(img, rng.range(0, S), rng.range(0, S * .85f), rng.range(10, 24), rng.range(-1.5f, 1.5f),
                  hsv(rng.range(-.02f, .09f), .85f, rng.range(.8f, 1.f)));
}

// 17: a lighthouse on a rocky headland, waves and gulls.
void paintLighthouse(Image& img, Rng& rng) {
    const float S = float(img.w), hz = S * .55f;
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x3a7ad0), hex(0x8ac0ea), hex(0xe8f4fa)}, hz, .45f, false, seed);
    for (int i = 0; i < 4; ++i)
        paintCloud(img, rng, rng.range(0, S * .6f), rng.range(S * .08f, S * .35f), rng.range(90, 150),
                   hex(0xffffff));
    // The shape function is negative inside the shape, so hz - y selects everything below the
    // horizon.
    img.fill(
        0, hz, S, S, [=](float, float y) { return hz - y; },
        [&](float x, float y) {
            float t = (y - hz) / (S - hz);
            Color c = mix(hex(0x2a6aa0), hex(0x1a3a6a), t);
            // The divisor of x grows from 14 at the horizon to 44 at the bottom, which stretches
            // the waves from about 88 to 276 pixels as they come nearer. The noise term shifts the
            // phase so the crests bend.
            float wave = std::sin(x / (14.f + 30 * t) + y / 3.f + 5 * noise(x / 60.f, y / 20.f, seed));
            // Only the top of the sine is lightened, about a fifth of each cycle, which leaves
            // narrow crests on darker water.
            if (wave > .8f) c = lighten(c, .25f);
            return scale(c, .9f + .15f * noise(x / 5.f, y / 3.f, seed + 1));
        });
    // The headland on the right, the tower on top.
    auto cliff = [&](float y) {
        // Gives the x of the rock's left edge at height y. The slope of -.15 pushes the foot out
        // to the left, about 82 pixels by the bottom of a 1000 pixel picture, and the noise
        // roughens it. The rock fill and the foam both call it, so the foam follows any change
        // made here.
        return S * .52f + (y - S * .45f) * -.15f + 40 * fbm(y / 40.f, 1, 4, seed + 2);
    };
    img.shade([&](float x, float y) {
        // A colour with zero alpha leaves the sea and sky already painted there as they are.
        if (y < S * .45f || x < cliff(y)) return Color{0, 0, 0, 0};
        // Layered rock: tilted strata of different shades, cracked, with moss in the seams.
        float strata = (y + x * .18f) / 22.f + 1.5f * fbm(x / 60.f, y / 60.f, 3, seed + 6);
        // The whole part numbers the rock layer and the rest, f, is the position within it from 0
        // to 1. One number thus picks the shade of a layer and the other finds its seam.
        int layer = int(std::floor(strata));
        float f = strata - layer;
        // The noise is sampled by layer number alone, so a stratum keeps one base shade along its
        // whole length.
        Color c = mix(hex(0x6a5a4a), hex(0xa89a80), noise(float(layer) * 3.1f, 0, seed + 7));
        c = scale(c, .8f + .35f * fbm(x / 12.f, y / 9.f, 4, seed + 3));
        // The order of these tests matters: moss may overwrite the dark seam and spread slightly
        // beyond it, up to f = .2, and the grass on top replaces both.
        if (f < .12f) c = darken(c, .35f);
        if (f < .2f && noise(x / 10.f, y / 10.f, seed + 8) > .6f) c = hex(0x4a7a3a);
        if (y < S * .47f + 8 * noise(x / 20.f, 1, seed)) c = hex(0x5a8a3a);
        return c;
    });
    // Foam starts at the waterline, .55 S, and follows the rock edge down in short strokes that
    // reach 10 pixels over the water and 4 over the stone, covering the join.
    for (float y = S * .55f; y < S; y += 6) {
        float x = cliff(y);
        img.line(x - 10, y, x + 4, y, 3, hex(0xffffff, .7f));
    }
    // Tower sizes are in units of u so the whole lighthouse scales together.
    const float u = 1.35f;
    // The height from base to top follows S, while u sets the widths and the lamp room. The base
    // lies at .47 S, level with the grass on the headland.
    float lx = S * .74f, base = S * .47f, top = S * .16f;
    img.polygon({{lx - 34 * u, base}, {lx + 34 * u, base}, {lx + 22 * u, top}, {lx - 22 * u, top}},
                hex(0xf8f4f0));
    for (int k = 0; k < 3; ++k) {
        float y0 = base - (base - top) * (.1f + .3f * k), y1 = y0 - (base - top) * .14f;
        // The stripes must follow the taper, so each half width is interpolated between 34 at the
        // base and 22 at the top. The lowest stripe spans 10 to 24 percent of the height and
        // narrows from 32.8 u to 31.12 u.
        float w0 = (34 - 12 * (base - y0) / (base - top)) * u,
              w1 = (34 - 12 * (base - y1) / (base - top)) * u;
        img.polygon({{lx - w0, y0}, {lx + w0, y0}, {lx + w1, y1}, {lx - w1, y1}}, hex(0xd8342a));
    }
    // A faint dark strip down the right side makes the flat tower look round.
    img.polygon({{lx + 10 * u, base}, {lx + 34 * u, base}, {lx + 22 * u, top}, {lx + 6 * u, top}},
                Color{0, 0, .1f, .12f});
    img.roundRect(lx, top - 4 * u, 30 * u, 5 * u, 2, hex(0x2a2a2a));
    img.roundRect(lx, top - 22 * u, 18 * u, 14 * u, 2, hex(0xfff0a0));
    // The bars fall at -12, -4, 4 and 12. They are drawn over the lit glass and before the roof,
    // which hides their upper ends.
    for (float k = -12; k <= 12; k += 8)
        img.line(lx + k * u, top - 36 * u, lx + k * u, top - 8 * u, 1.5f * u, hex(0x2a2a2a));
    img.polygon({{lx - 24 * u, top - 36 * u}, {lx + 24 * u, top - 36 * u}, {lx, top - 56 * u}},
                hex(0xd8342a));
    // The beam widens from 6 u at the lamp to 130 pixels at the left edge of the picture, and its
    // low alpha lets sky and clouds show through.
    img.polygon({{lx - 8 * u, top - 20 * u}, {lx - 8 * u, top - 26 * u}, {0, top - 90}, {0, top + 40}},
                hex(0xfff6c0, .18f), 6.f);
    img.roundRect(lx, base - 18 * u, 7 * u, 14 * u, 3, hex(0x3a2a2a));
    for (int k = 0; k < 2; ++k)
        img.roundRect(lx, top + (base - top) * (.3f + .3f * k), 5 * u, 7 * u, 2, hex(0x3a4a6a));
    paintBirds(img, rng, 10, S * .05f, S * .4f, hex(0x2a2a3a));
    // The boat belongs on open water: .72 S is below the horizon, and .25 S is well left of the
    // rock edge.
    float bx = S * .25f, by = S * .72f;
    img.polygon({{bx - 40, by}, {bx + 40, by}, {bx + 30, by + 12}, {bx - 30, by + 12}}, hex(0x8a2a1a));
    img.line(bx, by, bx, by - 70, 2, hex(0x3a2a1a));
    img.polygon({{bx + 2, by - 68}, {bx + 2, by - 6}, {bx + 42, by - 8}}, hex(0xfaf6ee));
    img.polygon({{bx - 2, by - 60}, {bx - 2, by - 8}, {bx - 30, by - 10}}, hex(0xf0e8d8));
}

// 18: a kitten asleep on a cushion by the window.
void paintSleepingCat(Image& img, Rng& rng) {
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    // Wallpaper with small flowers, a window of sky, a wooden floor.
    img.shade([&](float x, float y) {
        Color c = std::fmod(x, 40.f) < 20.f ? hex(0xf6e6cc) : hex(0xf0dcc0);
        return scale(c, .93f + .1f * noise(x / 4.f, y / 4.f, seed));
    });
    for (float y = 20; y < S * .62f; y += 40)
        for (float x = (int(y / 40) % 2) * 20.f + 10; x < S; x += 40)
            img.circle(x, y, 4, hsv(rng.range(0, .1f), .4f, .95f));
    float wx = S * .62f, wy = S * .08f, ww = S * .3f, wh = S * .34f;
    // The frame is a filled block 10 pixels larger than the pane on each side; painting the sky
    // over its middle leaves just the border.
    img.roundRect(wx + ww * .5f, wy + wh * .5f, ww * .5f + 10, wh * .5f + 10, 4, hex(0xfaf6f0));
    img.fill(
        wx, wy, wx + ww, wy + wh,
        [=](float x, float y) {
            return sdRoundRect(x, y, wx + ww * .5f, wy + wh * .5f, ww * .5f, wh * .5f, 2);
        },
        [&](float x, float y) { return mix(hex(0x7ab8e8), hex(0xd0ecfa), (y - wy) / wh); });
    // Cloud and tree are painted before the glazing bars, so the bars cross in front of the view.
    paintCloud(img, rng, wx + ww * .4f, wy + wh * .4f, 80, hex(0xffffff));
    paintRoundTree(img, rng, wx + ww * .8f, wy + wh + 5, 90, hex(0x5a9a4a));
    img.line(wx + ww * .5f, wy, wx + ww * .5f, wy + wh, 5, hex(0xfaf6f0));
    img.line(wx, wy + wh * .5f, wx + ww, wy + wh * .5f, 5, hex(0xfaf6f0));
    img.fill(
        0, S * .62f, S, S, [=](float, float y) { return S * .62f - y; },
        [&](float x, float y) {
            float plank = std::floor((y - S * .62f) / 26.f);
            // A joint is either the gap between two boards or the end of one. Shifting by 97
            // pixels per board staggers the ends: board 0 has one at x = 180, board 1 at x = 83.
            bool joint = std::fmod(y - S * .62f, 26.f) < 1.5f || std::fmod(x + plank * 97.f, 180.f) < 1.5f;
            // Adding the board number to the noise position breaks the grain at each gap, so the
            // floor does not look like one sheet.
            Color c = mix(hex(0xb07a48), hex(0x8a5a32), fbm(x / 80.f, y / 6.f + plank, 3, seed + 1));
            return joint ? darken(c, .35f) : c;
        });
    // Striped rug and the round cushion.
    float cx = S * .45f, cy = S * .74f;
    img.fill(
        cx - 260, cy - 80, cx + 260, cy + 120,
        [=](float x, float y) { return sdEllipse(x, y, cx, cy + 30, 260, 95); },
        [=](float x, float y) {
            // Distance is measured in units of the rug's half axes, 0 at the centre and 1 on the
            // rim, so the bands come out as ellipses parallel to the edge.
            float d = std::hypot((x - cx) / 260.f, (y - cy - 30) / 95.f);
            int band = int(d * 9);
            // The cream entry appears twice so that it separates the two stronger colours. The
            // remainder in the lookup keeps the index in range, since band reaches 8 inside the
            // rug and 9 on its rim.
            const uint32_t cols[] = {0x5a8aa8, 0xe8d8b0, 0xc85a4a, 0xe8d8b0};
            return scale(hex(cols[band % 4]), .9f + .1f * noise(x / 2.f, y / 2.f, 9));
        });
    img.fill(
        cx - 170, cy - 90, cx + 170, cy + 60,
        [=](float x, float y) { return sdEllipse(x, y, cx, cy, 170, 62); },
        [=](float x, float y) {
            Color c = mix(hex(0xe07a8a), hex(0xa84a5a), clamp01((y - cy + 62) / 124.f));
            // Dividing x by 2.7, close to 170 / 62, undoes the flattening of the cushion before
            // the angle is taken. The eight creases are then spread evenly around it.
            float tuft = std::sin(std::atan2(y - cy, (x - cx) / 2.7f) * 8.f);
            return tuft > .95f ? darken(c, .15f) : c;
        });
    // The cat: curled body, head resting on its paws, tail around.
    Color fur = hex(0xf0a050), dark = hex(0xc0702a);
    // The body centre is 40 pixels above the cushion's centre, so its lower edge at cy + 22 rests
    // on the cushion.
    float bx = cx, by = cy - 40;
    img.fill(
        bx - 130, by - 80, bx + 130, by + 60,
        [=](float x, float y) { return sdEllipse(x, y, bx, by, 120, 62); },
        [=](float x, float y) {
            Color c = mix(lighten(fur, .25f), fur, clamp01((y - by + 62) / 90.f));
            float a = std::atan2(y - by, x - bx);
            // The sine passes through zero 18 times in a turn, giving 18 narrow stripes. The inner
            // 40 percent stays plain, otherwise they would all meet in a star at the centre.
            if (std::fabs(std::sin(a * 9.f)) < .2f && std::hypot((x - bx) / 120.f, (y - by) / 62.f) > .4f)
                c = dark;
            return c;
        });
    // The tail is a chain of overlapping circles along the lower side of the body, shrinking from
    // radius 14 to 8, with every third one dark for the rings. It must come before the head, which
    // covers its tip.
    for (int k = 0; k < 18; ++k) {
        float t = k / 17.f, a = kPi * (.1f + .8f * t);
        float x = bx + std::cos(a) * 130, y = by + 10 + std::sin(a) * 50;
        img.circle(x, y, 14 - 6 * t, k % 3 == 0 ? dark : fur);
    }
    float hx = bx - 95, hy = by + 8;
    // Both ears and their pink insides are drawn before the head circle, which hides their lower
    // corners and joins them to the skull.
    img.polygon({{hx - 48, hy - 10}, {hx - 40, hy - 70}, {hx - 10, hy - 36}}, fur);
    img.polygon({{hx + 10, hy - 38}, {hx + 40, hy - 72}, {hx + 48, hy - 12}}, fur);
    img.polygon({{hx - 40, hy - 20}, {hx - 37, hy - 58}, {hx - 18, hy - 36}}, hex(0xf8b0b0));
    img.polygon({{hx + 18, hy - 38}, {hx + 37, hy - 60}, {hx + 40, hy - 22}}, hex(0xf8b0b0));
    img.circle(hx, hy, 50, fur);
    for (float k : {-1.f, 0.f, 1.f}) img.line(hx + k * 12, hy - 48, hx + k * 8, hy - 28, 4, dark);
    img.ellipse(hx, hy + 18, 24, 16, hex(0xfff4e8));
    for (float s : {-1.f, 1.f}) {
        for (int k = 0; k < 8; ++k) {
            // The angles cover only the upper part of an ellipse, so eight dots form a shallow
            // arch, a closed eyelid. Multiplying by s mirrors it for the other eye.
            float a = kPi * (.15f + .7f * k / 7.f);
            img.circle(hx + s * 20 + std::cos(a) * 10 * s, hy - 4 - std::sin(a) * 5, 1.8f, hex(0x3a2a20));
        }
        // Whiskers start 5 pixels apart at the face and end 9 apart, which makes them fan out.
        for (int k = -1; k <= 1; ++k)
            img.line(hx + s * 26, hy + 14 + k * 5, hx + s * 62, hy + 10 + k * 9, 1.2f, hex(0x6a4a3a));
    }
    img.polygon({{hx - 6, hy + 8}, {hx + 6, hy + 8}, {hx, hy + 15}}, hex(0xe07080));
    img.ellipse(hx - 20, hy + 46, 22, 12, hex(0xfff4e8));
    img.ellipse(hx + 22, hy + 46, 22, 12, hex(0xfff4e8));
    // Each Z is three strokes around its own centre. The half size goes 9, 14, 19 while the centre
    // moves right and up, so the letters seem to float away.
    for (int i = 0; i < 3; ++i) {
        float zx = hx + 60 + i * 30, zy = hy - 90 - i * 34, s = 9 + i * 5;
        img.line(zx - s, zy - s, zx + s, zy - s, 3, hex(0x6a7ab8));
        img.line(zx + s, zy - s, zx - s, zy + s, 3, hex(0x6a7ab8));
        img.line(zx - s, zy + s, zx + s, zy + s, 3, hex(0x6a7ab8));
    }
    // A ball of yarn and a potted plant.
    float yx = S * .86f, yy = S * .9f;
    img.circle(yx, yy, 34, hex(0x5a7ad8));
    // The strands are rings moved 8 pixels off centre in different directions, with k used
    // directly as an angle in radians. The remainder binds before the addition, so the radii cycle
    // through 22, 26 and 30.
    for (int k = 0; k < 7; ++k)
        ring(img, yx + std::cos(k) * 8, yy + std::sin(k) * 8, 22 + k % 3 * 4, 1.5f, hex(0x8aa0f0));
    img.line(yx - 30, yy + 14, yx - 120, yy + 40, 2, hex(0x5a7ad8));
    float px = S * .1f, py = S * .62f;
    img.polygon({{px - 34, py - 50}, {px + 34, py - 50}, {px + 24, py + 10}, {px - 24, py + 10}},
                hex(0xc86a3a));
    // Nine leaves fan out by up to 1.2 radians either side of straight up, all from the rim of the
    // pot.
    for (int k = 0; k < 9; ++k)
        leaf(img, px, py - 50, -kPi * .5f + (k - 4) * .3f, 70 + (k % 3) * 16,
             hsv(.3f, .6f, .55f + .05f * (k % 3)));
}

// 19: a panda munching bamboo in a grove.
void paintPanda(Image& img, Rng& rng) {
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    img.shade([&](float x, float y) {
        Color c = ramp({hex(0xcfe8b8), hex(0x9ac88a), hex(0x6aa86a)}, y / S);
        return scale(c, .9f + .15f * fbm(x / 50.f, y / 50.f, 4, seed));
    });
    // The first pass gives thin pale stalks 12 pixels wide, the second darker ones of 26 in front
    // of them, which makes the grove look deep.
    for (int layer = 0; layer < 2; ++layer)
        for (int i = 0; i < 9; ++i) {
            float x = rng.range(0, S), w = 6 + 7 * layer;
            Color c = layer ? hex(0x4a8a3a) : hex(0x8ab87a);
            img.line(x, 0, x + rng.range(-15, 15), S, w * 2, c);
            for (float y = rng.range(20, 80); y < S; y += rng.range(60, 100)) {
                img.line(x - w - 1, y, x + w + 1, y, 2.5f, darken(c, .25f));
                if (rng.chance(.5f))
                    for (int k = 0; k < 4; ++k)
                        leaf(img, x, y, (rng.chance(.5f) ? -.4f : kPi + .4f) + rng.range(-.4f, .4f),
                             36 + 12 * layer, hsv(.27f, .6f, .5f - .1f * layer));
            }
        }
    paintMeadow(img, rng, S * .8f, S * .02f, hex(0x4a7a2a), hex(0x8ab04a), seed + 1, 1.2f);
    Color black = hex(0x1e1e24), white = hex(0xfafaf6);
    float cx = S * .5f, cy = S * .62f;
    softShadow(img, cx, cy + 150, 170, 30, .4f);
    img.ellipse(cx, cy + 40, 140, 120, white);
    img.ellipse(cx - 100, cy + 130, 60, 40, black);
    img.ellipse(cx + 100, cy + 130, 60, 40, black);
    for (float s : {-1.f, 1.f}) img.ellipse(cx + s * 120, cy + 150, 20, 18, hex(0x3a3a40));
    float hx = cx, hy = cy - 120;
    // The ears go in before the head, so the head ellipse cuts off their lower parts.
    img.circle(hx - 80, hy - 70, 36, black);
    img.circle(hx + 80, hy - 70, 36, black);
    img.fill(
        hx - 120, hy - 110, hx + 120, hy + 100,
        [=](float x, float y) { return sdEllipse(x, y, hx, hy, 115, 98); },
        [=](float x, float y) { return mix(white, hex(0xe0e0da), clamp01((y - hy) / 98.f)); });
    for (float s : {-1.f, 1.f}) {
        img.fill(
            hx + s * 45 - 40, hy - 40, hx + s * 45 + 40, hy + 40,
            [=](float x, float y) {
                // The point is turned into the patch's own frame, where a plain upright ellipse
                // can be tested. The sign s tilts the two patches in opposite directions, and the
                // box of 40 pixels each way leaves room for the longer half axis of 34.
                Pt q = toLocal(x, y, hx + s * 45, hy, s * .5f);
                return sdEllipse(q.x, q.y, 0, 0, 26, 34);
            },
            [=](float, float) { return black; });
        // White, pupil and highlight each sit 2 pixels or more closer to the nose than the one
        // before, at 42, 40 and 38, so both eyes look inwards.
        img.circle(hx + s * 42, hy - 4, 10, white);
        img.circle(hx + s * 40, hy - 2, 6, black);
        img.circle(hx + s * 38, hy - 5, 2.5f, white);
        img.circle(hx + s * 75, hy + 40, 16, hex(0xf8b8c0, .6f), 6);
    }
    img.ellipse(hx, hy + 34, 16, 11, black);
    img.line(hx, hy + 44, hx, hy + 56, 3, black);
    img.line(hx - 16, hy + 62, hx, hy + 56, 3, black);
    img.line(hx + 16, hy + 62, hx, hy + 56, 3, black);
    // The stalk in its paws, leaves at the top.
    float sx0 = cx + 175, sy0 = cy + 150, sx1 = cx + 150, sy1 = cy - 290;
    img.line(sx0, sy0, sx1, sy1, 22, hex(0x7ab04a));
    // Joints fall at .15, .4, .65 and .9 of the length, which leaves both ends free.
    for (float t = .15f; t < 1; t += .25f) {
        float x = sx0 + (sx1 - sx0) * t, y = sy0 + (sy1 - sy0) * t;
        img.line(x - 14, y - 5, x + 14, y + 5, 3, hex(0x4a7a2a));
    }
    for (int k = 0; k < 6; ++k) leaf(img, sx1, sy1, -kPi * .5f + (k - 2.5f) * .5f, 70, hsv(.28f, .65f, .6f));
    // Both paws round the stalk, beside the face so it stays in view.
    img.line(cx + 80, cy - 10, cx + 158, cy - 70, 44, black);
    img.circle(cx + 160, cy - 74, 26, black);
    img.line(cx - 100, cy - 10, cx - 40, cy + 80, 44, black);
    img.circle(cx - 36, cy + 84, 26, black);
    // A leaf being munched.
    leaf(img, hx + 8, hy + 50, .5f, 46, hsv(.28f, .65f, .6f));
}

// 22: a scarecrow watching over ripe wheat, crows circling.
void paintWheatField(Image& img, Rng& rng) {
    const float S = float(img.w), hz = S * .42f;
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x4a78c0), hex(0x9ab8e0), hex(0xf8d8a8), hex(0xffe8b0)}, hz, .55f, false, seed);
    paintSun(img, S * .2f, S * .2f, S * .05f, hex(0xfff2c0));
    paintRidge(img, hz - 10, S * .03f, 100, hex(0x8a9a7a), seed + 1);
    paintHouse(img, rng, S * .72f, hz + 4, 50, 28, hex(0xe8d8c0), hex(0x8a3a2a));
    paintRoundTree(img, rng, S * .85f, hz + 6, 50, hex(0x4a7a3a));
    img.fill(
        0, hz, S, S, [=](float, float y) { return hz - y; },
        [&](float x, float y) {
            float t = (y - hz) / (S - hz);
            Color c = mix(hex(0xf0c860), hex(0xc8902a), fbm(x / (40 + 80 * t), y / 20.f, 4, seed + 2));
            // The furrows widen from a period of about 13 pixels at the horizon to 63 at the
            // bottom, and the noise keeps them from running as straight bars.
            float stripe = std::sin(x / (2 + 8 * t) + 3 * noise(x / 30.f, y / 30.f, seed + 3));
            return scale(c, .88f + .12f * stripe);
        });
    for (int i = 0; i < 900; ++i) {
        // Stalks are rooted as far as 20 pixels below the picture, since their ears still reach
        // into view. t grows with nearness and sets height, sway and thickness, so a stalk is
        // about 10 pixels tall far off and 70 at the bottom edge.
        float y = rng.range(hz + 10, S + 20), t = (y - hz) / (S - hz);
        float x = rng.range(0, S), h = 10 + 60 * t, lean = rng.range(-6, 6) * (.5f + t);
        Color c = hsv(rng.range(.1f, .13f), rng.range(.5f, .75f), rng.range(.75f, 1.f));
        img.line(x, y, x + lean, y - h, .8f + t, darken(c, .2f));
        // The ear is centred on the end of its stalk, so it must use the same lean and height.
        img.ellipse(x + lean, y - h, 1.5f + 3 * t, 4 + 9 * t, c);
    }
    float sx = S * .42f, sy = S * .55f;
    // The poles come first, so coat and head cover their middle and leave the ends bare. The whole
    // field is already painted, and the figure therefore stands in front of the wheat.
    img.line(sx, sy + 200, sx, sy - 120, 8, hex(0x6a4a2a));
    img.line(sx - 110, sy - 60, sx + 110, sy - 70, 7, hex(0x6a4a2a));
    img.polygon({{sx - 80, sy - 70}, {sx + 80, sy - 76}, {sx + 55, sy + 50}, {sx - 55, sy + 50}},
                hex(0x3a6ab0));
    // The stripes draw closer together towards the hem by a factor of .8, following the narrowing
    // coat.
    for (float k = -40; k <= 40; k += 20) img.line(sx + k, sy - 72, sx + k * .8f, sy + 50, 2, hex(0x2a4a80));
    img.polygon({{sx - 60, sy + 50}, {sx + 60, sy + 50}, {sx + 30, sy + 66}, {sx - 30, sy + 66}},
                hex(0xd8b060));
    for (float s : {-1.f, 1.f})
        for (int k = 0; k < 5; ++k)
            img.line(sx + s * 110, sy - 64, sx + s * (122 + k * 3), sy - 52 + k * 5, 2, hex(0xe8c870));
    img.circle(sx, sy - 112, 36, hex(0xf0dcb0));
    img.circle(sx - 13, sy - 116, 4, hex(0x2a2a2a));
    img.circle(sx + 13, sy - 116, 4, hex(0x2a2a2a));
    img.line(sx - 14, sy - 96, sx + 14, sy - 98, 2, hex(0x6a3a2a));
    // The brim lies across the top of the head drawn before it; the crown follows, and the red
    // band then hides where crown and brim meet.
    img.ellipse(sx, sy - 140, 70, 12, hex(0xc89a4a));
    img.fill(
        sx - 40, sy - 190, sx + 40, sy - 138,
        [=](float x, float y) { return sdRoundRect(x, y, sx, sy - 160, 34, 24, 12); },
        [=](float x, float y) { return std::fmod(x + y, 8.f) < 2 ? hex(0xa87a3a) : hex(0xc89a4a); });
    img.roundRect(sx, sy - 144, 35, 5, 2, hex(0xc8342a));
    // Crows keep to the right half and above .3 S, clear of the scarecrow and the sun. Each is a
    // small body with two mirrored triangles whose tips are raised by .8 s.
    for (int i = 0; i < 6; ++i) {
        float x = rng.range(S * .5f, S * .95f), y = rng.range(S * .05f, S * .3f), s = rng.range(10, 16);
        img.ellipse(x, y, s * .6f, s * .3f, hex(0x1a1a22));
        img.polygon({{x - s * .2f, y}, {x - s * 1.4f, y - s * .8f}, {x - s * .8f, y + s * .1f}},
                    hex(0x1a1a22));
        img.polygon({{x + s * .2f, y}, {x + s * 1.4f, y - s * .8f}, {x + s * .8f, y + s * .1f}},
                    hex(0x1a1a22));
    }
}

// 23: fireflies over a stream on a summer night.
void paintFireflies(Image& img, Rng& rng) {
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x050a1e), hex(0x0e1a3a), hex(0x1a2e4a)}, S * .5f, .3f, false, seed);
    paintStars(img, rng, 220, S * .45f);
    img.circle(S * .78f, S * .14f, 30, hex(0xfff4c8));
    // A slightly smaller disc in a night sky colour, shifted up and to the right, cuts the moon
    // down to a crescent lit at the lower left. It follows the stars so that none show through the
    // dark part.
    img.circle(S * .78f + 12, S * .14f - 8, 28, hex(0x0a1430));
    paintRidge(img, S * .42f, S * .06f, 120, hex(0x142238), seed + 1);
    // Trees are set 26 to 50 pixels apart but given sizes of 110 to 190, so they merge into a dark
    // wall behind the meadow.
    for (float x = rng.range(-10, 10); x < S + 20; x += rng.range(26, 50))
        paintRoundTree(img, rng, x, ridgeAt(x, S * .55f, S * .03f, 90, seed + 2), rng.range(110, 190),
                       hex(0x122a2a));
    paintMeadow(img, rng, S * .6f, S * .02f, hex(0x0e2220), hex(0x1e3a2a), seed + 3, 0.f);
    // The stream winds down through the meadow, catching the moon.
    img.shade([&](float x, float y) {
        if (y < S * .6f) return Color{0, 0, 0, 0};
        float t = (y - S * .6f) / (S * .4f);
        // The centre line swings with depth while the half width grows from 10 pixels to .16 S
        // more. With S = 1000 and t = .5 the centre is near 636 and the half width 90.
        float c0 = S * .5f + std::sin(t * 4.f) * S * .15f, half = 10 + t * S * .16f;
        if (std::fabs(x - c0) > half) return Color{0, 0, 0, 0};
        Color c = mix(hex(0x1a3050), hex(0x2a4a6a), noise(x / 20.f, y / 4.f, seed + 4));
        // The noise is stretched three times further across than down, so the glints look like
        // flat ripples.
        if (noise(x / 6.f, y / 2.f, seed + 5) > .8f) c = lighten(c, .4f);
        return c;
    });
    for (float x = rng.range(0, 4); x < S; x += rng.range(3, 7)) {
        // Blades are rooted 5 pixels below the picture, which keeps their cut ends out of sight.
        // Fireflies come later and so glow in front of them.
        float b = S + 5, h = rng.range(30, 120);
        img.line(x, b, x + rng.range(-20, 20), b - h, rng.range(1.5f, 3.f), hex(0x0a1810));
    }
    for (Pt p : scatter(rng, S, 9, .5f)) {
        // A point in the top .3 S is moved down rather than dropped, which keeps the number of
        // lights and clears the upper sky: with S = 1000, y = 200 becomes 550.
        if (p.y < S * .3f) p.y += S * .35f;
        glowDot(img, p.x, p.y, rng.range(1.6f, 3.2f), hsv(rng.range(.16f, .22f), .7f, 1.f));
    }
    for (int i = 0; i < 60; ++i)
        glowDot(img, rng.range(0, S), rng.range(S * .3f, S), rng.range(.8f, 1.6f), hex(0xd8ff80));
}

// 24: a snowy village in low winter sun, a snowman in front.
void paintWinterSun(Image& img, Rng& rng) {
    const float S = float(img.w), ground = S * .58f;
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x4a8ad8), hex(0xa8d0f0), hex(0xfff0d0)}, ground, .35f, false, seed);
    paintSun(img, S * .78f, S * .25f, S * .06f, hex(0xfff0b0));
    paintRidge(img, S * .38f, S * .08f, 150, hex(0xc0c8e0), seed + 1, .8f);
    for (float x = rng.range(-10, 0); x < S; x += rng.range(10, 24))
        paintPine(img, x, ridgeAt(x, S * .5f, 8, 60, seed + 2), rng.range(30, 60), hex(0x2a4a4a));
    paintMeadow(img, rng, ground - 20, 8, hex(0xd8e0f4), hex(0xffffff), seed + 3, 0.f);
    // The header has no step because the advance depends on the width drawn inside. Each turn
    // moves x by that width plus a gap of at least 20, so houses do not overlap and the loop ends.
    for (float x = rng.range(-20, 0); x < S;) {
        float w = rng.range(70, 110), h = rng.range(45, 70), base = ground + rng.range(-6, 20);
        paintHouse(img, rng, x, base, w, h, hsv(rng.range(0, .12f), .45f, .85f), hex(0x6a3a3a), true);
        img.polygon(
            {{x - w * .12f, base - h + 2}, {x + w * 1.12f, base - h + 2}, {x + w * .5f, base - h - h * .72f}},
            hex(0xffffff, .0f));
        // Snow lies as a thick stroke along each roof slope. The strokes start a tenth of the
        // width outside the walls and meet above the middle, and they need the finished house
        // beneath them.
        img.line(x - w * .1f, base - h - 1, x + w * .5f, base - h - h * .7f, 7, hex(0xfafcff));
        img.line(x + w * 1.1f, base - h - 1, x + w * .5f, base - h - h * .7f, 7, hex(0xfafcff));
        x += w + rng.range(20, 60);
    }
    paintMeadow(img, rng, S * .74f, S * .02f, hex(0xd0daf0), hex(0xffffff), seed + 4, 0.f);
    // Pale blue, very flat ellipses suggest hollows in the near snow. They are drawn before the
    // snowman so they do not tint him.
    for (int i = 0; i < 30; ++i)
        img.ellipse(rng.range(0, S), rng.range(S * .76f, S), rng.range(20, 60), rng.range(3, 8),
                    hex(0x9ab0e0, .3f), 6.f);
    float sx = S * .3f, sy = S * .86f;
    softShadow(img, sx + 20, sy + 60, 80, 14, .3f);
    // Balls of radius 62, 44 and 32 stand 90 and 70 pixels apart, less than the sums of their
    // radii, so they overlap by 16 and 6 pixels and leave no gaps.
    img.circle(sx, sy, 62, hex(0xfcfcff));
    img.circle(sx, sy - 90, 44, hex(0xfcfcff));
    img.circle(sx, sy - 160, 32, hex(0xfcfcff));
    for (float k : {-20.f, 0.f, 20.f}) img.circle(sx, sy - 100 + k, 4, hex(0x2a2a2a));
    img.circle(sx - 11, sy - 168, 4, hex(0x2a2a2a));
    img.circle(sx + 11, sy - 168, 4, hex(0x2a2a2a));
    img.polygon({{sx, sy - 162}, {sx, sy - 152}, {sx + 34, sy - 155}}, hex(0xf07a2a));
    // The scarf sits where head and middle ball meet and hides the join; its loose end hangs from
    // the right.
    img.roundRect(sx, sy - 130, 40, 8, 4, hex(0xd8342a));
    img.line(sx + 20, sy - 126, sx + 30, sy - 90, 12, hex(0xd8342a));
    img.roundRect(sx, sy - 190, 30, 6, 2, hex(0x2a2a3a));
    img.roundRect(sx, sy - 212, 20, 20, 2, hex(0x2a2a3a));
    img.line(sx - 40, sy - 100, sx - 100, sy - 140, 4, hex(0x6a4a2a));
    img.line(sx + 40, sy - 100, sx + 100, sy - 130, 4, hex(0x6a4a2a));
    // Falling snow comes last and covers the full picture, so flakes pass in front of everything.
    for (int i = 0; i < 180; ++i)
        img.circle(rng.range(0, S), rng.range(0, S), rng.range(1, 3), hex(0xffffff, .8f));
}

// 25: a hidden valley of peach blossom, a stream and a fisherman's boat.
void paintPeachBlossoms(Image& img, Rng& rng) {
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0xa8c8e0), hex(0xe0ecf0), hex(0xfff4ec)}, S * .45f, .4f, false, seed);
    paintRidge(img, S * .2f, S * .12f, 90, hex(0x9ab0b0), seed + 1);
    paintRidge(img, S * .32f, S * .1f, 70, hex(0x6a8a80), seed + 2);
    paintMeadow(img, rng, S * .45f, S * .02f, hex(0x6a9a4a), hex(0xa8c870), seed + 3, 0.f);
    img.shade([&](float x, float y) {
        if (y < S * .45f) return Color{0, 0, 0, 0};
        float t = (y - S * .45f) / (S * .55f);
        // Gives the stream's centre and half width at this depth. The tree loop repeats the centre
        // formula, so a change to the bend has to be made in both places.
        float c0 = S * .55f + std::sin(t * 3.5f + .5f) * S * .2f, half = 8 + t * S * .2f;
        if (std::fabs(x - c0) > half) return Color{0, 0, 0, 0};
        Color c = mix(hex(0x6ab0c8), hex(0x3a7a9a), t);
        return noise(x / 8.f, y / 2.f, seed + 4) > .75f ? lighten(c, .35f) : c;
    });
    paintTiledHouse(img, rng, S * .12f, S * .5f, 80, 44, hex(0xf0e8d8), hex(0x4a3a3a));
    for (int i = 0; i < 16; ++i) {
        // Roots may lie up to .05 S below the picture, where t slightly exceeds 1, so the largest
        // crowns rise from outside the frame.
        float y = rng.range(S * .45f, S * 1.05f), t = (y - S * .45f) / (S * .55f);
        float c0 = S * .55f + std::sin(t * 3.5f + .5f) * S * .2f;
        // Either bank is equally likely. The distance from the centre line doubles from far to
        // near, in step with the widening view.
        float x = rng.chance(.5f) ? c0 - rng.range(40, 220) * (1 + t) : c0 + rng.range(40, 220) * (1 + t);
        paintBlossomTree(img, rng, x, y, 60 + 200 * t,
                         hsv(rng.range(.93f, .98f), rng.range(.35f, .55f), 1.f));
    }
    // At .78 S the stream's centre is near .65 S and its half width about .12 S, so x = .6 S puts
    // the boat on water. It follows the trees so that no crown hides it.
    float bx = S * .6f, by = S * .78f;
    img.polygon({{bx - 60, by}, {bx + 60, by - 6}, {bx + 40, by + 12}, {bx - 44, by + 14}}, hex(0x5a3a22));
    img.circle(bx + 10, by - 24, 9, hex(0xe8c8a0));
    img.polygon({{bx - 6, by - 30}, {bx + 26, by - 30}, {bx + 10, by - 44}}, hex(0xd8c070));
    img.line(bx + 10, by - 16, bx + 10, by - 2, 8, hex(0x4a6a8a));
    img.line(bx + 16, by - 16, bx + 90, by - 70, 2, hex(0x5a3a22));
    paintDrift(img, rng, 90, hsv(.95f, .45f, 1.f), 4.f);
}

// 26: a camel caravan crossing the dunes under a low sun.
void paintDesertCamels(Image& img, Rng& rng) {
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x6a4a8a), hex(0xd86a5a), hex(0xf8b060), hex(0xffe0a0)}, S * .5f, .3f, false, seed);
    paintSun(img, S * .65f, S * .33f, S * .1f, hex(0xfff0c0));
    // One colour for each of the five dunes, from far to near; the loop count must match.
    const Color sands[] = {hex(0xe0a060), hex(0xd08a4a), hex(0xe8b070), hex(0xc87a3a), hex(0xb86a30)};
    for (int i = 0; i < 5; ++i) {
        float base = S * (.45f + .12f * i), amp = S * (.05f + .01f * i);
        // Seeds are ten apart because each dune uses both s and s + 1, which must not meet those
        // of another dune.
        uint32_t s = seed + 10u * uint32_t(i + 1);
        // The crest line serves the fill, the slope and the camels, so they all agree on where the
        // sand begins. Subtracting .5 centres the noise around the sine wave, and the term i * 1.3
        // keeps the crests of different dunes from lining up.
        auto top = [=](float x) {
            return base + amp * std::sin(x / (110.f + 30 * i) + i * 1.3f) +
                   amp * .6f * (fbm(x / 90.f, float(i), 3, s) - .5f);
        };
        img.fillBelow(top, [=](float x, float y) {
            // Since y grows downwards, a positive slope means the sand falls away to the right,
            // towards the sun. At 1.5 or more the blend gives the light colour, at -1.5 or less
            // the dark one.
            float slope = top(x + 2) - top(x - 2);
            // Lit from the sun on the right: faces turned to it are light, the others in shade.
            Color c = mix(lighten(sands[i], .1f), darken(sands[i], .2f), smooth(-1.5f, 1.5f, -slope));
            // Ripples are counted from the crest, not from the top of the picture, so they run
            // along the shape of the dune.
            float ripple = std::sin((y - top(x)) / 4.f + x / 30.f + 3 * noise(x / 50.f, y / 30.f, s));
            return scale(c, .92f + .08f * ripple + .08f * noise(x / 2.f, y / 2.f, s + 1));
        });
        // The caravan is drawn right after the second dune, so the three nearer dunes are painted
        // over it where they rise high enough.
        if (i == 1) {
            float x0 = S * .14f;
            for (int k = 0; k < 4; ++k) {
                float x = x0 + k * 110.f, s2 = 34.f;
                camel(img, x, top(x) - s2 * 1.4f, s2, hex(0x3a2030));
                // Riders sit on the first and third camels.
                if (k % 2 == 0) {
                    img.line(x - 10, top(x) - s2 * 2.1f, x - 8, top(x) - s2 * 3.1f, 9, hex(0x3a2030));
                    img.circle(x - 8, top(x) - s2 * 3.3f, 9, hex(0x3a2030));
                }
                // The rope reaches back towards the camel on the left, so the first one has none.
                if (k)
                    img.line(x - 80, top(x) - s2 * 2.1f, x + s2 * 1.2f, top(x) - s2 * 2.1f, 1.2f,
                             hex(0x3a2030));
            }
        }
    }
    // Tracks climb from the lower left towards the dunes, shrinking from about 5.5 to 1.5 pixels
    // wide as they recede. Moving every other print by 6 pixels separates left and right steps.
    for (int k = 0; k < 30; ++k) {
        float t = k / 29.f;
        img.ellipse(S * (.1f + .5f * t) + (k % 2) * 6, S * (.98f - .3f * t), 4 * (1 - t) + 1.5f,
                    3 * (1 - t) + 1, hex(0x8a4a20, .5f));
    }
}

// 27: a hillside town of brightly painted houses under a rainbow.
void paintRainbowTown(Image& img, Rng& rng) {
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x4a9ae8), hex(0x9ad0f4), hex(0xe8f8ff)}, S * .5f, .45f, false, seed);
    // The rainbow comes before clouds, hills and houses, so they cover it where they overlap.
    paintRainbow(img, S * .5f, S * .7f, S * .55f, S * .12f, .55f);
    for (int i = 0; i < 3; ++i)
        paintCloud(img, rng, rng.range(0, S), rng.range(S * .1f, S * .3f), rng.range(90, 150), hex(0xffffff));
    paintRidge(img, S * .45f, S * .05f, 130, hex(0x6aa86a), seed + 1);
    for (int row = 0; row < 5; ++row) {
        // Rows step down by .11 S and grow from .7 to 1.3 in scale. The same factor sets house
        // size and gaps, and lower rows are painted later, so each stands in front of the one
        // above.
        float base = S * (.5f + .11f * row), s = .7f + .15f * row;
        for (float x = rng.range(-40, 0); x < S;) {
            float w = rng.range(50, 80) * s, h = rng.range(40, 70) * s;
            // Wall and roof hues are drawn separately, so any pair can occur. The fixed lower
            // brightness of the roofs keeps them distinct even when the hues match.
            Color wall = hsv(rng.range(0, 1), rng.range(.45f, .7f), 1.f),
                  roof = hsv(rng.range(0, 1), .6f, .7f);
            paintHouse(img, rng, x, base + rng.range(-8, 8), w, h, wall, roof, row % 2 == 1);
            x += w + rng.range(6, 22) * s;
        }
    }
    // The near meadow begins just below the last row, whose base is around .94 S, and the flowers
    // are then scattered within that strip.
    paintMeadow(img, rng, S * .95f, 4, hex(0x4a8a3a), hex(0x8ac060), seed + 2, 1.f);
    for (int i = 0; i < 40; ++i)
        flower(img, rng, rng.range(0, S), rng.range(S * .95f, S), rng.range(5, 9),
               hsv(rng.range(0, 1), .6f, 1.f));
}

}  // namespace art
