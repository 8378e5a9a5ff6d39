// Patterns: a flower bed, mosaics, kaleidoscopes, fruit on a tablecloth, stained glass, a quilt.
#include <array>

#include "PicturePainters.h"

namespace art {

namespace {

// (cx, cy) is the foot of the petal, not its middle: the ellipse is centred half a length out
// along the angle, so petals sharing one foot fan out from it. With len 40 and angle 0 the centre
// lies 20 to the right and the half-length is 22, so the petal reaches 2 past the foot and leaves
// no hole where petals meet. width is a half-width.
void petal(Image& img, float cx, float cy, float angle, float len, float width, Color inner, Color outer) {
    float px = cx + std::cos(angle) * len * .5f, py = cy + std::sin(angle) * len * .5f;
    img.fill(
        px - len, py - len, px + len, py + len,
        [=](float x, float y) {
            Pt q = toLocal(x, y, px, py, angle);
            return sdEllipse(q.x, q.y, 0, 0, len * .55f, width);
        },
        [=](float x, float y) {
            // Measured from the foot rather than the ellipse centre, so the colour runs one way,
            // from inner at the foot to outer at the tip. The tip lies at 1.05 len, hence the
            // clamp.
            float t = clamp01(std::hypot(x - cx, y - cy) / len);
            Pt q = toLocal(x, y, px, py, angle);
            Color c = mix(inner, outer, t);
            // A darker midrib about 1.4 units wide, starting a quarter of the length out so that
            // the ribs don't crowd together at the foot.
            if (std::fabs(q.y) < .7f && t > .25f) c = darken(c, .12f);
            return c;
        });
}

// Paints back to front: long outer petals, shorter and lighter inner petals, the disc, then its
// seeds. Petal count, rotation and disc hue are drawn from rng in that order; adding or moving a
// draw changes whatever the caller paints next with the same rng.
void flower(Image& img, Rng& rng, float cx, float cy, float r, Color c) {
    int n = rng.irange(5, 9);
    float rot = rng.range(0, kPi);
    Color inner = darken(c, .25f), outer = lighten(c, .35f);
    for (int layer = 0; layer < 2; ++layer)
        for (int k = 0; k < n; ++k) {
            // The second ring is turned by half a step so its petals fall between those of the
            // first. With n = 6 petals stand 60 degrees apart and the inner ring is offset by 30.
            float a = rot + 2 * kPi * (k + .5f * layer) / n;
            // 7 / n widens the petals when there are few and narrows them when there are many,
            // which keeps the ring about equally full: an outer half-width of .45 r for n = 5 and
            // .25 r for n = 9.
            petal(img, cx, cy, a, r * (1.f - .35f * layer), r * (.32f - .05f * layer) * (7.f / n),
                  layer ? lighten(inner, .2f) : inner, layer ? lighten(outer, .2f) : outer);
        }
    Color centre = hsv(rng.range(.1f, .15f), .85f, .95f);
    img.circle(cx, cy, r * .24f, darken(centre, .3f));
    img.circle(cx, cy, r * .2f, centre);
    for (int k = 0; k < 10; ++k) {
        // Successive seeds turn by 2.4 radians, close to the golden angle, and the square root
        // spaces them evenly by area, so they don't line up in spokes or bunch in the middle. The
        // farthest lies at about .127 r, inside the .2 r disc.
        float a = k * 2.4f, d = r * .13f * std::sqrt((k + .5f) / 10.f);
        img.circle(cx + std::cos(a) * d, cy + std::sin(a) * d, r * .03f + .6f, darken(centre, .45f));
    }
}

// Like petal, a leaf starts at (cx, cy) and extends len along the angle. Outline and shading both
// use the local frame at its middle, where q.x runs along the midrib and q.y across it.
void leaf(Image& img, float cx, float cy, float angle, float len, Color c) {
    float px = cx + std::cos(angle) * len * .5f, py = cy + std::sin(angle) * len * .5f;
    img.fill(
        px - len, py - len, px + len, py + len,
        [=](float x, float y) {
            Pt q = toLocal(x, y, px, py, angle);
            // The half-width is a parabola along the leaf: for len 50 it is 10 in the middle, 7.5
            // halfway to a tip and 0 at the tips. Beyond them it turns negative, so it is held at
            // 0 and the length term in the next line closes the ends.
            float w = len * .2f * (1.f - std::pow(q.x / (len * .5f), 2.f));
            return std::max(std::fabs(q.y) - std::max(w, 0.f), std::fabs(q.x) - len * .5f);
        },
        [=](float x, float y) {
            Pt q = toLocal(x, y, px, py, angle);
            Color k = mix(lighten(c, .2f), darken(c, .2f), clamp01(q.y / (len * .2f) * .5f + .5f));
            if (std::fabs(q.y) < .9f) k = lighten(k, .35f);
            // Adding the distance from the midrib to the distance along it bends the lines into
            // V-shaped side veins, mirrored across the midrib and repeated every .18 len, which is
            // 9 units for a leaf of 50.
            if (std::fabs(std::fmod(std::fabs(q.x) + std::fabs(q.y) * 1.3f, len * .18f)) < 1.f)
                k = lighten(k, .15f);
            return k;
        });
}

}  // namespace

void paintFlowers(Image& img, Rng& rng, int variant) {
    const std::array<float, 3> hues[] = {
        {.93f, .97f, .02f}, {.08f, .12f, .02f}, {.62f, .75f, .85f}, {.0f, .55f, .9f}};
    const float S = float(img.w);
    // One draw from rng seeds the noise fields of the ground. The grain uses seed + 1 so that its
    // pattern is unrelated to the broad patches, which are twenty times larger.
    uint32_t seed = uint32_t(rng.next());
    img.shade([&](float x, float y) {
        float n = fbm(x / 120.f, y / 120.f, 4, seed);
        Color c = mix(hex(0x1e4a22), hex(0x6aa84a), n);
        return scale(c, .85f + .3f * noise(x / 6.f, y / 6.f, seed + 1));
    });
    for (int i = 0; i < 60; ++i)
        img.circle(rng.range(0, S), rng.range(0, S), rng.range(10, 30),
                   Color{1, 1, .8f, rng.range(.05f, .15f)}, 6.f);
    for (int i = 0; i < 140; ++i)
        leaf(img, rng.range(0, S), rng.range(0, S), rng.range(0, 2 * kPi), rng.range(30, 70),
             hsv(rng.range(.24f, .38f), .65f, rng.range(.35f, .7f)));
    // Each row holds three hues for the large flowers, and the small blossoms reuse the first.
    // variant must not be negative, because % keeps the sign and would index before the array.
    const auto& h = hues[variant % 4];
    // One large flower per cell of an 8 by 8 grid. A jitter of .45 keeps each centre inside its
    // own cell, and the shuffled order makes overlaps look random instead of stacking row by row.
    for (Pt p : scatter(rng, S, 8, .45f)) {
        // A hue near 0 can fall slightly below it after the random shift, so hsv has to cope with
        // hues outside 0 to 1 here and in the other patterns.
        Color c = hsv(h[rng.irange(0, 2)] + rng.range(-.02f, .02f), rng.range(.45f, .85f), 1.f);
        float r = rng.range(24, 44);
        // Drawn just before its own flower, not in a separate pass, so the shadow also darkens the
        // flowers painted earlier and the heap gains depth.
        softShadow(img, p.x + 4, p.y + 6, r, r, .3f);
        flower(img, rng, p.x, p.y, r, c);
    }
    for (Pt p : scatter(rng, S, 12, .5f)) {
        // About 40% of the 144 cells get a small blossom, some 58 on average. Being painted last,
        // they lie on top of the large flowers.
        if (!rng.chance(.4f)) continue;
        float r = rng.range(3, 6);
        Color c = rng.chance(.5f) ? hex(0xffffff) : hsv(h[0], .3f, 1.f);
        for (int k = 0; k < 5; ++k)
            img.circle(p.x + std::cos(k * 1.2566f) * r, p.y + std::sin(k * 1.2566f) * r, r * .6f, c);
        img.circle(p.x, p.y, r * .45f, hex(0xffd040));
    }
}

void paintMosaic(Image& img, Rng& rng, int variant) {
    const std::vector<Color> pals[] = {
        {hex(0x0e3a7a), hex(0x2a6ac0), hex(0x8ab8e8), hex(0xf4f0e6)},
        {hex(0xa8432a), hex(0xe08a4a), hex(0x2a9a9a), hex(0xf6e6c8)},
        {hex(0x1a5a3a), hex(0x4a9a5a), hex(0xd8b040), hex(0xfaf0d0)},
        {hex(0x8a1a1a), hex(0xd03a2a), hex(0xf0b030), hex(0xfff0d0)},
    };
    const auto& pal = pals[variant % 4];
    const float S = float(img.w);
    // The grid size cycles through 10, 11 and 12 while the palette cycles through four, so a
    // pairing of the two returns only after twelve variants.
    const int n = 10 + variant % 3;
    const float cell = S / n;
    uint32_t seed = uint32_t(rng.next());
    // This dark coat is the grout. Each tile reaches only .46 of a cell from its centre, so a gap
    // of .08 cell stays visible between neighbours, 4 units for a cell of 50.
    img.shade([&](float x, float y) { return scale(pal[0], .5f + .15f * noise(x / 3.f, y / 3.f, seed)); });
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            float cx = (i + .5f) * cell, cy = (j + .5f) * cell;
            // Distance from the middle of the picture, just under 1 at the corner tiles: about .91
            // for n = 10. That makes the ring number below run from 0 to 5.
            float dist = std::hypot(cx - S * .5f, cy - S * .5f) / (S * .7f);
            float hueShift = (cx - cy) / S * .06f;
            // Takes palette entry k, wrapping past the end, warms it slightly towards the
            // picture's edge and multiplies it by v for brightness. Tile, motif and dot colours go
            // through it, so they share the same drift in tone.
            auto tone = [&](int k, float v) {
                Color c = pal[size_t(k) % pal.size()];
                Color shifted = hsv(0, 0, 0);
                (void)shifted;
                return scale(mix(c, hsv(.08f + hueShift, .5f, 1.f), .12f * dist), v);
            };
            int ring = int(dist * 6.f);
            Color base = tone(ring % 2 ? 3 : 2, rng.range(.9f, 1.05f));
            float half = cell * .46f;
            img.fill(
                cx - half, cy - half, cx + half, cy + half,
                [=](float x, float y) { return sdRoundRect(x, y, cx, cy, half, half, 3); },
                [=](float x, float y) {
                    // Runs from 0 at the tile's upper left corner to 1 at the lower right, giving
                    // each tile a slight diagonal sheen.
                    float t = ((x - cx) + (y - cy)) / (4 * half) + .5f;
                    return scale(base, .9f + .15f * t + .06f * noise(x / 2.f, y / 2.f, seed + 3));
                });
            // Inside one ring, side-by-side tiles never share a motif, since i + j changes by one
            // between them. The parity of the ring swaps the two darker colours and picks the
            // tile's ground, which makes the rings readable from a distance.
            int motif = (i + j + ring) % 3;
            Color a = tone(ring % 2 ? 0 : 1, 1.f), b = tone(ring % 2 ? 1 : 0, 1.f);
            if (motif == 0) {
                img.polygon(starPolygon(cx, cy, half * .92f, half * .42f, 8, kPi / 8), a);
                img.polygon(starPolygon(cx, cy, half * .5f, half * .25f, 8, 0), b);
            } else if (motif == 1) {
                img.polygon(regularPolygon(cx, cy, half * .9f, 4, 0), a);
                img.circle(cx, cy, half * .45f, tone(3, 1.f));
                img.circle(cx, cy, half * .25f, b);
            } else {
                for (int q = 0; q < 4; ++q) {
                    float qa = q * kPi * .5f + kPi * .25f;
                    img.circle(cx + std::cos(qa) * half * .5f, cy + std::sin(qa) * half * .5f, half * .33f,
                               a);
                }
                img.polygon(regularPolygon(cx, cy, half * .35f, 4, kPi / 4), b);
            }
            for (int q = 0; q < 4; ++q) {
                float qa = q * kPi * .5f + kPi * .25f;
                // At 45 degrees, 1.28 half puts the dots about .42 cell out on each axis, just
                // inside the tile corners at .46.
                img.circle(cx + std::cos(qa) * half * 1.28f, cy + std::sin(qa) * half * 1.28f, 2.5f,
                           tone(2, 1.1f));
            }
        }
    // A medallion at the centre and corner fans give the whole picture a layout to read by.
    float c0 = S * .5f;
    // Largest circle first, so the smaller ones stay visible on top. Each is mostly transparent
    // and they add up, so the colour grows denser in steps from 2.75 cells out to .55 cell.
    for (int k = 5; k >= 1; --k) {
        Color c = pal[size_t(k) % pal.size()];
        img.circle(c0, c0, cell * .55f * k, alpha(c, .28f));
    }
    img.polygon(starPolygon(c0, c0, cell * 1.6f, cell * .9f, 12, 0), alpha(pal[3], .85f));
    // Twelve points stand 30 degrees apart, and the turn of 15 degrees places the points of this
    // smaller star between those of the larger one beneath.
    img.polygon(starPolygon(c0, c0, cell * 1.0f, cell * .55f, 12, kPi / 12), pal[1]);
    img.circle(c0, c0, cell * .35f, pal[2]);
}

void paintKaleidoscope(Image& img, Rng& rng, int variant) {
    const float S = float(img.w);
    const int folds = 6 + 2 * (variant % 3);
    const float wedge = 2 * kPi / folds;
    struct Blob {
        float r, a, size;
        Color c;
        int kind;
    };
    std::vector<Blob> blobs;
    float hue0 = rng.range(0, 1);
    for (int i = 0; i < 26; ++i) {
        Blob b;
        b.r = rng.range(.02f, .75f) * S;
        // Shapes are placed in half a wedge only, because the folding in the shader maps all
        // angles into that half. A shape centred elsewhere would show only where it reaches in.
        b.a = rng.range(0, wedge * .5f);
        // Shapes grow with their distance from the centre, by a factor of .62 to 1.35, since the
        // half wedge is narrow near the middle and wide at the rim.
        b.size = rng.range(8, 38) * (.6f + b.r / S);
        b.c = hsv(hue0 + rng.range(-.12f, .25f), rng.range(.5f, .95f), rng.range(.75f, 1.f));
        b.kind = rng.irange(0, 2);
        blobs.push_back(b);
    }
    uint32_t seed = uint32_t(rng.next());
    float cx = S * .5f, cy = S * .5f;
    Color deep = hsv(hue0 + .5f, .7f, .28f);
    img.shade([&](float x, float y) {
        float dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
        // atan2 returns -pi to pi. Adding pi keeps the value from going negative, which fmod needs
        // in order to wrap it into one wedge.
        float a = std::atan2(dy, dx) + kPi;
        a = std::fmod(a, wedge);
        // Mirrors the second half of the wedge onto the first, so neighbouring copies meet without
        // a seam. With 6 folds a wedge is 60 degrees, so 100 degrees wraps to 40 and then folds to
        // 20.
        if (a > wedge * .5f) a = wedge - a;
        float u = r * std::cos(a), v = r * std::sin(a);
        // Concentric bands repeat about every 88 units. Their wobble is sampled at the folded
        // point (u, v), not at x and y, so it obeys the mirror symmetry too.
        float bands = .5f + .5f * std::sin(r / 14.f + 3.f * fbm(u / 60.f, v / 60.f, 2, seed));
        Color c = mix(deep, hsv(hue0 + r / S * .4f, .6f, .5f), bands);
        for (const Blob& b : blobs) {
            float bu = b.r * std::cos(b.a), bv = b.r * std::sin(b.a);
            float d;
            // Signed distances, negative inside: a disc, a ring 5 units thick, or a square. The
            // square is aligned with u and v, so it turns with its wedge instead of staying level
            // on the canvas.
            if (b.kind == 0)
                d = std::hypot(u - bu, v - bv) - b.size;
            else if (b.kind == 1)
                d = std::fabs(std::hypot(u - bu, v - bv) - b.size) - 2.5f;
            else
                d = std::max(std::fabs(u - bu), std::fabs(v - bv)) - b.size * .7f;
            // Turns the distance into coverage with a soft edge one unit wide. Later shapes in the
            // list paint over earlier ones, so the order of blobs matters.
            float cov = clamp01(.5f - d);
            if (cov > 0) {
                float inner = clamp01(-d / b.size);
                c = mix(c, mix(b.c, lighten(b.c, .5f), inner), cov * .9f);
            }
        }
        // A slow colour drift across the whole picture keeps mirrored pieces apart.
        c = mix(c, hsv(hue0 + .33f, .7f, 1.f), .18f * (x / S));
        c = mix(c, hsv(hue0 - .2f, .7f, .9f), .18f * (y / S));
        return scale(c, .93f + .12f * noise(x / 3.f, y / 3.f, seed + 5));
    });
    // Eight thin circles at .09 S to .72 S. Those beyond .5 S appear only towards the corners, so
    // the box handed to fill has to be the whole canvas.
    for (int k = 1; k < 9; ++k) {
        float r = k * S * .09f;
        img.fill(
            0, 0, S, S, [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - .9f; },
            [=](float, float) {
                return Color{1, 1, 1, .25f};
            });
    }
}

void paintFruit(Image& img, Rng& rng, int variant) {
    const Color cloths[] = {hex(0xd8342a), hex(0x2a6ad0), hex(0x2a9a5a), hex(0xe8902a)};
    const Color cloth = cloths[variant % 4];
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    const float check = 40.f;
    img.shade([&](float x, float y) {
        bool a = std::fmod(x, check * 2) < check, b = std::fmod(y, check * 2) < check;
        Color white = hex(0xfff8ee);
        // Gingham: full colour where both stripes cross, a paler mix where only one runs, white
        // elsewhere. At (50, 10) with checks of 40, only the horizontal stripe is on, which gives
        // the mix.
        Color c = a && b ? cloth : (a || b ? mix(cloth, white, .55f) : white);
        float weave = .5f + .5f * std::sin(x * 1.6f) * std::sin(y * 1.6f);
        return scale(c, .9f + .1f * weave + .06f * noise(x / 5.f, y / 5.f, seed));
    });
    for (Pt p : scatter(rng, S, 6, .3f)) {
        int kind = rng.irange(0, 5);
        float r = rng.range(30, 44);
        // The shadow falls to the lower right, matching the highlights at the upper left of the
        // round fruit below. Keep the two opposite if either is changed.
        softShadow(img, p.x + 8, p.y + 10, r * 1.05f, r * .9f, .35f);
        if (kind == 0 || kind == 5) {  // orange or apple
            bool apple = kind == 5;
            Color c = apple ? hsv(rng.range(.98f, 1.02f), .8f, .85f) : hex(0xf5901e);
            uint32_t s = uint32_t(rng.next());
            img.fill(
                p.x - r, p.y - r, p.x + r, p.y + r,
                [=](float x, float y) { return sdCircle(x, y, p.x, p.y, r); },
                [=](float x, float y) {
                    // Shading starts at a point .35 r up and left of the centre. The far side of
                    // the rim is about 1.5 r from there, so the darkest tone is reached just at
                    // the lower right edge.
                    float d = std::hypot(x - p.x + r * .35f, y - p.y + r * .35f) / (r * 1.5f);
                    Color k = mix(lighten(c, .45f), darken(c, .3f), clamp01(d));
                    return scale(k, .92f + .12f * noise(x / 2.f, y / 2.f, s));
                });
            img.line(p.x, p.y - r * .85f, p.x + 3, p.y - r * 1.15f, 3, hex(0x5a3a1a));
            img.fill(
                p.x - r, p.y - r * 2, p.x + r, p.y,
                [=](float x, float y) {
                    Pt q = toLocal(x, y, p.x + r * .35f, p.y - r * 1.05f, -.5f);
                    return sdEllipse(q.x, q.y, 0, 0, r * .38f, r * .15f);
                },
                [](float, float) { return hex(0x4aa03a); });
        } else if (kind == 1) {  // cherries
            for (int s = -1; s <= 1; s += 2) {
                float x = p.x + s * r * .45f, y = p.y + r * .25f, cr = r * .42f;
                img.line(x, y - cr, p.x + 4, p.y - r, 2.2f, hex(0x4a6a1a));
                img.fill(
                    x - cr, y - cr, x + cr, y + cr,
                    [=](float px, float py) { return sdCircle(px, py, x, y, cr); },
                    [=](float px, float py) {
                        float d = std::hypot(px - x + cr * .4f, py - y + cr * .4f) / (cr * 1.6f);
                        return mix(hex(0xff6a6a), hex(0x8a0a1a), clamp01(d));
                    });
                img.ellipse(x - cr * .35f, y - cr * .4f, cr * .18f, cr * .1f, Color{1, 1, 1, .8f});
            }
        } else if (kind == 2) {  // watermelon slice
            float a = rng.range(-.4f, .4f);
            // The larger of the two distances keeps only the overlap of a disc and a half-plane,
            // leaving half a disc with its cut side down, tilted by a. Skin and flesh share this
            // shape, the flesh being pulled in by .16 r.
            auto slice = [=](float x, float y) {
                Pt q = toLocal(x, y, p.x, p.y + r * .3f, a);
                return std::max(sdCircle(q.x, q.y, 0, 0, r * 1.1f), q.y);
            };
            img.fillColor(p.x - r * 1.3f, p.y - r * 1.3f, p.x + r * 1.3f, p.y + r * 1.3f, slice,
                          hex(0x2a8a3a));
            img.fill(
                p.x - r * 1.3f, p.y - r * 1.3f, p.x + r * 1.3f, p.y + r * 1.3f,
                [=](float x, float y) { return slice(x, y) + r * .16f; },
                [=](float x, float y) {
                    Pt q = toLocal(x, y, p.x, p.y + r * .3f, a);
                    float d = std::hypot(q.x, q.y) / r;
                    // The flesh reaches .94 r, so the part beyond .86 r becomes a thin pale rind
                    // between the red and the green skin.
                    return d > .86f ? hex(0xf0f8d0) : mix(hex(0xff4a5a), hex(0xff7a7a), d);
                });
            for (int k = 0; k < 7; ++k) {
                float sa = -kPi * (k + .5f) / 7.f, sd = r * .55f;
                Pt o{std::cos(sa) * sd, std::sin(sa) * sd};
                // The pips are laid out on an arc in the slice's own frame, then rotated by a and
                // moved to the slice's origin by hand. Use the same angle and the same .3 r offset
                // as in the slice, or they drift off the flesh.
                float ca = std::cos(a), sn = std::sin(a);
                img.ellipse(p.x + o.x * ca - o.y * sn, p.y + r * .3f + o.x * sn + o.y * ca, 2.2f, 3.5f,
                            hex(0x1a1010));
            }
        } else if (kind == 3) {  // strawberry
            std::vector<Pt> poly;
            for (int k = 0; k < 40; ++k) {
                float t = 2 * kPi * k / 40;
                float rr = r * (.85f - .25f * std::sin(t));
                // The outline is squeezed above and stretched below: it reaches .48 r up but 1.43
                // r down, giving broad shoulders and a tapered end. Changing factor at sin t = 0
                // causes no jump, because the height there is 0.
                poly.push_back(
                    {p.x + std::cos(t) * rr * .9f, p.y - std::sin(t) * rr * (std::sin(t) < 0 ? 1.3f : .8f)});
            }
            img.polygonPaint(poly, [=](float x, float y) {
                float d = std::hypot(x - p.x + r * .3f, y - p.y + r * .3f) / (r * 1.6f);
                return mix(hex(0xff5a4a), hex(0xb01020), clamp01(d));
            });
            for (int k = 0; k < 16; ++k) {
                float sx = p.x + rng.range(-r * .55f, r * .55f), sy = p.y + rng.range(-r * .3f, r * .8f);
                // Positions come from a rectangle, so those outside the outline or within 3 units
                // of it are dropped; a strawberry has at most 16 pips. Both coordinates are drawn
                // before the test, so the number of draws stays fixed.
                if (sdPolygon(sx, sy, poly) < -3) img.ellipse(sx, sy, 1.6f, 2.6f, hex(0xffe070));
            }
            img.polygon(starPolygon(p.x, p.y - r * .62f, r * .5f, r * .18f, 5, -kPi / 2), hex(0x3a9a2a));
        } else {  // bunch of grapes
            Color g = rng.chance(.5f) ? hex(0x7a3a9a) : hex(0x9ac83a);
            for (int row = 0; row < 5; ++row)
                for (int k = 0; k <= 4 - row; ++k) {
                    float gx = p.x + (k - (4 - row) * .5f) * r * .36f, gy = p.y - r * .6f + row * r * .32f,
                          gr = r * .2f;
                    img.fill(
                        gx - gr, gy - gr, gx + gr, gy + gr,
                        [=](float x, float y) { return sdCircle(x, y, gx, gy, gr); },
                        [=](float x, float y) {
                            float d = std::hypot(x - gx + gr * .4f, y - gy + gr * .4f) / (gr * 1.7f);
                            return mix(lighten(g, .5f), darken(g, .35f), clamp01(d));
                        });
                }
            img.line(p.x, p.y - r * .75f, p.x + 4, p.y - r * 1.05f, 3, hex(0x5a3a1a));
        }
    }
}

void paintStainedGlass(Image& img, Rng& rng, int variant) {
    const float S = float(img.w);
    const int n = 13;
    const float step = S / n;
    // One seed point per grid cell, stored row by row; each pane of glass is the area nearest to
    // one seed. Keeping seeds at least .15 of a cell from the cell borders prevents slivers and
    // bounds the search below.
    std::vector<Pt> seeds(size_t(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            seeds[size_t(j) * n + i] = {(i + rng.range(.15f, .85f)) * step,
                                        (j + rng.range(.15f, .85f)) * step};
    std::vector<float> tint(seeds.size());
    for (float& t : tint) t = rng.range(-.05f, .05f);
    const float hueSets[][3] = {{.0f, .08f, .6f}, {.55f, .62f, .12f}, {.3f, .12f, .85f}, {.75f, .9f, .14f}};
    const float* hs = hueSets[variant % 4];
    uint32_t seed = uint32_t(rng.next());
    img.shade([&](float x, float y) {
        int ci = int(x / step), cj = int(y / step);
        float d1 = 1e9f, d2 = 1e9f;
        int best = 0, second = 0;
        // Two cells each way are enough. A seed three cells off is at least 2.15 steps away, while
        // the nearest two are closer than that even in a corner of the canvas.
        for (int j = std::max(0, cj - 2); j <= std::min(n - 1, cj + 2); ++j)
            for (int i = std::max(0, ci - 2); i <= std::min(n - 1, ci + 2); ++i) {
                const Pt& s = seeds[size_t(j) * n + i];
                float d = (x - s.x) * (x - s.x) + (y - s.y) * (y - s.y);
                // A new nearest seed pushes the previous one down to second place. Both are
                // needed: the first picks the pane, the second locates its border.
                if (d < d1)
                    d2 = d1, second = best, d1 = d, best = j * n + i;
                else if (d < d2)
                    d2 = d, second = j * n + i;
            }
        const Pt& a = seeds[size_t(best)];
        const Pt& b = seeds[size_t(second)];
        // The exact distance to the line midway between the two seeds, from squared distances. For
        // seeds at 0 and 10 and a point at 4 it is (36 - 16) / 20 = 1, and the midline is indeed
        // at 5.
        float edge = (d2 - d1) / (2.f * std::hypot(a.x - b.x, a.y - b.y));
        // The motif: a sun of rays around the centre and a border, read through the glass pieces.
        float r = std::hypot(a.x - S * .5f, a.y - S * .5f) / S;
        float ang = std::atan2(a.y - S * .5f, a.x - S * .5f);
        float hue;
        float sat = .75f, val = .92f;
        if (r < .14f)
            hue = hs[2], val = 1.f;
        else if (r < .42f)
            hue = (int((ang + kPi) / (2 * kPi) * 12) % 2) ? hs[2] + .04f : hs[0];
        else
            hue = hs[1] + (a.x + a.y) / S * .05f, val = .8f;
        // Comes after the sun motif because it overrides it: panes whose seed is within 1.2 steps
        // of the canvas edge form the frame.
        if (a.x < step * 1.2f || a.y < step * 1.2f || a.x > S - step * 1.2f || a.y > S - step * 1.2f)
            hue = hs[0] + .5f, val = .75f;
        Color c = hsv(hue + tint[size_t(best)], sat, val);
        float lightness = 1.f - .35f * std::sqrt(d1) / step;
        c = scale(c, .7f + .45f * lightness);
        c = scale(c, .9f + .2f * fbm(x / 14.f, y / 14.f, 2, seed));
        // Solid lead up to 1.5 units from the border, fading out at 2.5. The neighbouring pane
        // does the same, so the line is about 3 units wide with soft sides.
        float lead = clamp01(2.5f - edge);
        return mix(c, hex(0x1a1616), lead);
    });
    for (int i = 0; i < 90; ++i)
        img.circle(rng.range(0, S), rng.range(0, S), rng.range(2, 5), Color{1, 1, 1, rng.range(.15f, .35f)},
                   2.f);
}

void paintQuilt(Image& img, Rng& rng, int variant) {
    const float S = float(img.w);
    const int n = 6 + variant % 3;
    const float cell = S / n;
    const float baseHue = rng.range(0, 1);
    uint32_t seed = uint32_t(rng.next());
    img.shade(
        [&](float x, float y) { return scale(hex(0xf6ead6), .9f + .1f * noise(x / 2.f, y / 2.f, seed)); });
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            float x0 = i * cell, y0 = j * cell, cx = x0 + cell * .5f, cy = y0 + cell * .5f;
            // The first colour wanders around the base hue and drifts by .03 per diagonal step,
            // while the second is pale and sits on the opposite side of the colour wheel, so the
            // two stay distinct within a patch.
            Color a = hsv(baseHue + rng.range(-.15f, .15f) + (i + j) * .03f, rng.range(.5f, .8f),
                          rng.range(.75f, .95f));
            Color b = hsv(baseHue + .5f + rng.range(-.1f, .1f), rng.range(.2f, .5f), 1.f);
            int kind = rng.irange(0, 5);
            float rot = rng.range(0, kPi);
            img.fill(
                x0, y0, x0 + cell, y0 + cell,
                [=](float x, float y) {
                    // Each patch stops 2 units short of its cell, leaving a cream seam 4 units
                    // wide between neighbours.
                    return sdRoundRect(x, y, cx, cy, cell * .5f - 2, cell * .5f - 2, 4);
                },
                [=](float x, float y) {
                    float u = x - x0, v = y - y0;
                    bool on = false;
                    switch (kind) {
                        case 0: {
                            // Polka dots: every other row is shifted by half a spacing, and px and
                            // py are offsets from the nearest dot's centre. The .09 below is .3
                            // squared, so a dot's radius is .3 of the spacing.
                            float s = cell / 5.f, px = std::fmod(u + (int(v / s) % 2) * s * .5f, s) - s * .5f,
                                  py = std::fmod(v, s) - s * .5f;
                            on = px * px + py * py < s * s * .09f;
                            break;
                        }
                        case 1:
                            // With rot up to pi the cosine can be negative, and fmod would then
                            // return negative values and spoil the stripes. Adding 500 keeps the
                            // argument positive as long as a cell is smaller than that.
                            on = std::fmod(u * std::cos(rot) + v * std::sin(rot) + 500.f, cell / 6.f) <
                                 cell / 12.f;
                            break;
                        case 2:
                            // The inner term is a triangle wave across the patch, which bends
                            // level stripes into zigzags.
                            on = std::fmod(v + std::fabs(std::fmod(u, cell / 4.f) - cell / 8.f) + 500.f,
                                           cell / 4.f) < cell / 10.f;
                            break;
                        case 3:
                            on = (int(u / (cell / 6.f)) + int(v / (cell / 6.f))) % 2 == 0;
                            break;
                        case 4:
                            on = u + v < cell;
                            break;
                        default: {
                            // Distance from the centre measured along the larger axis gives nested
                            // squares; five bands fit in a patch, with the first colour in the
                            // middle.
                            float m = std::max(std::fabs(u - cell * .5f), std::fabs(v - cell * .5f));
                            on = int(m / (cell / 10.f)) % 2 == 0;
                        }
                    }
                    Color c = on ? a : b;
                    float weave = .5f + .5f * std::sin(x * 2.1f) * std::sin(y * 2.1f);
                    return scale(c, .9f + .1f * weave);
                });
            // A diagonally split patch gets a star without drawing from rng, because the || stops
            // early; other kinds use one draw for it.
            if (kind == 4 || rng.chance(.35f)) {
                float r = cell * .18f;
                img.polygon(starPolygon(cx, cy, r * 1.6f, r * .7f, 5 + (i + j) % 3, rot),
                            hsv(baseHue + .1f, .3f, 1.f));
                img.circle(cx, cy, r * .5f, a);
            }
            // Stitches of 5 units with gaps of 4, set 5 in from each side. The loop limit keeps
            // the last stitch inside the patch.
            for (float t = 6; t < cell - 6; t += 9) {
                img.line(x0 + t, y0 + 5, x0 + t + 5, y0 + 5, 1.2f, Color{1, 1, 1, .8f});
                img.line(x0 + t, y0 + cell - 5, x0 + t + 5, y0 + cell - 5, 1.2f, Color{1, 1, 1, .8f});
                img.line(x0 + 5, y0 + t, x0 + 5, y0 + t + 5, 1.2f, Color{1, 1, 1, .8f});
                img.line(x0 + cell - 5, y0 + t, x0 + cell - 5, y0 + t + 5, 1.2f, Color{1, 1, 1, .8f});
            }
        }
}

}  // namespace art
