// Themed pictures, first half: gardens, woods, coast, mountains, fields, water towns.
#include <array>

#include "PictureThemes.h"

namespace art {

// Draws one butterfly centred on (x, y), where angle is the direction of its body and s its size.
// Four wing ellipses go in first, a front and a hind one on either side, and the body line comes
// last so that it covers the wing roots.
void butterfly(Image& img, float x, float y, float s, float angle, Color c) {
    for (float side : {-1.f, 1.f})
        for (int k = 0; k < 2; ++k) {
            // With angle 0 the front wings (k = 0) point .9 rad, about 52 degrees, to either side
            // of the heading, and the smaller hind wings 2.3 rad, about 132 degrees, so they trail
            // behind.
            float a = angle + side * (k ? 2.3f : .9f);
            float rx = s * (k ? .55f : .8f), ry = s * (k ? .4f : .55f);
            float wx = x + std::cos(a) * rx * .8f, wy = y + std::sin(a) * rx * .8f;
            // The wing is rotated, so the box has to reach rx, the longer radius, on both axes.
            // Using ry for the height would clip a wing that stands upright.
            img.fill(
                wx - rx, wy - rx, wx + rx, wy + rx,
                [=](float px, float py) {
                    Pt q = toLocal(px, py, wx, wy, a);
                    return sdEllipse(q.x, q.y, 0, 0, rx, ry);
                },
                [=](float px, float py) {
                    // Distance is taken from the wing centre without rotation and divided by the
                    // long radius. Across the short axis it peaks near .69 for front wings and .73
                    // for hind ones, below the .8 limit, so the dark rim appears just at the two
                    // ends of the ellipse.
                    float d = std::hypot(px - wx, py - wy) / rx;
                    Color k2 = mix(lighten(c, .4f), c, d);
                    return d > .8f ? darken(c, .45f) : k2;
                });
        }
    img.line(x - std::cos(angle) * s * .5f, y - std::sin(angle) * s * .5f, x + std::cos(angle) * s * .5f,
             y + std::sin(angle) * s * .5f, s * .14f + .8f, hex(0x2a1a1a));
}

// 1: a spring garden behind a white fence, beds full of flowers and butterflies over them.
void paintSpringGarden(Image& img, Rng& rng) {
    // The width serves as the unit for both axes here and in the other painters, so vertical
    // positions such as S * .56f assume a square picture.
    const float S = float(img.w);
    // One draw from rng seeds the noise of the whole scene, and layers add small offsets to it so
    // that their patterns differ. The draw comes first in each painter; adding or removing a draw
    // anywhere shifts the random values that follow it.
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x5aa8e8), hex(0x9ad2f4), hex(0xe6f6ff)}, S * .4f, .55f, false, seed);
    for (int i = 0; i < 4; ++i)
        paintCloud(img, rng, rng.range(0, S), rng.range(S * .05f, S * .2f), rng.range(90, 160),
                   hex(0xffffff));
    paintRidge(img, S * .36f, S * .03f, 120, hex(0x7aa86a), seed + 1);
    // The row starts around the left edge and runs 30 pixels past the right one, so crowns are cut
    // by both borders instead of stopping short of them.
    for (float x = rng.range(-10, 10); x < S + 30; x += rng.range(34, 60))
        paintRoundTree(img, rng, x, S * .42f, rng.range(60, 95),
                       hsv(rng.range(.22f, .33f), .55f, rng.range(.45f, .65f)));
    paintMeadow(img, rng, S * .44f, S * .01f, hex(0x4a8a3a), hex(0x8ac85a), seed + 2, 1.f);
    // The fence: posts with pointed tops and two rails.
    float fb = S * .56f;
    // Posts are 16 wide at a pitch of 26, which leaves gaps of 10 through which the garden behind
    // stays visible.
    for (float x = 4; x < S; x += 26) {
        img.polygon({{x, fb}, {x + 16, fb}, {x + 16, fb - 54}, {x + 8, fb - 64}, {x, fb - 54}},
                    hex(0xfaf6ee));
        img.line(x + 15, fb, x + 15, fb - 54, 1.5f, hex(0xc8c0b0));
    }
    // roundRect takes a centre and half extents, so S * .5f for both x and half width makes a rail
    // across the full picture.
    img.roundRect(S * .5f, fb - 42, S * .5f, 4, 2, hex(0xeae4d8));
    img.roundRect(S * .5f, fb - 16, S * .5f, 4, 2, hex(0xeae4d8));
    // A gravel path winds through the beds.
    img.shade([&](float x, float y) {
        // A colour with zero alpha leaves the pixel as it was, which is how this shader limits
        // itself to the ground below the fence.
        if (y < fb) return Color{0, 0, 0, 0};
        float t = (y - fb) / (S - fb);
        // t runs from 0 at the fence to 1 at the bottom edge. For S = 1000 the path starts at x =
        // 601 with a half width of 40 and ends at x = 409 with a half width of 160, so it swings
        // left and widens towards the viewer.
        float cx = S * .5f + std::sin(t * 3.f + 1.f) * S * .12f, half = S * (.04f + .12f * t);
        float d = std::fabs(x - cx) - half;
        float n = noise(x / 3.f, y / 3.f, seed + 3);
        return d < 0 ? scale(hex(0xd8c4a0), .8f + .35f * n) : Color{0, 0, 0, 0};
    });
    const float hues[] = {.95f, .0f, .08f, .13f, .78f, .58f};
    for (Pt p : scatter(rng, S, 11, .45f)) {
        // Points that fall above the beds are folded into them rather than dropped, which keeps
        // the beds dense. For S = 1000, fb is 560 and the beds are 432 deep, so a point at y = 500
        // moves to 568 + 68 = 636.
        if (p.y < fb + 8) p.y = fb + 8 + std::fmod(p.y, S - fb - 8);
        float t = (p.y - fb) / (S - fb);
        // This repeats the centre and width formula of the gravel shader. The two must stay equal,
        // or flowers will grow on the path; the extra 8 pixels below keep blossoms off its edge.
        float cx = S * .5f + std::sin(t * 3.f + 1.f) * S * .12f, half = S * (.04f + .12f * t);
        if (std::fabs(p.x - cx) < half + 8) continue;
        // Leaves go under the blossom, so they are drawn first and start 6 pixels lower. Their
        // size factor grows from .6 at the fence to 1.6 at the front.
        for (int k = 0; k < 3; ++k)
            leaf(img, p.x, p.y + 6, rng.range(0, 2 * kPi), rng.range(16, 30) * (.6f + t),
                 hsv(rng.range(.25f, .35f), .6f, .5f));
        // The upper bound 5 is the last index of hues, so the two have to change together.
        flower(img, rng, p.x, p.y, rng.range(9, 16) * (.7f + .8f * t),
               hsv(hues[rng.irange(0, 5)], rng.range(.5f, .85f), 1.f));
    }
    // Butterflies come last because they have to lie over fence, beds and path alike.
    for (int i = 0; i < 7; ++i)
        butterfly(img, rng.range(30, S - 30), rng.range(S * .3f, S * .9f), rng.range(10, 18),
                  rng.range(-.5f, .5f), hsv(rng.range(0, 1), .7f, 1.f));
}

// 2: a log cabin in a clearing of a pine forest, smoke rising from its chimney.
void paintForestCabin(Image& img, Rng& rng) {
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x6aa0d8), hex(0xb8d8ee), hex(0xf8ecd0)}, S * .5f, .5f, false, seed);
    paintRidge(img, S * .3f, S * .08f, 160, hex(0x8aa0b8), seed + 1, .35f);
    paintRidge(img, S * .4f, S * .04f, 90, hex(0x4a7a6a), seed + 2);
    // Three rows of pines from far to near. Each row stands lower, is spaced wider (factors 1,
    // 1.5, 2) and grows taller (1, 1.4, 1.8), while its colour loses the hazy tint, with mix
    // weights .5, .25 and 0.
    for (int layer = 0; layer < 3; ++layer) {
        float base = S * (.45f + .05f * layer);
        Color c = mix(hex(0x2a5a3a), hex(0x5a8a7a), .5f - .25f * layer);
        for (float x = rng.range(-10, 0); x < S + 10; x += rng.range(10, 20) * (1 + layer * .5f)) {
            // The nearest row leaves the middle half of the picture open so that no large pine
            // stands where the cabin goes. The loop step still runs on continue.
            if (layer == 2 && x > S * .25f && x < S * .75f) continue;
            paintPine(img, x, base + rng.range(-6, 6), rng.range(50, 90) * (1 + .4f * layer),
                      scale(c, rng.range(.85f, 1.15f)));
        }
    }
    paintMeadow(img, rng, S * .6f, S * .015f, hex(0x4a7a2a), hex(0x9ac05a), seed + 3, 1.f);
    // The cabin: stacked logs, a shingle roof, a stone chimney with smoke.
    float cx = S * .5f, base = S * .74f, w = S * .36f, h = S * .15f, x0 = cx - w * .5f, top = base - h;
    for (float y = top; y < base; y += 9.f) {
        // A log is 8.6 high at a pitch of 9. The noise is sampled by y alone, so a log has one
        // tint along its length and neighbours differ.
        img.roundRect(cx, y + 4.5f, w * .5f, 4.3f, 4.f, mix(hex(0x8a5a32), hex(0xa8723e), noise(y, 1, seed)));
        img.line(x0 + 3, y + 8, x0 + w - 3, y + 8, 1.f, hex(0x5a3a1e));
    }
    // The chimney is painted before the roof so that the roof covers it where it passes through
    // the slope. Its top lies at top - h * .9f, which is where the smoke below starts.
    img.roundRect(cx + w * .32f, top - h * .4f, w * .05f, h * .5f, 2, hex(0x8a8480));
    for (int i = 0; i < 8; ++i) {
        // The puffs rise .28 S per unit of t, drift to the right and swing from side to side. From
        // first to last the radius grows from 10 to about 26 and the opacity falls from .55 to .2.
        float t = i / 8.f;
        img.circle(cx + w * .32f + std::sin(t * 5.f) * 14 + t * 30, top - h * .9f - t * S * .28f, 10 + 18 * t,
                   Color{.95f, .95f, .97f, .55f - .05f * i}, 6.f);
    }
    img.polygon({{x0 - 18, top + 2}, {x0 + w + 18, top + 2}, {cx, top - h * .75f}}, hex(0x6a3a2a));
    for (float ly = top - h * .6f; ly < top; ly += 7) {
        // The width of a shingle row follows from similar triangles: zero at the ridge, w * .5f +
        // 18 at the eaves. The first row lies a fifth of the way down, so it is a fifth as wide as
        // the eaves. The 18 must match the overhang of the roof polygon above.
        float half = (ly - (top - h * .75f)) / (h * .75f) * (w * .5f + 18);
        img.line(cx - half, ly, cx + half, ly, 1.2f, hex(0x4a2418));
    }
    // Centre and half height are both h * .3f measured from the base, so the door stands exactly
    // on the ground line.
    img.roundRect(cx, base - h * .3f, w * .08f, h * .3f, 2, hex(0x4a2a18));
    for (float wx : {cx - w * .3f, cx + w * .3f}) {
        img.roundRect(wx, top + h * .45f, w * .08f, h * .17f, 2, hex(0xffd27a));
        // The bars run from .28 h to .62 h, which is the pane's centre .45 h plus and minus its
        // half height .17 h.
        img.line(wx, top + h * .28f, wx, top + h * .62f, 1.5f, hex(0x5a3a1e));
        img.line(wx - w * .08f, top + h * .45f, wx + w * .08f, top + h * .45f, 1.5f, hex(0x5a3a1e));
    }
    // Stepping stones, logs and mushrooms in front.
    for (int i = 0; i < 7; ++i) {
        // Dividing by 6 lets the seven stones cover 0 to 1 inclusive: the first lies 12 below the
        // cabin, the last 8 above the bottom edge, and they grow on the way.
        float t = i / 6.f;
        img.ellipse(cx + std::sin(t * 2.5f) * 40, base + 12 + t * (S - base - 20), 16 + 14 * t, 6 + 5 * t,
                    scale(hex(0xb0a898), rng.range(.85f, 1.1f)));
    }
    for (int i = 0; i < 14; ++i) {
        float x = rng.range(10, S - 10), y = rng.range(base, S - 10);
        // The stones swing at most 40 pixels from the centre, so a strip of 60 on either side
        // stays free of mushrooms. Skipped ones are not replaced, so fewer than 14 may appear.
        if (std::fabs(x - cx) < 60) continue;
        img.roundRect(x, y - 5, 2.5f, 6, 1, hex(0xf8f0e0));
        img.ellipse(x, y - 11, 8, 5, rng.chance(.5f) ? hex(0xd83a2a) : hex(0xc88a3a));
        img.circle(x - 3, y - 12, 1.5f, hex(0xffffff));
    }
}

// 3: the sun setting over the sea, a palm tree and shells on the beach.
void paintSeasideSunset(Image& img, Rng& rng) {
    const float S = float(img.w), horizon = S * .52f;
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x2a2a6a), hex(0x8a3a7a), hex(0xe85a5a), hex(0xff9a4a), hex(0xffd88a)}, horizon, .6f,
             false, seed);
    // The sun's centre is .05 S above the horizon and its radius is .08 S, so its lower part would
    // hang below the waterline. The water painted afterwards takes that part over.
    paintSun(img, S * .58f, horizon - S * .05f, S * .08f, hex(0xfff0b0));
    paintBirds(img, rng, 7, S * .08f, S * .3f, hex(0x3a1a3a, .8f));
    paintRidge(img, horizon - 2, S * .02f, 60, hex(0x5a2a4a), seed + 1);
    // The mirror image is made from what is already on the canvas, so sky, sun, birds and ridge
    // have to come before it. Beach and palm follow later and leave no reflection.
    reflect(img, horizon, hex(0x4a2a5a), .2f, seed + 2);
    for (int i = 0; i < 60; ++i) {
        // Glints lengthen with their distance from the horizon: the factor is close to 0 at the
        // horizon and about .87 at S * .78f. The two ends are then shifted separately, which
        // breaks up the column of light under the sun.
        float y = rng.range(horizon + 4, S * .78f), w = rng.range(6, 30) * (y - horizon) / (S * .3f);
        img.line(S * .58f - w + rng.range(-40, 40), y, S * .58f + w + rng.range(-40, 40), y, 1.6f,
                 hex(0xffe0a0, .5f));
    }
    // Beach and foam.
    auto shore = [&](float x) {
        // Sand, foam and shells all read this one curve, so they stay aligned when it is changed.
        return S * .78f + S * .03f * std::sin(x / 80.f) + 6 * fbm(x / 30.f, 2, 3, seed + 3);
    };
    img.fillBelow(shore, [&](float x, float y) {
        Color c = mix(hex(0xe8b07a), hex(0xc8845a), fbm(x / 50.f, y / 20.f, 3, seed + 4));
        return scale(c, .85f + .3f * noise(x / 2.f, y / 2.f, seed + 5));
    });
    // Dots of radius 2.5 at a spacing of 3 overlap and merge into one line of foam.
    for (float x = 0; x < S; x += 3) img.circle(x, shore(x) - 1, 2.5f, hex(0xfff0e0, .7f));
    for (int i = 0; i < 16; ++i) {
        // y is drawn after x because its lower limit depends on the shoreline at that x; the 12
        // keeps shells clear of the foam.
        float x = rng.range(10, S - 10), y = rng.range(shore(x) + 12, S - 8), r = rng.range(5, 10);
        Color c = hsv(rng.range(.0f, .1f), rng.range(.2f, .5f), 1.f);
        img.fill(
            x - r, y - r, x + r, y + r,
            [=](float px, float py) {
                // The added term rises by 3 per pixel below y + r * .2f and so flattens the lower
                // side of the circle. With r = 8 the plain circle would reach 10.4 below y; with
                // the term the outline closes at about 3.8.
                return sdCircle(px, py, x, y + r * .3f, r) + std::max(0.f, py - y - r * .2f) * 3.f;
            },
            [=](float px, float) {
                // Taking the distance from the middle makes the dark ribs symmetrical, one every
                // .4 r.
                return std::fmod(std::fabs(px - x), r * .4f) < 1.f ? darken(c, .3f) : c;
            });
    }
    // A palm leaning in from the left.
    float bx = S * .12f, by = S * .95f;
    Pt prev{bx, by};
    for (int k = 1; k <= 14; ++k) {
        float t = k / 14.f;
        // Height grows linearly and the sideways shift with the square of t, so the trunk leaves
        // the ground upright and bends more and more to the right.
        Pt p{bx + S * .16f * t * t, by - S * .55f * t};
        img.line(prev.x, prev.y, p.x, p.y, 18.f - 8 * t, k % 2 ? hex(0x3a2218) : hex(0x4a2c1e));
        // After the loop prev holds the top of the trunk, which the fronds and the closing circle
        // use as the crown.
        prev = p;
    }
    const Color frond = hex(0x241a26);
    for (int f = 0; f < 9; ++f) {
        // The nine fronds fan out around straight up, .62 rad apart, so the outermost ones start
        // 2.48 rad from vertical and already point downwards.
        float a = -kPi * .5f + (f - 4.f) * .62f;
        Pt q = prev;
        for (int k = 0; k < 12; ++k) {
            float t = k / 12.f;
            // Fronds arch up from the crown and droop towards their tips.
            float ang = a + t * 1.1f * (std::cos(a) >= 0 ? 1.f : -1.f);
            Pt n{q.x + std::cos(ang) * 13, q.y + std::sin(ang) * 13};
            img.line(q.x, q.y, n.x, n.y, 3.5f * (1 - t) + 1, frond);
            for (float s : {-1.f, 1.f}) {
                float la = ang + s * 1.2f + .5f;
                // Leaflets shrink along the frond from 34 to about 15 pixels, which tapers it
                // together with the thinning rib.
                leaf(img, n.x, n.y, la, 34 * (1 - t * .6f), frond);
            }
            q = n;
        }
    }
    // The disc hides the joint where the frond ribs meet the trunk.
    img.circle(prev.x, prev.y, 10, frond);
}

// 4: first light on snowy peaks, frosted pines and a snowfield.
void paintSnowMountains(Image& img, Rng& rng) {
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x3a5a9a), hex(0x9a8ac0), hex(0xf0a8a0), hex(0xffe0b0)}, S * .5f, .35f, false, seed);
    paintSun(img, S * .8f, S * .14f, S * .045f, hex(0xfff4d0));
    paintRidge(img, S * .3f, S * .16f, 180, hex(0x8a7aa8), seed + 1, .55f);
    paintRidge(img, S * .42f, S * .1f, 120, hex(0x6a6a98), seed + 2, .4f);
    paintMeadow(img, rng, S * .56f, S * .03f, hex(0xb8c4e8), hex(0xeef2ff), seed + 3, 0.f);
    // As the rows come nearer they stand lower, the trees get up to 1.9 times as tall and the
    // bluish haze in their colour fades from weight .45 to .05.
    for (int layer = 0; layer < 3; ++layer)
        for (float x = rng.range(0, 10); x < S; x += rng.range(14, 34) * (1 + .3f * layer)) {
            // The feet follow a gentle ridge line instead of a straight one, with its own seed for
            // each row so that the rows don't undulate in step.
            float base = ridgeAt(x, S * (.6f + .07f * layer), S * .02f, 100, seed + 9 + layer);
            float h = rng.range(40, 80) * (1 + .45f * layer);
            paintPine(img, x, base, h, mix(hex(0x1e3a3a), hex(0x5a7a8a), .45f - .2f * layer));
            // A cap of snow on the top of every tier.
            for (int t = 0; t < 3; ++t) {
                // A tier is treated as a triangle of half width w and height .42 h with its apex
                // at ap. The cap is that triangle shrunk to k = .45 from the apex, so its sides
                // keep the same slope. For h = 100 and t = 0 the cap is 14.4 to either side and
                // 18.9 high.
                float y0 = base - h * (.15f + .28f * t), w = h * (.32f - .07f * t), ap = y0 - h * .42f;
                float k = .45f;
                std::vector<Pt> cap = {{x, ap}, {x + w * k, ap + h * .42f * k}};
                // The lower edge is walked from right to left, and odd points are lifted to .75 of
                // the depth, which gives the snow a jagged rim. The direction matters: the outline
                // goes apex, right corner, rim, left corner, and would cross itself in another
                // order.
                for (int j = 1; j < 6; ++j) {
                    float u = 1.f - j / 6.f;
                    cap.push_back({x - w * k + 2 * w * k * u, ap + h * .42f * k * (j % 2 ? .75f : 1.f)});
                }
                cap.push_back({x - w * k, ap + h * .42f * k});
                img.polygon(cap, hex(0xf6f8ff));
            }
        }
    paintMeadow(img, rng, S * .8f, S * .03f, hex(0xc8d4f0), hex(0xffffff), seed + 4, 0.f);
    // Blue shadows and sparkles across the snow, a trail of footprints.
    for (int i = 0; i < 30; ++i)
        img.ellipse(rng.range(0, S), rng.range(S * .8f, S), rng.range(20, 60), rng.range(3, 8),
                    hex(0x8aa0d0, .25f), 6.f);
    for (int i = 0; i < 120; ++i)
        img.circle(rng.range(0, S), rng.range(S * .78f, S), rng.range(.6f, 1.6f), hex(0xffffff));
    for (int k = 0; k < 12; ++k) {
        float t = k / 11.f;
        // Alternating shifts of 8 pixels make left and right steps. The trail climbs from .98 S to
        // .8 S while the prints shrink from radii 5 by 7 to 3 by 4, which makes it recede.
        float x = S * .3f + std::sin(t * 3.f) * 50 + (k % 2 ? 8 : -8), y = S * .98f - t * S * .18f;
        img.ellipse(x, y, 4 - 2 * t + 1, 6 - 3 * t + 1, hex(0x7a8ac0, .55f));
    }
}

// 5: golden rice terraces in autumn, a farmhouse and red-leaved trees.
void paintRiceFields(Image& img, Rng& rng) {
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x4a90d8), hex(0xa0d0f0), hex(0xfff0d0)}, S * .35f, .6f, false, seed);
    paintRidge(img, S * .26f, S * .06f, 140, hex(0x7a9a8a), seed + 1);
    paintRidge(img, S * .33f, S * .03f, 90, hex(0x6a8a4a), seed + 2);
    const Color golds[] = {hex(0xe8b83a), hex(0xd89a2a), hex(0xf0cc5a), hex(0xc8882a), hex(0xe0a840)};
    float y = S * .36f;
    // A band fills everything below its top edge and the next one paints over the rest, so only a
    // strip of each stays visible. Bands must therefore run from top to bottom. The strips deepen
    // towards the front: the tops start 0, 14, 32.5 and 55.5 pixels below the first.
    for (int band = 0; y < S; ++band) {
        float hgt = 14.f + band * 4.5f;
        float base = y, amp = 6.f + band;
        // The offset of 10 keeps the band seeds apart from those of the two ridges.
        uint32_t s = seed + 10u + band;
        Color c = golds[band % 5];
        auto top = [=](float x) {
            // Wave height, wavelength and phase all depend on the band, so neighbouring terrace
            // edges don't run parallel.
            return base + amp * std::sin(x / (70.f + band * 9.f) + band * 1.7f) +
                   6 * fbm(x / 40.f, float(band), 2, s);
        };
        img.fillBelow(top, [=](float x, float py) {
            // Depth is measured from the wavy edge, not from a fixed y, so the planting rows and
            // the green rim follow the terrace.
            float d = py - top(x);
            Color k = scale(c, .88f + .22f * noise(x / 3.f, py / 2.f, s));
            // Adding .6 of the depth to x slants the rows. They are 7 pixels apart in the first
            // band and .8 more in each band after it.
            if (std::fmod(x + d * .6f, 7.f + band * .8f) < 1.4f) k = darken(k, .12f);
            // Tested last so that the green rim replaces the row pattern instead of being darkened
            // by it.
            if (d < 2.5f) k = hex(0x6a8a3a);
            return k;
        });
        y += hgt;
    }
    // House, trees and stacks come after all the bands, because any later band would paint over
    // them.
    paintHouse(img, rng, S * .62f, S * .5f, 70, 40, hex(0xf0e6d0), hex(0x9a3a2a));
    for (int i = 0; i < 9; ++i) {
        float x = rng.range(0, S), base = rng.range(S * .42f, S * .58f);
        paintRoundTree(img, rng, x, base, rng.range(50, 80),
                       hsv(rng.range(.0f, .09f), .75f, rng.range(.75f, .95f)));
    }
    for (int i = 0; i < 5; ++i) {
        float x = rng.range(40, S - 40), base = rng.range(S * .7f, S * .95f);
        img.line(x, base, x, base - 34, 2, hex(0x6a4a2a));
        img.polygon({{x - 12, base - 34}, {x + 12, base - 34}, {x, base - 50}}, hex(0xd8b060));
    }
    paintBirds(img, rng, 6, S * .05f, S * .2f, hex(0x3a3a4a));
}

// 6: a water town — white walls and black tiles along a canal, an arched bridge, a boat.
void paintWaterTown(Image& img, Rng& rng) {
    const float S = float(img.w), bank = S * .55f;
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x9ab8d0), hex(0xd0e0e8), hex(0xf4f0e8)}, bank, .6f, false, seed);
    paintRidge(img, S * .3f, S * .05f, 110, hex(0xa8b8c0), seed + 1);
    // The header has no step; the body advances x by the house width plus a gap of -10 to 6. The
    // smallest step is 60, so the loop ends, and a negative gap makes houses overlap slightly.
    for (float x = rng.range(-40, -10); x < S;) {
        float w = rng.range(70, 120), h = rng.range(60, 100);
        paintTiledHouse(img, rng, x, bank, w, h, hex(0xf2eee6), hex(0x2a2a32));
        x += w + rng.range(-10, 6);
    }
    img.roundRect(S * .5f, bank + 3, S * .5f, 5, 0, hex(0x8a8478));
    // Only the skyline and the quay are mirrored here. The bridge comes later because its
    // reflection is painted by hand as a separate shape.
    reflect(img, bank + 8, hex(0x4a7a7a), .3f, seed + 2);
    // A humped stone bridge over the canal; its reflection closes the arch into a ring.
    float bx = S * .5f, br = S * .13f, by = bank + 8, ow = br + 90, oh = br + 42;
    // Taking the maximum of two distances keeps just what lies inside both, here the part of the
    // ellipse above the line by. For S = 1000 the hump is 220 to either side and 172 high.
    auto hump = [=](float x, float y) { return std::max(sdEllipse(x, y, bx, by, ow, oh), y - by); };
    img.fill(
        bx - ow, by - oh, bx + ow, by + 2,
        [=](float x, float y) { return std::max(hump(x, y), -sdCircle(x, y, bx, by, br)); },
        [=](float x, float y) {
            float row = std::floor(y / 11.f);
            // Courses are 11 high and blocks 22 long. Shifting x by row * 11 moves every second
            // course by half a block, as in a real bond.
            bool joint = std::fmod(y, 11.f) < 1.3f || std::fmod(x + row * 11.f, 22.f) < 1.3f;
            Color c = scale(hex(0xa8a090), .8f + .3f * noise(x / 6.f, y / 4.f, seed + 3));
            return joint ? darken(c, .28f) : c;
        });
    ring(img, bx, by, br + 6, 10, hex(0x8a8272));
    img.fill(
        bx - ow, by, bx + ow, by + oh,
        [=](float x, float y) {
            // The ellipse is symmetrical about by, so the same shape with the cut reversed, by -
            // y, gives the mirrored lower half, with the lower half of the arch opening left free.
            return std::max(std::max(sdEllipse(x, y, bx, by, ow, oh), by - y), -sdCircle(x, y, bx, by, br));
        },
        [=](float x, float y) {
            return scale(hex(0x6a7a78), .85f + .2f * noise(x / 20.f, y / 3.f, seed + 4));
        });
    // Balustrade along the hump.
    auto deckY = [=](float x) {
        float u = (x - bx) / ow;
        // Solves the hump's ellipse for its upper edge: by - oh in the middle, and by - .8 oh at u
        // = .6. The clamp keeps the root defined if x lies outside the span.
        return by - oh * std::sqrt(std::max(0.f, 1.f - u * u));
    };
    for (float x = bx - ow + 14; x < bx + ow - 10; x += 12)
        img.line(x, deckY(x) + 2, x, deckY(x) - 12, 2.5f, hex(0x8a8272));
    // The handrail is made of 4-pixel chords that approximate the curve. The loop stops earlier
    // than the posts' loop because it also reads the deck height at x + 4.
    for (float x = bx - ow + 14; x < bx + ow - 16; x += 4)
        img.line(x, deckY(x) - 12, x + 4, deckY(x + 4) - 12, 3, hex(0x8a8272));
    // Red lanterns under the eaves and lily pads on the water.
    for (float x = rng.range(20, 50); x < S; x += rng.range(60, 110)) {
        // No lanterns across the width of the bridge, where they would hang in front of the
        // stonework instead of the houses.
        if (std::fabs(x - bx) < ow) continue;
        float y = bank - rng.range(52, 70);
        img.line(x, y - 14, x, y - 6, 1.2f, hex(0x3a2a2a));
        img.ellipse(x, y, 7, 9, hex(0xd8302a));
        img.roundRect(x, y + 10, 3, 2, 1, hex(0xf0c040));
    }
    for (int i = 0; i < 14; ++i) {
        float x = rng.range(0, S), y = rng.range(S * .75f, S), r = rng.range(10, 22);
        // Keeps pads out of a box of 180 by 80 around the boat. The centre S * .3f, S * .84f
        // repeats px and py further down, so all of them have to move together.
        if (std::fabs(x - S * .3f) < 90 && std::fabs(y - S * .84f) < 40) continue;
        img.fill(
            x - r, y - r, x + r, y + r,
            [=](float px, float py) { return sdEllipse(px, py, x, y, r, r * .4f); },
            [=](float px, float) {
                // The shade runs from the left rim to the right one; dividing by 2 * r turns the
                // position across the pad into 0 to 1.
                return mix(hex(0x5a9a4a), hex(0x3a7a3a), clamp01((px - x + r) / (2 * r)));
            });
        ring(img, x, y, r * 1.5f, 1.2f, Color{1, 1, 1, .2f});
    }
    // The boat with its boatman.
    float px = S * .3f, py = S * .84f;
    img.polygon({{px - 80, py - 8}, {px + 80, py - 14}, {px + 60, py + 10}, {px - 60, py + 12}},
                hex(0x4a2a1a));
    img.line(px - 80, py - 8, px + 80, py - 14, 3, hex(0x7a4a2a));
    img.fill(
        px - 30, py - 40, px + 30, py - 8,
        [=](float x, float y) { return std::max(sdEllipse(x, y, px, py - 8, 32, 30), y - py + 8); },
        [=](float x, float y) { return std::fmod(x, 6.f) < 1.f ? hex(0x5a3a1a) : hex(0x8a6a3a); });
    img.line(px + 50, py - 12, px + 50, py - 48, 4, hex(0x2a4a6a));
    img.circle(px + 50, py - 54, 7, hex(0xe8c8a0));
    img.polygon({{px + 36, py - 56}, {px + 64, py - 56}, {px + 50, py - 68}}, hex(0xd8c070));
    img.line(px + 50, py - 40, px + 110, py + 20, 2, hex(0x5a3a1a));
    // Willow fronds hanging from the top corner.
    for (int i = 0; i < 26; ++i) {
        float x0 = rng.range(S * .6f, S + 20), len = rng.range(S * .15f, S * .42f);
        // Each frond is a chain of about 20 leaves that drifts 30 pixels to the left on its way
        // down. The index i shifts the phase of the sway, so neighbouring fronds don't swing
        // together.
        for (float t = 0; t < 1; t += .05f) {
            float x = x0 - t * 30 + std::sin(t * 4 + i) * 6, y = t * len;
            // kPi * .5f points straight down because y grows downwards; the random part fans the
            // leaves by up to .6 rad to either side.
            leaf(img, x, y, kPi * .5f + rng.range(-.6f, .6f), 12,
                 hsv(.25f + rng.range(-.03f, .03f), .6f, .7f));
        }
    }
}

// 7: a path under blossoming cherry trees, petals drifting down.
void paintCherryPath(Image& img, Rng& rng) {
    const float S = float(img.w), hz = S * .45f;
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x8ac0e8), hex(0xd0e8f8), hex(0xfff0f4)}, hz, .5f, false, seed);
    paintRidge(img, hz - 20, S * .04f, 100, hex(0xb8a8c8), seed + 1);
    paintMeadow(img, rng, hz, 2, hex(0x5a9a4a), hex(0xa8d06a), seed + 2, 0.f);
    const float vx = S * .5f;
    img.shade([&](float x, float y) {
        if (y < hz) return Color{0, 0, 0, 0};
        float t = (y - hz) / (S - hz);
        // The path is 6 pixels to either side at the horizon and widens linearly to that plus .32
        // S at the bottom.
        float half = 6 + t * S * .32f;
        if (std::fabs(x - vx) > half) return Color{0, 0, 0, 0};
        float n = noise(x / 4.f, y / 3.f, seed + 3);
        // The divisor grows with t, so the joints between slabs spread out towards the viewer. For
        // S = 1000 the ratio reaches 11 after the first tenth of the depth and only about 17 at
        // the bottom edge, so most joints crowd near the horizon.
        float stone = std::fmod((y - hz) / (2 + t * 30.f), 1.f) < .1f ? .82f : 1.f;
        return scale(hex(0xe0cdb4), stone * (.85f + .25f * n));
    });
    // Counting down starts with the farthest pair, so that nearer trees overlap those behind them.
    for (int k = 6; k >= 0; --k) {
        float t = k / 6.f, depth = 1.f - t;
        // Squaring depth bunches the distant trees and spaces out the near ones. At k = 3 depth is
        // .5, so the trunks stand .275 of the way down; for S = 1000 they are 157.5 from the axis
        // and 197.5 high.
        float y = hz + (S - hz) * (.05f + .9f * depth * depth);
        float off = 20 + depth * depth * S * .55f;
        for (float side : {-1.f, 1.f}) {
            float h = 60 + depth * depth * S * .55f;
            paintBlossomTree(img, rng, vx + side * off, y, h, hsv(.95f, rng.range(.25f, .4f), 1.f));
        }
    }
    for (int i = 0; i < 70; ++i) {
        // t is the petal's position between horizon and bottom edge, so fallen petals grow from 2
        // by 1 to 7 by 3.5.
        float x = rng.range(0, S), y = rng.range(hz, S), t = (y - hz) / (S - hz);
        img.ellipse(x, y, 2 + 5 * t, 1 + 2.5f * t, hsv(.95f, .3f, 1.f, .85f));
    }
    paintDrift(img, rng, 140, hsv(.95f, .35f, 1.f), 4.f);
}

// 8: a tent and a campfire under the Milky Way.
void paintStarCamp(Image& img, Rng& rng) {
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    img.shade([&](float x, float y) {
        Color c = ramp({hex(0x060a22), hex(0x141a48), hex(0x2a2a5a), hex(0x4a3a6a)}, y / (S * .7f));
        // The Milky Way: a bright, cloudy band across the sky.
        float d = std::fabs((x - S * .1f) * .55f - (y - S * .05f)) / (S * .22f);
        // Fractal noise varies the brightness of the band, giving it bright clouds and darker
        // gaps. Below, half of this value is the share of the pale violet.
        float band = std::exp(-d * d) * (.45f + .7f * fbm(x / 50.f, y / 50.f, 5, seed));
        c = mix(c, hex(0xc8b8f0), band * .5f);
        return scale(c, .92f + .16f * noise(x / 3.f, y / 3.f, seed + 1));
    });
    paintStars(img, rng, 420, S * .7f);
    paintRidge(img, S * .55f, S * .1f, 150, hex(0x1a1e3a), seed + 2);
    for (float x = rng.range(0, 10); x < S; x += rng.range(8, 22))
        paintPine(img, x, ridgeAt(x, S * .66f, S * .03f, 90, seed + 3) + 10, rng.range(50, 110),
                  hex(0x0e1424));
    paintMeadow(img, rng, S * .72f, S * .02f, hex(0x1a2a22), hex(0x3a5a3a), seed + 4, 1.6f);
    for (int i = 0; i < 40; ++i) {
        float x = rng.range(0, S), y = rng.range(S * .76f, S);
        img.circle(x, y, rng.range(1.5f, 3.f), hsv(rng.chance(.5f) ? .15f : .6f, .35f, .8f));
    }
    img.roundRect(S * .12f, S * .93f, 60, 12, 10, hex(0x5a3a22));
    // The lighter ellipse sits on the left end of the log, 60 from its centre, and reads as the
    // cut face.
    img.ellipse(S * .12f - 60, S * .93f, 8, 12, hex(0xc89a6a));
    // The tent, lit from inside.
    float tx = S * .34f, tb = S * .84f;
    // The whole front comes first, then the shaded left side with the same apex, then the bright
    // opening. Each triangle overlaps the one before, so the order has to stay.
    img.polygon({{tx - 110, tb}, {tx + 110, tb}, {tx, tb - 140}}, hex(0xd8843a));
    img.polygon({{tx - 110, tb}, {tx - 20, tb}, {tx, tb - 140}}, hex(0xb8662a));
    img.polygon({{tx - 30, tb}, {tx + 30, tb}, {tx, tb - 80}}, hex(0xffd88a));
    img.line(tx, tb - 140, tx, tb - 160, 3, hex(0x4a3a2a));
    // Campfire: logs, flames, sparks and a warm glow on the ground.
    float fx = S * .7f, fy = S * .86f;
    // The wide soft glow goes under logs and flames; painted later it would tint them.
    img.circle(fx, fy, 150, Color{1, .55f, .2f, .25f}, 120.f);
    img.line(fx - 40, fy + 10, fx + 40, fy - 4, 10, hex(0x5a3a22));
    img.line(fx - 40, fy - 4, fx + 40, fy + 10, 10, hex(0x4a2a1a));
    // Three flames from large to small, 80, 60 and 40 high, so the paler and hotter colours end up
    // inside the red one.
    for (int k = 0; k < 3; ++k) {
        float w = 30 - 8 * k, h = 80 - 20 * k;
        Color c = k == 0 ? hex(0xf04a1a) : (k == 1 ? hex(0xffa020) : hex(0xfff0a0));
        img.fill(
            fx - w, fy - h, fx + w, fy,
            [=](float x, float y) {
                float t = clamp01((fy - y) / h);
                // t is 0 at the foot and 1 at the tip. The half width is w at the foot, about .63
                // w at mid-height and 0 at the tip, which gives a full belly and a point.
                float half = w * std::sin(std::sqrt(1 - t) * kPi * .5f) * (1 - t * .6f);
                // The sway is multiplied by t, so the flame stays rooted at fx and bends more the
                // higher it gets.
                return std::fabs(x - fx - std::sin(t * 6.f) * 6.f * t) - half;
            },
            [=](float, float) { return c; });
    }
    for (int i = 0; i < 24; ++i)
        glowDot(img, fx + rng.range(-60, 60), fy - rng.range(90, 250), rng.range(1, 2.2f), hex(0xffb040));
    for (int i = 0; i < 8; ++i)
        img.ellipse(rng.range(fx - 70, fx + 70), fy + rng.range(14, 24), rng.range(8, 14), 6, hex(0x6a6a70));
}

// 9: lotus flowers and leaves on a pond under the full moon.
void paintLotusMoon(Image& img, Rng& rng) {
    const float S = float(img.w), hz = S * .4f;
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x0a1430), hex(0x1e3260), hex(0x3a4a7a)}, hz, .4f, false, seed);
    paintStars(img, rng, 120, hz * .8f);
    paintMoon(img, S * .7f, S * .17f, S * .08f);
    for (float x = rng.range(-10, 0); x < S + 20; x += rng.range(30, 60))
        paintRoundTree(img, rng, x, hz + 4, rng.range(40, 70), hex(0x1a2a3a));
    // Sky, moon and trees are complete at this point and get mirrored. Leaves and flowers follow
    // on the surface and must not be.
    reflect(img, hz, hex(0x0e1a36), .3f, seed + 1);
    for (int i = 0; i < 40; ++i) {
        // The glints are centred on S * .7f, the x of the moon, and have to move with it.
        float y = rng.range(hz + 10, S * .7f), w = rng.range(5, 26);
        img.line(S * .7f - w, y, S * .7f + w, y, 1.5f, hex(0xfff0c0, .45f));
    }
    // Leaves seen at a slant, flowers standing above them; larger towards the front.
    struct Item {
        float x, y;
    };
    std::vector<Item> items;
    // Squeezes points spread over the whole square into the pond. For S = 1000, hz is 400, so y =
    // 0 maps to 420 and y = 1000 to 1010, letting the front leaves run off the lower edge.
    for (Pt p : scatter(rng, S, 6, .4f)) items.push_back({p.x, hz + 20 + (p.y / S) * (S - hz - 10)});
    // Sorted by y so that leaves nearer to the viewer are painted later and overlap those behind.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.y < b.y; });
    for (const Item& it : items) {
        float t = (it.y - hz) / (S - hz), r = 20 + 70 * t;
        Color g = hsv(rng.range(.3f, .38f), .6f, .3f + .25f * t);
        img.fill(
            it.x - r, it.y - r, it.x + r, it.y + r,
            [=](float x, float y) { return sdEllipse(x, y, it.x, it.y, r, r * .38f); },
            [=](float x, float y) {
                // Dividing by .38 undoes the slant, so angle and distance are those of a round
                // leaf seen from above and the veins narrow in perspective.
                float a = std::atan2((y - it.y) / .38f, x - it.x);
                Color c = mix(lighten(g, .2f), g, clamp01(std::hypot(x - it.x, (y - it.y) / .38f) / r));
                // sin(7a) crosses zero 14 times per turn, so the leaf gets 14 light veins from its
                // centre.
                return std::fabs(std::sin(a * 7.f)) < .1f ? lighten(c, .2f) : c;
            });
        if (rng.chance(.45f)) {
            float fx = it.x + rng.range(-r * .3f, r * .3f), fy = it.y - r * .5f, fr = r * .32f;
            // The stem is drawn before the petals, which then cover its upper end.
            img.line(fx, it.y, fx, fy, 2 + t * 2, hex(0x2a4a2a));
            Color pink = hsv(rng.range(.92f, .97f), .5f, 1.f);
            for (int k = 0; k < 7; ++k) {
                // Seven petals open around straight up, from -1.14 to 1.14 rad, and the middle
                // one, k = 3, is made longest.
                float a = -kPi * .5f + (k - 3) * .38f;
                petal(img, fx, fy, a, fr * (k == 3 ? 1.3f : 1.1f), fr * .3f, lighten(pink, .5f), pink);
            }
            img.circle(fx, fy - fr * .2f, fr * .18f, hex(0xf0d040));
        }
    }
    for (int i = 0; i < 16; ++i)
        glowDot(img, rng.range(0, S), rng.range(hz, S), rng.range(1, 2), hex(0xe0ff90));
}

// 10: an old town's stone bridge over a river, willows and houses on the banks.
void paintStoneBridge(Image& img, Rng& rng) {
    const float S = float(img.w), hz = S * .5f;
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0xf0a870), hex(0xf8d0a0), hex(0xfff0d8)}, hz, .55f, false, seed);
    paintSun(img, S * .25f, S * .15f, S * .05f, hex(0xfff0c0));
    paintRidge(img, S * .32f, S * .06f, 110, hex(0xb89a8a), seed + 1);
    // As with the row of houses on the canal, the step is in the body. A house is at least 60 wide
    // and the gap no less than -4, so x always advances.
    for (float x = rng.range(-30, 0); x < S;) {
        float w = rng.range(60, 100), h = rng.range(50, 90);
        if (rng.chance(.5f))
            paintTiledHouse(img, rng, x, hz, w, h, hex(0xe8dcc8), hex(0x3a3030));
        else
            paintHouse(img, rng, x, hz, w, h * .9f, hex(0xc89a6a), hex(0x7a3a2a));
        x += w + rng.range(-4, 10);
    }
    img.roundRect(S * .5f, hz + 4, S * .5f, 6, 0, hex(0x9a8a78));
    // The waterline hz + 10 is the same height as the top edge of the bridge, deck - 30, so the
    // bridge begins exactly where this first mirror image starts.
    reflect(img, hz + 10, hex(0x3a6a6a), .3f, seed + 2);
    // Three arches of cut stone.
    float deck = hz + 40;
    const float cx[] = {S * .22f, S * .5f, S * .78f}, rr[] = {S * .09f, S * .13f, S * .09f};
    const float foot = S * .72f;
    img.fill(
        0, deck - 30, S, foot,
        [&](float x, float y) {
            // The two terms bound the bridge above and below, and the loop then cuts one circle
            // per arch. All centres lie on foot, so just the upper halves fall inside the wall.
            float d = std::max(deck - 30 - y, y - foot);
            for (int i = 0; i < 3; ++i) d = std::max(d, -sdCircle(x, y, cx[i], foot, rr[i]));
            return d;
        },
        [&](float x, float y) {
            float row = std::floor(y / 12.f);
            // Blocks are 26 long in courses of 12, and the shift of 13 per course staggers the
            // joints by half a block.
            bool joint = std::fmod(y, 12.f) < 1.4f || std::fmod(x + row * 13.f, 26.f) < 1.4f;
            Color c = scale(hex(0xb0a490), .85f + .25f * noise(x / 9.f, y / 7.f, seed + 3));
            return joint ? darken(c, .3f) : c;
        });
    // The rings are full circles, so their lower halves run below the feet. The second reflection
    // replaces them, which is why it has to come after this line.
    for (int i = 0; i < 3; ++i) ring(img, cx[i], foot, rr[i] + 7, 12, hex(0x8a7e6a));
    // With half height 10 the posts reach from deck - 50, where the handrail sits, to deck - 30,
    // the top of the wall.
    for (float x = 4; x < S; x += 20) img.roundRect(x, deck - 40, 4, 10, 1, hex(0x9a8e7a));
    img.roundRect(S * .5f, deck - 50, S * .5f, 3, 1, hex(0x9a8e7a));
    // The arches stand in the water: mirror them below their feet.
    reflect(img, foot, hex(0x3a6a6a), .25f, seed + 5);
    for (float x : {S * .05f, S * .95f}) {
        for (int i = 0; i < 24; ++i) {
            float x0 = x + rng.range(-60, 60), len = rng.range(S * .2f, S * .4f);
            // Willow leaves come after both reflections, so they hang in front of the scene
            // without appearing in the water.
            for (float t = 0; t < 1; t += .06f)
                leaf(img, x0 + std::sin(t * 3 + i) * 8, t * len, kPi * .5f + rng.range(-.5f, .5f), 13,
                     hsv(.24f + rng.range(-.03f, .03f), .6f, .65f));
        }
    }
}

// 11: rolling grassland with yurts, grazing sheep and big clouds.
void paintGrassland(Image& img, Rng& rng) {
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x2a7ad8), hex(0x6ab0ee), hex(0xd0eefa)}, S * .42f, .3f, false, seed);
    for (int i = 0; i < 6; ++i)
        paintCloud(img, rng, rng.range(0, S), rng.range(S * .06f, S * .3f), rng.range(100, 190),
                   hex(0xffffff));
    paintRidge(img, S * .4f, S * .04f, 160, hex(0x7aa8a0), seed + 1);
    // Three slopes from far to near; each covers the lower part of the one before, and the greens
    // deepen towards the viewer.
    paintMeadow(img, rng, S * .46f, S * .03f, hex(0x5a9a3a), hex(0x9ac85a), seed + 2, 0.f);
    paintMeadow(img, rng, S * .6f, S * .04f, hex(0x4a8a2a), hex(0x8ac04a), seed + 3, 0.f);
    paintMeadow(img, rng, S * .78f, S * .04f, hex(0x3a7a22), hex(0x7ab040), seed + 4, 1.f);
    for (int i = 0; i < 3; ++i) {
        // The yurts stand lower and get larger from left to right, with r at 34, 40 and 46, so
        // they seem to approach.
        float x = S * (.2f + .28f * i) + rng.range(-30, 30), base = S * (.52f + .03f * i), r = 34 + 6 * i;
        img.fill(
            x - r, base - r * 1.3f, x + r, base,
            [=](float px, float py) {
                // The ellipse would reach .35 r below the ground, so it is cut off at base. Its
                // top lies at base - 1.25 r, the same height as the upper limit in the second
                // term.
                return std::max(sdEllipse(px, py, x, base - r * .45f, r, r * .8f),
                                std::max(py - base, base - r * 1.25f - py));
            },
            [=](float px, float py) { return mix(hex(0xfaf6ee), hex(0xd8d0c4), (px - x + r) / (2 * r)); });
        img.line(x - r, base - r * .55f, x + r, base - r * .55f, 4, hex(0xc8302a));
        img.roundRect(x, base - r * .25f, r * .2f, r * .25f, 2, hex(0xb8402a));
        img.circle(x, base - r * 1.22f, 4, hex(0xc8302a));
    }
    for (Pt p : scatter(rng, S, 6, .4f)) {
        // Spreads the points over y from .58 S to .96 S. Size grows with nearness, from about 9 at
        // the back to about 23 at the front, and every measure of the sheep is a multiple of it.
        float y = S * .58f + p.y / S * S * .38f, s = 8 + 16 * (y - S * .55f) / (S * .45f);
        float x = p.x;
        softShadow(img, x, y + s * .9f, s * 1.4f, s * .35f, .3f);
        // Shadow and legs come before the fleece, which hides the upper ends of the legs.
        img.line(x - s * .6f, y + s * .3f, x - s * .6f, y + s, s * .18f, hex(0x3a3030));
        img.line(x + s * .6f, y + s * .3f, x + s * .6f, y + s, s * .18f, hex(0x3a3030));
        for (int k = 0; k < 7; ++k)
            img.circle(x + std::cos(k * .9f) * s * .7f, y + std::sin(k * .9f) * s * .35f, s * .5f,
                       hex(0xf8f4ea));
        // Picks at random which way the sheep faces; the head is placed 1.1 s to that side.
        float d = rng.chance(.5f) ? 1.f : -1.f;
        img.ellipse(x + d * s * 1.1f, y, s * .4f, s * .3f, hex(0x3a3030));
    }
    for (int i = 0; i < 60; ++i)
        img.circle(rng.range(0, S), rng.range(S * .62f, S), rng.range(2, 4),
                   hsv(rng.chance(.5f) ? .14f : .8f, .5f, 1.f));
}

// 12: a bamboo grove with shafts of light through the leaves.
void paintBamboo(Image& img, Rng& rng) {
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    img.shade([&](float x, float y) {
        Color c = ramp({hex(0xd8eec0), hex(0x9acc8a), hex(0x4a8a5a)}, y / S);
        return scale(c, .9f + .15f * fbm(x / 60.f, y / 60.f, 4, seed));
    });
    for (int i = 0; i < 6; ++i) {
        float x = rng.range(0, S);
        // The shafts lean to the left and widen from 40 at the top to 100 at the bottom. They are
        // painted before the stalks, so they light the background only.
        img.polygon({{x, 0}, {x + 40, 0}, {x - 60, S}, {x - 160, S}}, Color{1, 1, .9f, .08f}, 20.f);
    }
    for (int layer = 0; layer < 4; ++layer) {
        // Distant stalks are pale and thin, near ones dark and thick. The count drops from 9 to 6
        // per layer as they widen.
        Color c = mix(hex(0x8ab87a), hex(0x2a6a2a), layer / 3.f);
        int count = 9 - layer;
        for (int i = 0; i < count; ++i) {
            float x = rng.range(0, S), w = 6 + layer * 6 + rng.range(0, 4), lean = rng.range(-20, 20);
            float seg = rng.range(60, 100);
            // Stalks grow upwards from just below the picture in segments of one length, and stop
            // after passing the upper edge.
            for (float y = S + 10; y > -seg; y -= seg) {
                // The lean is 0 at the bottom edge and complete at the top. x1 of a segment uses
                // the same height as x0 of the next, so the segments join without a step.
                float x0 = x + lean * (1 - y / S), x1 = x + lean * (1 - (y - seg) / S);
                img.fill(
                    std::min(x0, x1) - w, y - seg, std::max(x0, x1) + w, y,
                    [=](float px, float py) { return sdSegment(px, py, x0, y - 2, x1, y - seg + 2, w); },
                    [=](float px, float py) {
                        // Finds the middle of the slanting stalk at this height, x0 at the lower
                        // end and x1 at the upper. Without it the shading would stay vertical and
                        // slip off a leaning stalk.
                        float cx = x0 + (x1 - x0) * (y - py) / seg;
                        float u = (px - cx) / w;
                        return scale(mix(lighten(c, .3f), darken(c, .2f), clamp01(u * .5f + .5f)),
                                     .9f + .1f * noise(px, py / 8.f, seed));
                    });
                img.line(x1 - w - 1, y - seg, x1 + w + 1, y - seg, 3.f, darken(c, .25f));
                if (rng.chance(.35f)) {
                    // Both angles point upwards, one to the right and one to the left, since
                    // negative y is up.
                    float a = rng.chance(.5f) ? -.5f : kPi + .5f;
                    for (int k = 0; k < 4; ++k)
                        leaf(img, x1, y - seg, a + rng.range(-.5f, .5f), 30 + layer * 10,
                             hsv(rng.range(.25f, .32f), .6f, .35f + .15f * (3 - layer)));
                }
            }
        }
    }
    for (int i = 0; i < 30; ++i)
        leaf(img, rng.range(0, S), rng.range(0, S), rng.range(0, 2 * kPi), rng.range(24, 40),
             hsv(rng.range(.22f, .3f), .6f, .55f));
}

// 13: a bench under a tree by a mountain lake.
void paintLakeside(Image& img, Rng& rng) {
    const float S = float(img.w), hz = S * .5f;
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x3a8ad8), hex(0x8ac4ee), hex(0xeef6fa)}, hz, .55f, false, seed);
    paintRidge(img, S * .3f, S * .12f, 170, hex(0x7a9ab8), seed + 1, .3f);
    paintRidge(img, S * .42f, S * .06f, 110, hex(0x4a7a6a), seed + 2);
    // These trees stand on the shoreline and go in before the water, so they are mirrored with the
    // mountains.
    for (float x = rng.range(0, 10); x < S; x += rng.range(8, 18))
        paintPine(img, x, ridgeAt(x, hz, 4, 60, seed + 3) + 4, rng.range(20, 40), hex(0x2a5a3a));
    reflect(img, hz, hex(0x2a6a8a), .3f, seed + 4);
    // The boats are added after the reflection and so have none.
    for (int i = 0; i < 3; ++i) {
        float x = rng.range(S * .1f, S * .7f), y = rng.range(hz + 30, S * .7f);
        img.polygon({{x - 20, y}, {x + 20, y}, {x + 12, y + 8}, {x - 14, y + 8}}, hex(0xf0e6d8));
        img.polygon({{x, y - 2}, {x, y - 36}, {x + 18, y - 4}}, hex(0xf8f4f0));
    }
    // The near bank covers the lower part of the lake; tree, bench and flowers are then placed on
    // it.
    paintMeadow(img, rng, S * .8f, S * .04f, hex(0x3a7a2a), hex(0x8ab84a), seed + 5, 1.f);
    paintRoundTree(img, rng, S * .82f, S * .9f, S * .55f, hex(0x4a8a3a));
    // The bench.
    float bx = S * .42f, by = S * .88f;
    // The legs end at by - 30, the height of the first seat slat. Slats reach 75 to either side
    // and so overhang the legs at 60.
    for (float lx : {bx - 60, bx + 60}) img.line(lx, by, lx, by - 30, 5, hex(0x3a2a22));
    for (int k = 0; k < 3; ++k) img.roundRect(bx, by - 30 - k * 9, 75, 3.5f, 1.5f, hex(0xa86a3a));
    for (int k = 0; k < 2; ++k) img.roundRect(bx, by - 62 - k * 11, 75, 4, 1.5f, hex(0x9a5a32));
    for (int i = 0; i < 40; ++i)
        img.circle(rng.range(0, S), rng.range(S * .82f, S), rng.range(2, 4), hsv(rng.range(0, 1), .5f, 1.f));
}

// 14: a waterfall between mossy cliffs into a misty pool.
void paintWaterfall(Image& img, Rng& rng) {
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x7ab0d8), hex(0xc8e4f0)}, S * .3f, .5f, false, seed);
    const float fx = S * .5f;
    // Half the width of the falling water: for S = 1000 it is 70 at the top and 118 at y = 800.
    // Cliffs and water both use it, so they meet without a gap.
    auto fallHalf = [&](float y) { return S * .07f + y * .06f; };
    img.shade([&](float x, float y) {
        float edge = S * (.14f + .1f * fbm(y / 60.f, 1, 3, seed + 1)) + y * .1f;
        float d = std::fabs(x - fx) - fallHalf(y);
        // Leaves the channel of the fall unpainted for the water shader further down.
        if (d < 0 || d > S) return Color{0, 0, 0, 0};
        // Away from the fall the cliff tops end at a wavy line and the sky stays visible above.
        // Within edge of the water the rock continues to the top of the picture, so the fall has
        // walls on both sides from the start.
        if (y < S * .18f + 50 * fbm(x / 70.f, 3, 3, seed + 2) && d > edge) return Color{0, 0, 0, 0};
        float n = fbm(x / 26.f, y / 36.f, 4, seed + 3);
        Color rock = mix(hex(0x4a4a50), hex(0x8a8478), n);
        float moss = fbm(x / 40.f, y / 40.f, 3, seed + 4);
        // Moss fades in: its weight is 0 at a noise value of .55 and 1 from .75 upwards.
        if (moss > .55f) rock = mix(rock, hex(0x4a7a3a), clamp01((moss - .55f) * 5.f));
        // Values close to .5 form thin lines where the noise passes its middle. Sampling y more
        // coarsely than x stretches them into upright cracks.
        float crack = std::fabs(noise(x / 8.f, y / 30.f, seed + 5) - .5f);
        if (crack < .04f) rock = darken(rock, .3f);
        return rock;
    });
    for (int i = 0; i < 14; ++i) {
        float side = rng.chance(.5f) ? -1.f : 1.f, x = fx + side * rng.range(S * .15f, S * .5f),
              y = rng.range(S * .12f, S * .4f);
        // Trees are painted before the water, so the fall covers crowns that lean into it.
        paintRoundTree(img, rng, x, y, rng.range(50, 90), hsv(rng.range(.25f, .35f), .6f, .55f));
    }
    img.shade([&](float x, float y) {
        float d = std::fabs(x - fx) - fallHalf(y);
        // The water runs down to .8 S, a little past the pool's surface at .78 S, and the pool
        // then covers the overlap so that no seam shows.
        if (d > 0 || y > S * .8f) return Color{0, 0, 0, 0};
        // Dividing y by 60 and x by 3 draws the noise out into long vertical streaks.
        float streak = noise(x / 3.f, y / 60.f - 0.f, seed + 6);
        Color c = mix(hex(0x9ad0e8), hex(0xffffff), streak);
        return alpha(c, .95f);
    });
    // Pool, mist and rocks.
    img.fill(
        0, S * .76f, S, S, [&](float, float y) { return S * .78f - y; },
        [&](float x, float y) {
            Color c = mix(hex(0x3a8aa0), hex(0x1a4a6a), (y - S * .78f) / (S * .22f));
            // Rings spread from the foot of the fall. Scaling x by .6 makes them wider than high,
            // as seen at a slant, and the noise keeps them from being perfect ellipses. Only
            // crests above .85 are lightened.
            float ripple = std::sin(std::hypot((x - fx) * .6f, y - S * .78f) / 6.f +
                                    noise(x / 30.f, y / 10.f, seed + 7) * 6.f);
            return lighten(c, ripple > .85f ? .3f : 0.f);
        });
    for (int i = 0; i < 20; ++i)
        img.circle(fx + rng.range(-150, 150), S * .78f + rng.range(-30, 10), rng.range(20, 50),
                   Color{1, 1, 1, .2f}, 20.f);
    for (int i = 0; i < 12; ++i) {
        float x = rng.range(0, S), y = rng.range(S * .82f, S), r = rng.range(18, 40);
        // Keeps rocks away from the middle, where the water comes down. They follow the mist, so
        // they stand in front of it.
        if (std::fabs(x - fx) < 60) continue;
        img.fill(
            x - r, y - r, x + r, y + r,
            [=](float px, float py) { return sdEllipse(px, py, x, y, r, r * .6f); },
            [=](float px, float py) {
                // Turns the height within the rock into 0 at its top and 1 at its bottom, so light
                // falls from above.
                return mix(hex(0x9a9488), hex(0x4a4848), clamp01((py - y + r * .6f) / (r * 1.2f)));
            });
    }
}

}  // namespace art
