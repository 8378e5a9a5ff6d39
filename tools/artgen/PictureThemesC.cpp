// Themed pictures, last part: jungle, terraces, skies by night and day, castles, temples, festivals.
#include <algorithm>

#include "PictureThemes.h"

namespace art {

namespace {

// The point (x, y) is the centre of the body and s scales every part, so the bird can be resized
// without touching the offsets. Y grows downward: the head sits at y - .8s and the tail ends at y
// + 2.1s. Painting order does the layering, with the tail first so that the body covers its root,
// and the pupil after the white of the eye.
void parrot(Image& img, float x, float y, float s) {
    img.polygon({{x - s * .2f, y + s * .6f},
                 {x + s * .2f, y + s * .6f},
                 {x + s * .1f, y + s * 2.f},
                 {x - s * .05f, y + s * 2.1f}},
                hex(0x2a6ad8));
    img.ellipse(x, y, s * .5f, s * .8f, hex(0xe8302a));
    img.ellipse(x + s * .15f, y + s * .1f, s * .3f, s * .6f, hex(0xf0c020));
    img.circle(x, y - s * .8f, s * .42f, hex(0xe8302a));
    img.circle(x + s * .12f, y - s * .88f, s * .14f, hex(0xffffff));
    img.circle(x + s * .14f, y - s * .88f, s * .07f, hex(0x1a1a1a));
    img.polygon({{x + s * .3f, y - s * .9f}, {x + s * .7f, y - s * .7f}, {x + s * .35f, y - s * .5f}},
                hex(0xf0e0c0));
}

// Here base is the ground line and h sets the scale, while angle turns the blades in radians. The
// tower narrows from a half-width of .16h at the ground to .09h at .75h. The cap starts slightly
// lower, at .74h, so no gap opens between the two.
void windmill(Image& img, float x, float base, float h, float angle) {
    img.polygon({{x - h * .16f, base},
                 {x + h * .16f, base},
                 {x + h * .09f, base - h * .75f},
                 {x - h * .09f, base - h * .75f}},
                hex(0xf0e8dc));
    // A nearly transparent dark strip over the right part of the tower makes it look round. It
    // shares the tower's right edge exactly, so changing the taper above means changing these
    // points too.
    img.polygon({{x + h * .05f, base},
                 {x + h * .16f, base},
                 {x + h * .09f, base - h * .75f},
                 {x + h * .02f, base - h * .75f}},
                Color{0, 0, .1f, .12f});
    img.polygon({{x - h * .13f, base - h * .74f}, {x + h * .13f, base - h * .74f}, {x, base - h * .95f}},
                hex(0x9a3a2a));
    img.roundRect(x, base - h * .12f, h * .04f, h * .12f, 2, hex(0x6a4a2a));
    img.roundRect(x, base - h * .45f, h * .03f, h * .05f, 1, hex(0x6a8ab0));
    // The hub lies inside the cap at .8h and the blades are .62h long, so a blade pointing
    // straight down still ends .18h above the ground. Lengthening the blades beyond .8h would
    // drive them into it.
    float hx = x, hy = base - h * .8f;
    for (int k = 0; k < 4; ++k) {
        float a = angle + k * kPi * .5f, c = std::cos(a), s = std::sin(a), L = h * .62f;
        img.line(hx, hy, hx + c * L, hy + s * L, 3, hex(0x5a3a22));
        Pt p0{hx + c * L * .2f, hy + s * L * .2f}, p1{hx + c * L, hy + s * L};
        // (-s, c) is the blade direction turned by a quarter circle, so (nx, ny) is the sideways
        // width of the sail. The sail begins a fifth of the way out and is .6 as wide there as at
        // the tip; since the offset has the same sense for all four blades, the sails trail the
        // same way around the hub.
        float nx = -s * h * .09f, ny = c * h * .09f;
        img.polygon({p0, p1, {p1.x + nx, p1.y + ny}, {p0.x + nx * .6f, p0.y + ny * .6f}},
                    hex(0xf8f4ea, .92f));
        for (float t = .3f; t < 1; t += .15f)
            img.line(hx + c * L * t, hy + s * L * t, hx + c * L * t + nx, hy + s * L * t + ny, 1,
                     hex(0x8a7a6a));
    }
    img.circle(hx, hy, h * .03f, hex(0x3a2a1a));
}

void pagoda(Image& img, float x, float base, float h, Color wall, Color roof) {
    int floors = 5;
    // The extra .6 leaves room for the spire, so h covers roughly the whole building. With h = 280
    // a storey is 50 high, the fifth roof ends at 250 and the spire tip at 290.
    float fh = h / (floors + .6f);
    for (int f = 0; f < floors; ++f) {
        float w = h * (.22f - .03f * f), y0 = base - f * fh, y1 = y0 - fh * .6f;
        // roundRect takes a centre and half extents, which is why the wall is given by the
        // midpoint of y0 and y1 and half their difference.
        img.roundRect(x, (y0 + y1) * .5f, w * .6f, (y0 - y1) * .5f, 1, wall);
        for (float k = -1; k <= 1; k += 1)
            img.roundRect(x + k * w * .35f, (y0 + y1) * .5f, w * .07f, (y0 - y1) * .3f, 1,
                          darken(wall, .45f));
        std::vector<Pt> eave;
        for (int k = 0; k <= 12; ++k) {
            float t = k / 12.f;
            // The thirteen points run left to right along the lower edge of the roof. |2t - 1| is
            // 1 at both ends and 0 in the middle, and cubing it keeps the centre flat while the
            // tips curl up by .35 of a storey.
            eave.push_back(
                {x - w * 1.1f + w * 2.2f * t, y1 - std::pow(std::fabs(2 * t - 1), 3.f) * fh * .35f});
        }
        // These two points close the outline along the top, right before left so that the polygon
        // doesn't cross itself. They lie at y1 - .4fh, which equals y0 - fh, the foot of the next
        // storey, so roof and wall meet without a gap.
        eave.push_back({x + w * .5f, y1 - fh * .4f});
        eave.push_back({x - w * .5f, y1 - fh * .4f});
        img.polygon(eave, roof);
    }
    float top = base - floors * fh;
    img.line(x, top + fh * .2f, x, top - fh * .8f, 3, roof);
    for (int k = 0; k < 4; ++k) img.circle(x, top - fh * .1f * k, 4 - k * .6f, hex(0xd8a83a));
}

}  // namespace

// 29: deep jungle — layered leaves, hanging vines and a parrot.
void paintJungle(Image& img, Rng& rng) {
    // Vertical positions are measured in S too, here and in the other painters, so the layouts
    // assume an image about as high as it is wide. Sizes given as plain numbers are pixels and do
    // not grow with the image.
    const float S = float(img.w);
    // One draw from rng seeds the noise, and the other random choices go on drawing from rng in
    // sequence. Adding, removing or moving a draw therefore changes everything placed after it,
    // even when the seed stays the same.
    uint32_t seed = uint32_t(rng.next());
    img.shade([&](float x, float y) {
        Color c = ramp({hex(0xc8e8a0), hex(0x6aa85a), hex(0x2a5a32)}, y / S);
        // A shaft of light centred at .55S, fading sideways as a bell curve and downward in a
        // straight line. At the top centre light is 1 and the colour is lightened by .4; at x =
        // .75S it is e^-1, about .37, which gives about .15; at the bottom it is 0.
        float light = std::exp(-std::pow((x - S * .55f) / (S * .2f), 2.f)) * (1 - y / S);
        return scale(lighten(c, light * .4f), .9f + .15f * fbm(x / 40.f, y / 40.f, 4, seed));
    });
    // Layers run from back to front, so later ones cover earlier ones. Brightness drops from .65
    // to .29 while the stems grow thicker and taller and the leaves go from 60 to 150, which makes
    // the front layers read as close, shaded plants.
    for (int layer = 0; layer < 4; ++layer) {
        Color base = hsv(.27f + .04f * layer, .65f, .65f - .12f * layer);
        // Starting left of the image and running 20 pixels past the right edge keeps the random
        // spacing from leaving bare borders.
        for (float x = rng.range(-20, 0); x < S + 20; x += rng.range(30, 60)) {
            float h = rng.range(S * .3f, S * .8f) * (1 + .2f * layer);
            img.line(x, S, x + rng.range(-20, 20), S - h, 6 + 5 * layer, darken(base, .35f));
            for (int k = 0; k < 5; ++k)
                leaf(img, x, S - h + k * 10, -kPi * .5f + (k - 2) * .55f + rng.range(-.2f, .2f),
                     60 + layer * 30, scale(base, rng.range(.85f, 1.15f)));
        }
    }
    for (int i = 0; i < 10; ++i) {
        float x = rng.range(0, S), len = rng.range(S * .3f, S * .7f);
        Pt prev{x, 0};
        // The vine is a chain of short segments, each starting where the last one ended. Adding i
        // to the sine's phase makes the vines sway differently, and since t scales len, long vines
        // use longer segments rather than more of them.
        for (float t = .05f; t <= 1; t += .05f) {
            Pt p{x + std::sin(t * 5 + i) * 14, t * len};
            img.line(prev.x, prev.y, p.x, p.y, 3, hex(0x3a5a22));
            if (rng.chance(.4f))
                leaf(img, p.x, p.y, rng.chance(.5f) ? .5f : kPi - .5f, 18, hsv(.28f, .6f, .5f));
            prev = p;
        }
    }
    for (int i = 0; i < 14; ++i) {
        float x = rng.range(0, S), y = rng.range(S * .3f, S);
        for (int k = 0; k < 5; ++k)
            petal(img, x, y, k * 1.2566f, 14, 5, hex(0xffe0f0), hsv(rng.chance(.5f) ? .95f : .05f, .8f, 1.f));
        img.circle(x, y, 3, hex(0xffd040));
    }
    img.line(S * .55f, S * .38f, S * .85f, S * .36f, 7, hex(0x5a3a22));
    parrot(img, S * .7f, S * .28f, 34);
    for (int i = 0; i < 12; ++i)
        butterfly(img, rng.range(20, S - 20), rng.range(20, S - 20), rng.range(7, 12), rng.range(-.5f, .5f),
                  hsv(rng.range(.5f, .7f), .8f, 1.f));
}

// 30: rice terraces down a mountain, a sea of cloud below the peaks.
void paintTerraces(Image& img, Rng& rng) {
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0xf0a070), hex(0xf8d0a0), hex(0xfff4e0)}, S * .35f, .4f, false, seed);
    paintSun(img, S * .3f, S * .16f, S * .05f, hex(0xfff0c8));
    paintRidge(img, S * .2f, S * .1f, 120, hex(0x8a8aa8), seed + 1);
    paintRidge(img, S * .28f, S * .07f, 90, hex(0x6a7a8a), seed + 2);
    // The cloud sea: soft rolling white between the far peaks and the terraces.
    img.fill(
        0, S * .28f, S, S * .48f,
        [&](float x, float y) { return S * .3f + 14 * fbm(x / 50.f, 1, 3, seed + 3) - y; },
        [&](float x, float y) {
            // x is divided by 40 and y by 18, so the noise blobs come out wider than they are tall
            // and read as flat banks of cloud.
            float n = fbm(x / 40.f, y / 18.f, 4, seed + 4);
            return mix(hex(0xf0e8f0), hex(0xffffff), n);
        },
        6.f);
    // Terraces: bands that follow the hill's contour, each lip catching the light, water in some.
    float cx = S * .55f;
    img.shade([&](float x, float y) {
        // The crest is highest at cx, at .4S, and falls away on both sides. At the left edge the
        // distance is .55S, and .55^1.6 * .9 adds about .35, which puts the crest near .75S.
        // Pixels above it return a transparent colour, so the sky and ridges already painted show
        // through.
        float hill = std::pow(std::fabs(x - cx) / S, 1.6f) * S * .9f + S * .4f;
        if (y < hill) return Color{0, 0, 0, 0};
        // This is the depth below the crest, y - hill with the terms written out. The two formulas
        // must stay in step, or the terraces would stop running parallel to the skyline.
        float d = (y - S * .4f) - std::pow(std::fabs(x - cx) / S, 1.6f) * S * .9f;
        // Steps are 16 pixels deep, and the noise, which depends on x alone, bends whole steps up
        // and down together. The integer part names the terrace and the fraction tells how far
        // down it a pixel lies: ignoring the noise, d = 40 gives terrace 2 at .5.
        float band = d / 16.f + 2.f * fbm(x / 120.f, 0, 3, seed + 5);
        float f = band - std::floor(band);
        int idx = int(std::floor(band));
        // Since 7 and 5 share no factor, this is true exactly when idx is a multiple of 5, so
        // every fifth terrace is flooded.
        bool water = ((idx * 7) % 5) == 0;
        Color c = water ? mix(hex(0x9ac0e0), hex(0xf8d8b0), noise(x / 30.f, float(idx), seed + 6))
                        : mix(hex(0x6a9a2a), hex(0xa8c848), noise(x / 50.f, float(idx), seed + 7));
        // The last .18 of a step is the earth bank down to the next terrace, and the .1 before it
        // is a shaded rim. The wider test has to come second, because f > .72 is also true for the
        // bank.
        if (f > .82f)
            c = hex(0x5a4a2a);
        else if (f > .72f)
            c = darken(c, .25f);
        return scale(c, .9f + .12f * noise(x / 3.f, y / 3.f, seed + 8));
    });
    for (int i = 0; i < 8; ++i) {
        float x = rng.chance(.5f) ? rng.range(0, S * .25f) : rng.range(S * .85f, S);
        paintRoundTree(img, rng, x, rng.range(S * .55f, S), rng.range(60, 110), hsv(.28f, .55f, .45f));
    }
    paintTiledHouse(img, rng, S * .08f, S * .58f, 70, 40, hex(0xe8d8c0), hex(0x3a3030));
}

// 31: sunshine after rain — a rainbow, clearing clouds, puddles and drops on the leaves.
void paintAfterRain(Image& img, Rng& rng) {
    const float S = float(img.w), hz = S * .55f;
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x5a8ac0), hex(0xa8c8e0), hex(0xf0f4e8)}, hz, .8f, false, seed);
    // The rainbow goes in before the clouds, ridge and meadow so that they can cover it. Its
    // centre lies 40 pixels below the horizon, where the meadow hides the lower part of the arc.
    paintRainbow(img, S * .6f, hz + 40, S * .42f, S * .1f, .6f);
    for (int i = 0; i < 4; ++i)
        paintCloud(img, rng, rng.range(0, S), rng.range(S * .05f, S * .25f), rng.range(120, 200),
                   hex(0xe8ecf4));
    paintRidge(img, hz - 30, S * .05f, 140, hex(0x6a9a7a), seed + 1);
    paintMeadow(img, rng, hz, 6, hex(0x4a9a3a), hex(0x9ad05a), seed + 2, 0.f);
    for (float x = rng.range(0, 10); x < S; x += rng.range(40, 80))
        paintRoundTree(img, rng, x, hz + rng.range(0, 20), rng.range(50, 80), hsv(.3f, .6f, .55f));
    for (int i = 0; i < 7; ++i) {
        float x = rng.range(0, S), y = rng.range(S * .7f, S * .95f), rx = rng.range(40, 90);
        img.fill(
            x - rx, y - rx, x + rx, y + rx,
            [=](float px, float py) { return sdEllipse(px, py, x, y, rx, rx * .25f); },
            [&, x, y](float px, float py) {
                Color c = mix(hex(0xc8e0f0), hex(0x8ab0d8), clamp01((py - y) / 20.f + .5f));
                // Multiplying the vertical distance by 4 undoes the puddle's flattening, so the
                // ripples are ellipses with the same shape as its rim. The sine repeats about
                // every 31 pixels across, and the .9 threshold keeps just a thin bright line of
                // each wave.
                return std::sin(std::hypot(px - x, (py - y) * 4) / 5.f) > .9f ? lighten(c, .4f) : c;
            });
    }
    for (int i = 0; i < 40; ++i) {
        float x = rng.range(0, S), y = rng.range(S * .6f, S);
        leaf(img, x, y, -kPi * .5f + rng.range(-.8f, .8f), rng.range(20, 40),
             hsv(rng.range(.25f, .33f), .7f, .6f));
        img.circle(x + rng.range(-4, 4), y - 10, 2.5f, hex(0xeaf8ff));
        img.circle(x - 1, y - 11, 1, hex(0xffffff));
    }
    for (int i = 0; i < 10; ++i)
        flower(img, rng, rng.range(0, S), rng.range(S * .65f, S), rng.range(8, 13),
               hsv(rng.range(.7f, 1.f), .5f, 1.f));
}

// 32: a study by moonlight — a window on the night, shelves of books, a lamp on the desk.
void paintMoonlitStudy(Image& img, Rng& rng) {
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    // Wood-panelled wall: boards with grain, a lattice border along the top.
    img.shade([&](float x, float y) {
        // The board number is constant over 46 pixels, so sampling the noise with it gives a board
        // one tone. It also shifts the grain by 13 per board; without that, the grain would run on
        // unbroken across the joints.
        float board = std::floor(x / 46.f);
        Color c = mix(hex(0x4a3040), hex(0x3a2434), noise(board * 2.3f, 0, seed));
        float grain = fbm(x / 6.f + board * 13.f, y / 90.f, 3, seed + 3);
        c = scale(c, .82f + .36f * grain);
        if (std::fmod(x, 46.f) < 2.f) c = darken(c, .4f);
        return c;
    });
    for (float x = 0; x < S; x += 24) {
        ring(img, x + 12, 14, 8, 2, hex(0x8a6a4a, .7f));
        img.line(x, 26, x + 24, 26, 2, hex(0x8a6a4a, .7f));
    }
    // A round moon window.
    float wx = S * .7f, wy = S * .3f, wr = S * .2f;
    img.fill(
        wx - wr, wy - wr, wx + wr, wy + wr, [=](float x, float y) { return sdCircle(x, y, wx, wy, wr); },
        [&](float x, float y) {
            return scale(mix(hex(0x0e1a40), hex(0x2a3a6a), (y - wy + wr) / (2 * wr)),
                         .95f + .1f * noise(x / 3.f, y / 3.f, seed + 1));
        });
    // The stars have their own generator, so changing their number doesn't disturb the books and
    // flowers drawn from rng later.
    Rng st(seed);
    for (int i = 0; i < 60; ++i) {
        // The square root spreads the stars evenly over the disc. A value of .25 maps to half the
        // radius, and that inner circle holds a quarter of the area; without the root, stars would
        // crowd the centre. The .95 keeps their centres inside the window's rim.
        float a = st.range(0, 2 * kPi), d = std::sqrt(st.uni()) * wr * .95f;
        img.circle(wx + std::cos(a) * d, wy + std::sin(a) * d, st.range(.5f, 1.4f), hex(0xffffff, .9f));
    }
    paintMoon(img, wx + wr * .3f, wy - wr * .3f, wr * .22f);
    for (float k = -1; k <= 1; k += .5f) {
        img.line(wx + k * wr, wy - wr, wx + k * wr, wy + wr, 2, hex(0x5a3a2a));
        img.line(wx - wr, wy + k * wr, wx + wr, wy + k * wr, 2, hex(0x5a3a2a));
    }
    ring(img, wx, wy, wr + 8, 16, hex(0x6a4a32));
    // The moonlight falling into the room is a faint polygon with a soft edge. It is painted
    // before the bookshelf, which then covers the part that reaches behind it.
    img.polygon({{wx - wr * .6f, wy + wr * .8f},
                 {wx + wr * .4f, wy + wr * .9f},
                 {wx - S * .05f, S * .62f},
                 {wx - S * .5f, S * .62f}},
                hex(0xc8d0ff, .08f), 10.f);
    // Bookshelf on the left.
    float bx0 = S * .04f, bx1 = S * .42f;
    img.roundRect((bx0 + bx1) * .5f, S * .34f, (bx1 - bx0) * .5f, S * .3f, 3, hex(0x5a3a24));
    for (int shelf = 0; shelf < 4; ++shelf) {
        // y1 is the line the books stand on and y0 the greatest height they can reach. Rows are
        // .14S apart but books at most .11S tall, which leaves a dark gap under the next shelf.
        float y1 = S * (.18f + .14f * shelf), y0 = y1 - S * .11f;
        img.roundRect((bx0 + bx1) * .5f, y1 + 3, (bx1 - bx0) * .5f - 8, 3, 1, hex(0x3a2414));
        // The loop header has no step: both branches must advance x themselves, or the loop would
        // never end.
        for (float x = bx0 + 12; x < bx1 - 14;) {
            float w = rng.range(7, 16), h = rng.range(.65f, 1.f) * (y1 - y0);
            Color c = hsv(rng.range(0, 1), rng.range(.3f, .7f), rng.range(.45f, .8f));
            // About one book in ten leans. Its top is shifted right by .4h, so x moves on by w +
            // .45h to clear it: a book 10 wide and 50 high covers 30 pixels at its widest and
            // takes up 32.5.
            if (rng.chance(.1f)) {
                img.polygon(
                    {{x, y1}, {x + w, y1}, {x + w + h * .4f, y1 - h * .9f}, {x + h * .4f, y1 - h * .9f}}, c);
                x += w + h * .45f;
                continue;
            }
            img.roundRect(x + w * .5f, y1 - h * .5f, w * .5f, h * .5f, 1, c);
            img.line(x + 2, y1 - h * .8f, x + w - 2, y1 - h * .8f, 1.5f, lighten(c, .4f));
            x += w + 1;
        }
    }
    // Desk with a lamp, an open book and a cup.
    float dy = S * .68f;
    img.fill(
        0, dy, S, S, [=](float, float y) { return dy - y; },
        [&](float x, float y) {
            float w = fbm(x / 160.f, y / 10.f, 4, seed + 2);
            // Noise bends y before it enters the sine, which turns straight stripes about 19
            // pixels apart into wavy wood grain. The fmod below then adds a dark joint every 60
            // pixels, counted from the desk's edge.
            float ringGrain = std::sin((y + 40 * fbm(x / 120.f, y / 40.f, 3, seed + 4)) / 3.f);
            Color c = mix(hex(0x8a5632), hex(0x5a341e), w);
            c = scale(c, .88f + .12f * ringGrain);
            return std::fmod(y - dy, 60.f) < 2 ? darken(c, .3f) : c;
        });
    float lx = S * .2f;
    // The glow comes before the lamp so that it lights the wall and desk without washing out the
    // stand and shade.
    img.circle(lx, dy - 120, 180, Color{1, .8f, .4f, .22f}, 140.f);
    img.line(lx, dy, lx + 10, dy - 100, 5, hex(0x2a2a2a));
    img.roundRect(lx, dy - 4, 34, 6, 3, hex(0x2a2a2a));
    img.polygon({{lx - 40, dy - 90}, {lx + 60, dy - 90}, {lx + 40, dy - 140}, {lx - 20, dy - 140}},
                hex(0x3a7a5a));
    img.ellipse(lx + 10, dy - 88, 40, 6, hex(0xfff0b0));
    float ox = S * .55f, oy = dy + 60;
    img.polygon({{ox - 120, oy + 10},
                 {ox, oy},
                 {ox + 120, oy + 10},
                 {ox + 110, oy - 60},
                 {ox, oy - 70},
                 {ox - 110, oy - 60}},
                hex(0xf8f0dc));
    img.line(ox, oy, ox, oy - 70, 1.5f, hex(0xb8a888));
    // Lines of writing are drawn in mirrored pairs, with the ends near the spine 7 pixels higher
    // than the outer ends, so they follow the slope of the pages.
    for (float k = 0; k < 6; ++k) {
        img.line(ox - 100, oy - 55 + k * 9, ox - 12, oy - 62 + k * 9, 1, hex(0x8a8070));
        img.line(ox + 12, oy - 62 + k * 9, ox + 100, oy - 55 + k * 9, 1, hex(0x8a8070));
    }
    float cx = S * .85f, cy = dy + 40;
    img.roundRect(cx, cy, 26, 32, 6, hex(0xf0ece4));
    ring(img, cx + 30, cy - 4, 12, 5, hex(0xf0ece4));
    for (int k = 0; k < 3; ++k)
        img.line(cx - 8 + k * 8, cy - 40, cx - 4 + k * 8, cy - 70, 2, hex(0xffffff, .3f));
    // Half heights of 9 and centres 18 apart make the three closed books touch exactly. Their
    // half-widths shrink from 50 to 42 toward the top.
    img.roundRect(S * .08f, dy + 150, 50, 9, 3, hex(0x2a3a6a));
    img.roundRect(S * .08f, dy + 132, 46, 9, 3, hex(0x8a2a2a));
    img.roundRect(S * .08f, dy + 114, 42, 9, 3, hex(0x3a7a4a));
    // Brushes, an ink stone and a potted orchid.
    for (int k = 0; k < 4; ++k)
        img.line(S * .3f + k * 12, dy + 150, S * .3f + k * 14 + 30, dy + 110, 3, hex(0xc89a5a));
    img.roundRect(S * .3f + 30, dy + 180, 40, 12, 5, hex(0x2a2a2a));
    img.ellipse(S * .3f + 30, dy + 178, 24, 6, hex(0x101018));
    float vx = S * .78f, vy = dy + 190;
    img.polygon({{vx - 30, vy - 40}, {vx + 30, vy - 40}, {vx + 22, vy + 10}, {vx - 22, vy + 10}},
                hex(0x4a7ab0));
    ring(img, vx, vy - 15, 12, 2, hex(0xd8e0f0));
    for (int k = 0; k < 6; ++k)
        leaf(img, vx, vy - 40, -kPi * .5f + (k - 2.5f) * .35f, 60 + (k % 2) * 20, hsv(.3f, .6f, .5f));
    for (int k = 0; k < 4; ++k)
        flower(img, rng, vx - 30 + k * 20, vy - 110 + (k % 2) * 20, 9, hsv(.85f, .4f, 1.f));
}

// 33: fireworks over the city and the river.
void paintFireworks(Image& img, Rng& rng) {
    // The city must be painted first, since the bursts are laid over it. It also draws from the
    // same rng, so a change in its draws moves the fireworks.
    paintCity(img, rng, 0);
    const float S = float(img.w);
    for (int f = 0; f < 7; ++f) {
        float cx = rng.range(S * .1f, S * .9f), cy = rng.range(S * .08f, S * .4f), R = rng.range(50, 100);
        Color c = hsv(rng.range(0, 1), .7f, 1.f), c2 = hsv(rng.range(0, 1), .5f, 1.f);
        img.circle(cx, cy, R * 1.1f, alpha(c, .12f), R * .8f);
        int rays = rng.irange(20, 34);
        for (int k = 0; k < rays; ++k) {
            // Rays are spread evenly and then shifted by at most .05 radians. Even with 34 rays
            // the spacing is about .18, so two neighbours can't swap places.
            float a = 2 * kPi * k / rays + rng.range(-.05f, .05f);
            float len = R * rng.range(.8f, 1.05f);
            for (int d = 1; d <= 10; ++d) {
                float t = d / 10.f;
                // Adding t * t * 12 makes the sparks sag as if by gravity: 3 pixels at half
                // length, 12 at the tip. Dots also shrink from about 2.1 to 1.2 and fade to half
                // strength on the way out.
                img.circle(cx + std::cos(a) * len * t, cy + std::sin(a) * len * t + t * t * 12, 2.2f - t,
                           alpha(mix(lighten(c, .5f), c, t), 1.f - t * .5f));
            }
            // The tip uses the full sag of 12, matching the last dot at t = 1; change one and the
            // other must follow.
            glowDot(img, cx + std::cos(a) * len, cy + std::sin(a) * len + 12, 1.6f, k % 2 ? c : c2);
        }
        img.line(cx, cy + R * .2f, cx + rng.range(-20, 20), S * .66f, 1.2f, hex(0xffe0a0, .35f));
    }
}

// 34: windmills turning above tulip fields.
void paintWindmills(Image& img, Rng& rng) {
    const float S = float(img.w), hz = S * .5f;
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x3a8ae0), hex(0x8ac8f4), hex(0xe8f6ff)}, hz, .45f, false, seed);
    for (int i = 0; i < 4; ++i)
        paintCloud(img, rng, rng.range(0, S), rng.range(S * .06f, S * .28f), rng.range(90, 170),
                   hex(0xffffff));
    paintMeadow(img, rng, hz, 3, hex(0x5a9a3a), hex(0x8ac05a), seed + 1, 0.f);
    // The mills are painted before the tulip field, whose opaque colour starts at hz + 4. It
    // covers the lowest 2 pixels of the far mill and 16 of the near one, so both stand in the
    // flowers.
    windmill(img, S * .2f, hz + 6, 130, .3f);
    windmill(img, S * .75f, hz + 20, 210, 1.1f);
    // Rows of tulips running to the horizon, each row its own colour.
    const float hues[] = {.0f, .13f, .92f, .08f, .78f, .98f};
    const float vx = S * .45f;
    img.shade([&](float x, float y) {
        if (y < hz + 4) return Color{0, 0, 0, 0};
        float t = (y - hz) / (S - hz);
        // Dividing by the depth t makes the rows converge toward vx at the horizon. On screen a
        // row is 90 * (t + .04) wide: about 94 pixels at the bottom, but under 4 as t nears 0. The
        // .04 also keeps the divisor away from zero.
        float u = (x - vx) / (t + .04f);
        int row = int(std::floor(u / 90.f));
        // Because row was rounded down rather than toward zero, f runs from 0 to 1 on both sides
        // of vx. The first .78 is blossom and the rest is the green path between rows.
        float f = u / 90.f - row;
        Color c = f < .78f ? hsv(hues[(row + 60) % 6], .8f, .95f) : hex(0x4a7a2a);
        return scale(c, .82f + .25f * noise(x / (1 + 4 * t), y / (1 + 3 * t), seed + 2));
    });
    for (int i = 0; i < 500; ++i) {
        float y = rng.range(S * .75f, S + 10), t = (y - hz) / (S - hz);
        // This repeats the row calculation of the shading above, so a single tulip takes the
        // colour of the row it stands in. The two must use the same constants. Points that land on
        // a path are dropped, so fewer than 500 tulips may appear.
        float x = rng.range(0, S), u = (x - vx) / (t + .04f);
        int row = int(std::floor(u / 90.f));
        if (u / 90.f - row > .78f) continue;
        float r = 3 + 7 * t;
        Color c = hsv(hues[(row + 60) % 6], .8f, 1.f);
        img.line(x, y, x, y + r * 2, 1.5f, hex(0x3a6a2a));
        img.fill(
            x - r, y - r * 1.4f, x + r, y + r,
            [=](float px, float py) {
                // Taking the maximum of two distances keeps what is inside both shapes. The second
                // is a horizontal cut at .9r above the centre, which slices off the top of the
                // oval and leaves a cup.
                return std::max(sdEllipse(px, py, x, y, r * .8f, r),
                                -(py - y + r * .9f) + std::fabs(px - x) * .0f);
            },
            [=](float px, float) {
                return std::fabs(px - x) < r * .15f ? darken(c, .15f) : lighten(c, .1f);
            });
    }
}

// 35: the northern lights over a frozen lake and snowy peaks.
void paintAurora(Image& img, Rng& rng) {
    const float S = float(img.w), hz = S * .62f;
    uint32_t seed = uint32_t(rng.next());
    img.shade([&](float x, float y) {
        Color c = ramp({hex(0x040818), hex(0x0a1a3a), hex(0x143050)}, y / hz);
        // Curtains of light: bands that wave across the sky and streak vertically.
        for (int k = 0; k < 3; ++k) {
            // The curtains' base heights are .22S, .36S and, after the correction for k == 2,
            // .16S. A slow sine and some noise then make each one wave along x.
            float centre = S * (.22f + .14f * k - (k == 2 ? .34f : 0.f)) +
                           std::sin(x / (90.f + 40 * k) + k * 2.f) * S * .08f +
                           30 * fbm(x / 60.f, float(k), 3, seed + k);
            float d = (y - centre) / (S * (.06f + .02f * k));
            // Brightness falls off as a bell curve around the centre line. The noise depends on x
            // but not on y, so its pattern becomes vertical streaks.
            float curtain = std::exp(-d * d) * (.5f + .5f * noise(x / 5.f, float(k), seed + 10 + k));
            // A weaker glow reaches upward from the curtain and nothing is added below it, which
            // gives a sharper lower edge and a long fade toward the top.
            float above = y < centre ? std::exp(-std::pow((centre - y) / (S * .12f), 2.f)) * .4f : 0.f;
            c = mix(c, k == 1 ? hex(0x9a5ae0) : (k ? hex(0x3ad0e0) : hex(0x3af0a0)),
                    clamp01((curtain + above * noise(x / 4.f, 0, seed + 20)) * .85f));
        }
        return c;
    });
    paintStars(img, rng, 220, hz);
    paintRidge(img, S * .5f, S * .1f, 120, hex(0x4a5a7a), seed + 1, .6f);
    for (float x = rng.range(0, 8); x < S; x += rng.range(8, 18))
        paintPine(img, x, ridgeAt(x, hz, 6, 60, seed + 2) + 4, rng.range(24, 50), hex(0x0a1420));
    reflect(img, hz, hex(0x0a1830), .35f, seed + 3);
    // The snowy bank and the cabin come after reflect, so they lie over the ice instead of being
    // changed by it.
    paintMeadow(img, rng, S * .88f, S * .02f, hex(0xa8b8d8), hex(0xe8f0ff), seed + 4, 0.f);
    for (int i = 0; i < 60; ++i)
        img.circle(rng.range(0, S), rng.range(S * .88f, S), rng.range(.6f, 1.5f), hex(0xffffff));
    float cx = S * .22f, cy = S * .9f;
    img.roundRect(cx, cy - 20, 50, 24, 2, hex(0x6a3a2a));
    img.polygon({{cx - 62, cy - 42}, {cx + 62, cy - 42}, {cx, cy - 90}}, hex(0xeef2ff));
    img.roundRect(cx - 18, cy - 22, 10, 8, 1, hex(0xffd27a));
    img.roundRect(cx + 18, cy - 22, 10, 8, 1, hex(0xffd27a));
    // The glow is painted last on purpose: it tints the cabin's walls and roof as well as the snow
    // around it.
    img.circle(cx, cy - 20, 120, Color{1, .8f, .4f, .12f}, 80.f);
}

// 36: a castle on a floating island among the clouds.
void paintSkyCastle(Image& img, Rng& rng) {
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x3a6ad0), hex(0x8ab0f0), hex(0xf0d8f0)}, S, .6f, false, seed);
    for (int i = 0; i < 10; ++i)
        paintCloud(img, rng, rng.range(-50, S + 50), rng.range(S * .6f, S * .98f), rng.range(140, 260),
                   hex(0xfaf6ff));
    float cx = S * .5f, top = S * .55f;
    // Island: grass on top, a root-hung rock cone below.
    img.fill(
        cx - 230, top - 10, cx + 230, S * .9f,
        [=](float x, float y) {
            // The half-width shrinks from 220 at the grass to 0 at .33S below. The exponent of .7
            // narrows it quickly at first: halfway down it is about 85, not 110, which leaves a
            // thin, hanging point. clamp01 is needed because the fill box starts above top, and
            // pow of a negative number with this exponent is not a number.
            float half = 220 * (1 - std::pow(clamp01((y - top) / (S * .33f)), .7f));
            return std::max(std::fabs(x - cx) - half, top - y);
        },
        [&](float x, float y) {
            Color c = mix(hex(0x8a6a4a), hex(0x4a3a32), clamp01((y - top) / (S * .33f)));
            return scale(c, .8f + .35f * fbm(x / 14.f, y / 10.f, 4, seed + 1));
        });
    img.ellipse(cx, top, 228, 20, hex(0x5a9a3a));
    for (int i = 0; i < 16; ++i) {
        float x = cx + rng.range(-180, 180), y0 = top + rng.range(20, 80);
        img.line(x, y0, x + rng.range(-20, 20), y0 + rng.range(40, 120), 2, hex(0x3a2a1a));
    }
    for (int i = 0; i < 4; ++i) {
        float x = cx + rng.range(-120, 120);
        img.line(x, top + 40, x + rng.range(-10, 10), S * .95f, 3, hex(0x9ad0f0, .7f));
    }
    // The castle: walls, towers with pointed roofs, flags.
    Color stone = hex(0xe8e0d8), roofC = hex(0x4a5ab8);
    img.roundRect(cx, top - 50, 120, 50, 2, stone);
    // The teeth are 10 pixels wide and repeat every 20, so gaps and teeth are equal. They reach 2
    // pixels down into the wall, which avoids a seam.
    for (float x = cx - 120; x < cx + 120; x += 20) img.roundRect(x + 5, top - 104, 5, 6, 1, stone);
    // The columns are offset from cx, height and half-width. Order matters because later towers
    // cover earlier ones: the outer pair comes first and the tall central tower last, so it stands
    // in front.
    const float towers[][3] = {{-130, 150, 26}, {130, 150, 26}, {-50, 220, 30}, {50, 190, 26}, {0, 270, 34}};
    for (auto& t : towers) {
        float tx = cx + t[0], th = t[1], tw = t[2];
        img.fill(
            tx - tw, top - th, tx + tw, top,
            [=](float x, float y) { return sdRoundRect(x, y, tx, top - th * .5f, tw, th * .5f, 2); },
            [=](float x, float y) {
                return mix(lighten(stone, .1f), darken(stone, .15f), (x - tx + tw) / (2 * tw));
            });
        img.polygon({{tx - tw - 6, top - th}, {tx + tw + 6, top - th}, {tx, top - th - tw * 2.2f}}, roofC);
        img.line(tx, top - th - tw * 2.2f, tx, top - th - tw * 2.2f - 22, 2, hex(0x3a3a3a));
        img.polygon({{tx, top - th - tw * 2.2f - 22},
                     {tx + 18, top - th - tw * 2.2f - 17},
                     {tx, top - th - tw * 2.2f - 12}},
                    hex(0xe8402a));
        // Windows start 20 below the roof, repeat every 40 and stop 20 above the ground, so a
        // tower's height decides their number: 3 for a height of 150, 6 for 270.
        for (float wy = top - th + 20; wy < top - 20; wy += 40) img.roundRect(tx, wy, 5, 9, 4, hex(0x3a3a5a));
    }
    img.roundRect(cx, top - 18, 18, 18, 9, hex(0x5a3a2a));
    for (int i = 0; i < 6; ++i)
        paintRoundTree(img, rng, cx + (i < 3 ? -1 : 1) * rng.range(150, 210), top + 4, rng.range(40, 60),
                       hsv(.3f, .6f, .55f));
    paintBirds(img, rng, 8, S * .05f, S * .4f, hex(0xffffff, .9f));
    for (int i = 0; i < 4; ++i)
        paintCloud(img, rng, rng.range(0, S), rng.range(S * .05f, S * .3f), rng.range(70, 130),
                   hex(0xffffff, .9f));
}

// 37: a swing hanging from a great tree over a sea of flowers.
void paintSwing(Image& img, Rng& rng) {
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x5aa0e8), hex(0xb0dcf8), hex(0xfff0f4)}, S * .5f, .45f, false, seed);
    paintRidge(img, S * .42f, S * .05f, 140, hex(0x9ab8a8), seed + 1);
    paintMeadow(img, rng, S * .48f, 4, hex(0x6a9a4a), hex(0xa8c86a), seed + 2, 0.f);
    const float hues[] = {.95f, .85f, .75f, .12f, .0f};
    for (int band = 0; band < 5; ++band) {
        // Bands start .1S apart but are .14S deep, so neighbouring colours mix where they overlap.
        // Going from the horizon down puts nearer bands over farther ones.
        float base = S * (.5f + .1f * band);
        for (int i = 0; i < 240; ++i) {
            float y = base + rng.range(0, S * .14f), t = (y - S * .48f) / (S * .52f), x = rng.range(0, S);
            Color c = hsv(hues[band] + rng.range(-.03f, .03f), rng.range(.4f, .8f), 1.f);
            // t is 0 at .48S and 1 at the bottom edge, and it drives the flower size. Detailed
            // flowers appear only beyond .4, where they are large enough to be seen; farther ones
            // are plain dots. The random test is skipped for small t, so the number of draws
            // depends on y.
            if (t > .4f && rng.chance(.25f))
                flower(img, rng, x, y, 5 + 12 * t, c);
            else
                img.circle(x, y, 1.5f + 5 * t, c);
        }
    }
    // The tree trunk and a branch reaching across the top, the swing below it.
    float tx = S * .12f;
    img.polygon({{tx - 40, S * .8f}, {tx + 40, S * .8f}, {tx + 22, 0}, {tx - 26, 0}}, hex(0x5a3a24));
    for (float y = 10; y < S * .8f; y += 14)
        img.line(tx - 20 + std::sin(y) * 6, y, tx - 10 + std::sin(y) * 6, y + 10, 2, hex(0x3a2418));
    img.line(tx, S * .1f, S + 20, S * .06f, 24, hex(0x5a3a24));
    for (int i = 0; i < 70; ++i) {
        float x = rng.range(0, S), y = rng.range(0, S * .18f);
        leaf(img, x, y, rng.range(0, 2 * kPi), rng.range(24, 44),
             hsv(rng.range(.25f, .33f), .6f, rng.range(.45f, .7f)));
    }
    float sx = S * .58f, sy = S * .72f;
    img.line(sx - 50, S * .08f, sx - 50, sy, 3, hex(0x8a6a4a));
    img.line(sx + 50, S * .08f, sx + 50, sy, 3, hex(0x8a6a4a));
    // One loop places three garlands. Across the top the beads are 8 pixels apart; down the ropes
    // the same offset is multiplied by 4, giving 14 beads 32 pixels apart that end 416 below the
    // start.
    for (float x = sx - 54; x < sx + 54; x += 8) {
        img.circle(x, S * .08f + 8, 4, hsv(.95f, .4f, 1.f));
        img.circle(sx - 50, S * .08f + (x - sx + 54) * 4, 4, hsv(.12f, .5f, 1.f));
        img.circle(sx + 50, S * .08f + (x - sx + 54) * 4, 4, hsv(.0f, .4f, 1.f));
    }
    img.roundRect(sx, sy, 62, 7, 3, hex(0xa86a3a));
    img.line(sx - 60, sy + 7, sx + 60, sy + 7, 2, hex(0x6a4a2a));
    paintDrift(img, rng, 50, hsv(.93f, .4f, 1.f), 3.5f);
    for (int i = 0; i < 4; ++i)
        butterfly(img, rng.range(S * .3f, S), rng.range(S * .3f, S * .8f), rng.range(9, 14),
                  rng.range(-.5f, .5f), hsv(rng.range(0, 1), .6f, 1.f));
}

// 38: a temple and pagoda among mountains at dusk, the great bell beside it.
void paintMountainTemple(Image& img, Rng& rng) {
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x3a2a5a), hex(0x9a4a6a), hex(0xf0805a), hex(0xffc080)}, S * .55f, .5f, false, seed);
    paintSun(img, S * .3f, S * .42f, S * .06f, hex(0xffe0a0));
    paintBirds(img, rng, 10, S * .08f, S * .3f, hex(0x2a1a2a));
    paintRidge(img, S * .4f, S * .12f, 100, hex(0x8a5a7a), seed + 1);
    paintRidge(img, S * .52f, S * .08f, 80, hex(0x5a3a5a), seed + 2);
    // The temple's mountain rises on the right.
    img.fillBelow(
        [&](float x) {
            // The summit is at .68S across and .38S down, and the slope drops by .3S at a distance
            // of .3S on either side. The noise term makes the outline uneven.
            return S * .38f + std::pow(std::fabs(x - S * .68f) / (S * .3f), 1.6f) * S * .3f +
                   20 * fbm(x / 40.f, 3, 3, seed + 3);
        },
        [&](float x, float y) {
            Color c = mix(hex(0x5a3a52), hex(0x3a2a3a), clamp01((y - S * .38f) / (S * .4f)));
            float rock = fbm(x / 16.f, y / 10.f, 4, seed + 4);
            c = scale(c, .7f + .6f * rock);
            return noise(x / 7.f, y / 5.f, seed + 6) > .72f ? lighten(c, .25f) : c;
        });
    for (float x = S * .35f; x < S; x += rng.range(10, 22)) {
        // This is the mountain's profile again, with a fixed 14 pixels in place of the noise, so
        // the trees stay close to the rough surface. If the profile above changes, this line has
        // to change with it.
        float base = S * .38f + std::pow(std::fabs(x - S * .68f) / (S * .3f), 1.6f) * S * .3f + 14;
        paintPine(img, x, base, rng.range(26, 50), hex(0x1e1824));
    }
    // The base is .02S below the summit line, so the pagoda looks set into the mountain, and it is
    // painted after the pines so that they don't hide it.
    pagoda(img, S * .68f, S * .4f, S * .3f, hex(0xc85a3a), hex(0x2a1a22));
    // Mist bands and the stone steps below.
    for (int i = 0; i < 5; ++i)
        img.roundRect(rng.range(0, S), S * (.62f + .06f * i), rng.range(120, 260), 10, 10,
                      Color{1, .9f, .9f, .15f}, 12.f);
    // Flagstones of the courtyard.
    img.fill(
        0, S * .8f, S, S, [=](float, float y) { return S * .8f - y; },
        [&](float x, float y) {
            float row = std::floor((y - S * .8f) / 22.f);
            // Each row is shifted by 37 pixels against stones 54 wide, so the upright joints don't
            // line up from row to row. The joint test below must use the same shift, or the dark
            // lines would miss the edges of the tinted stones.
            float col = std::floor((x + row * 37.f) / 54.f);
            bool joint = std::fmod(y - S * .8f, 22.f) < 2.f || std::fmod(x + row * 37.f, 54.f) < 2.f;
            Color c = mix(hex(0x6a5a62), hex(0x4a3a46), noise(col * 1.7f, row * 2.3f, seed + 5));
            c = scale(c, .85f + .25f * noise(x / 4.f, y / 4.f, seed + 7));
            return joint ? darken(c, .45f) : c;
        });
    for (int k = 0; k < 8; ++k) {
        // The steps widen from a half-width of 40 to 138 as they come nearer. They are 14 high and
        // 17 apart, so 3 pixels of courtyard show between them as a shadow line.
        float y = S * .8f + k * 17, half = 40 + k * 14;
        img.roundRect(S * .3f, y + 8, half, 7, 1, scale(hex(0x8a7a7a), .8f + .03f * k));
    }
    for (float lx : {S * .55f, S * .9f}) {
        img.roundRect(lx, S * .92f, 10, 26, 2, hex(0x8a7a72));
        img.roundRect(lx, S * .86f, 16, 12, 3, hex(0x6a5a52));
        glowDot(img, lx, S * .86f, 5, hex(0xffc060));
    }
    // The bell pavilion.
    float bx = S * .14f, by = S * .8f;
    for (float k : {-50.f, 50.f}) img.line(bx + k, by, bx + k, by - 120, 7, hex(0x8a2a1a));
    std::vector<Pt> roof;
    for (int k = 0; k <= 12; ++k) {
        float t = k / 12.f;
        // The same curve as the pagoda's eaves, at a fixed size: flat in the middle, with tips 20
        // pixels higher.
        roof.push_back({bx - 90 + 180 * t, by - 118 - std::pow(std::fabs(2 * t - 1), 3.f) * 20});
    }
    roof.push_back({bx + 40, by - 160});
    roof.push_back({bx - 40, by - 160});
    img.polygon(roof, hex(0x2a1a22));
    img.line(bx, by - 118, bx, by - 100, 3, hex(0x3a2a1a));
    img.fill(
        bx - 34, by - 100, bx + 34, by - 30,
        [=](float x, float y) {
            float t = (y - (by - 100)) / 70.f;
            // The bell is the overlap of a flaring outline and a top and bottom limit. Its
            // half-width grows from 18 to 32 with the square of t, so the flare gathers near the
            // rim and still fits the box of 34.
            return std::max(std::fabs(x - bx) - (18 + 14 * t * t), std::max(by - 100 - y, y - by + 30));
        },
        [=](float x, float) { return mix(hex(0xd8a84a), hex(0x8a5a2a), (x - bx + 34) / 68.f); });
    img.line(bx - 30, by - 40, bx + 30, by - 40, 2, hex(0x6a4a1a));
    img.line(bx - 24, by - 70, bx + 24, by - 70, 2, hex(0x6a4a1a));
}

// 39: the Great Wall winding over green ridges into the distance.
void paintGreatWall(Image& img, Rng& rng) {
    const float S = float(img.w);
    uint32_t seed = uint32_t(rng.next());
    paintSky(img, {hex(0x4a88d0), hex(0x9ac4ea), hex(0xeef4f0)}, S * .4f, .5f, false, seed);
    paintRidge(img, S * .3f, S * .08f, 110, hex(0x9ab0c0), seed + 1);
    paintRidge(img, S * .4f, S * .1f, 90, hex(0x6a8a7a), seed + 2);
    // The base, height, width and seed of this ridge and the next are repeated in the ridgeAt
    // calls for the walls and towers further down. Changing them here alone would leave the wall
    // floating above the hills or buried in them.
    paintRidge(img, S * .55f, S * .12f, 80, hex(0x4a7a4a), seed + 3);
    paintRidge(img, S * .72f, S * .1f, 100, hex(0x3a6a32), seed + 4);
    // The wall follows two ridge lines: a far stretch and a near one that climbs to its towers.
    // Its walkway is lit, its outer face in shade, battlements along the top edge.
    auto wallOn = [&](float base, float amp, float width, uint32_t s, float thick, float x0, float x1) {
        // The wall is built from one upright line per pixel, and the stroke of 1.4 overlaps its
        // neighbours so that no slits show. Its foot is sunk by .3 of the thickness to hide the
        // joint with the hill.
        for (float x = x0; x <= x1; x += 1.f) {
            float y = ridgeAt(x, base, amp, width, s) + thick * .3f;
            img.line(x, y, x, y - thick, 1.4f,
                     scale(hex(0xa89878), .85f + .25f * noise(x / 3.f, y / 3.f, s)));
            img.line(x, y - thick, x, y - thick * 1.25f, 1.4f, hex(0xd8ccb0));
            // Battlements repeat every .9 of the thickness and fill half of that: for the near
            // wall, 9 pixels on and 9 off. Tying them to thick keeps the far wall in proportion.
            if (std::fmod(x, thick * .9f) < thick * .45f)
                img.line(x, y - thick * 1.25f, x, y - thick * 1.6f, 1.4f, hex(0x9a8a6a));
            if (std::fmod(x, thick * 2.2f) < 1.f) img.line(x, y, x, y - thick, 1.f, hex(0x7a6a52));
        }
    };
    // Here ty is the foot and w the half-width, and the other measures follow from w, so the same
    // code serves the small far towers and the large near ones. The body is 2.4w high.
    auto tower = [&](float tx, float ty, float w) {
        img.fill(
            tx - w, ty - w * 2.4f, tx + w, ty,
            [=](float x, float y) { return sdRoundRect(x, y, tx, ty - w * 1.2f, w, w * 1.2f, 1); },
            [=](float x, float y) {
                Color c = mix(hex(0xc8b898), hex(0x8a7a5a), (x - tx + w) / (2 * w));
                bool joint = std::fmod(y, 6.f) < .8f;
                return joint ? darken(c, .15f) : c;
            });
        for (float k = -w; k < w; k += w * .5f)
            img.roundRect(tx + k + w * .12f, ty - w * 2.5f, w * .12f, w * .15f, 0, hex(0xa89878));
        img.roundRect(tx, ty - w * .7f, w * .25f, w * .4f, w * .2f, hex(0x3a2a1a));
        img.roundRect(tx - w * .5f, ty - w * 1.7f, w * .12f, w * .2f, 1, hex(0x3a2a1a));
        img.roundRect(tx + w * .5f, ty - w * 1.7f, w * .12f, w * .2f, 1, hex(0x3a2a1a));
    };
    // The far stretch is 9 thick with towers of half-width 11; the near one is 20 and 30. This
    // difference carries the sense of distance, and painting the far stretch first lets the near
    // one overlap it.
    wallOn(S * .55f, S * .12f, 80, seed + 3, 9, 0, S);
    for (float tx : {S * .15f, S * .5f, S * .85f})
        tower(tx, ridgeAt(tx, S * .55f, S * .12f, 80, seed + 3) + 3, 11);
    wallOn(S * .72f, S * .1f, 100, seed + 4, 20, 0, S);
    for (float tx : {S * .3f, S * .8f}) tower(tx, ridgeAt(tx, S * .72f, S * .1f, 100, seed + 4) + 6, 30);
    paintMeadow(img, rng, S * .9f, S * .03f, hex(0x2a5a22), hex(0x5a8a3a), seed + 5, 1.f);
    for (int i = 0; i < 16; ++i)
        paintRoundTree(img, rng, rng.range(0, S), rng.range(S * .85f, S * 1.02f), rng.range(40, 70),
                       hsv(rng.range(.22f, .32f), .6f, .45f));
    paintBirds(img, rng, 6, S * .05f, S * .25f, hex(0x2a2a3a));
}

// 40: the full moon over the rooftops, red lanterns and mooncakes for the family.
void paintMoonFestival(Image& img, Rng& rng) {
    // paintLanterns fills in the scene and draws from rng first; the plate and cakes use no random
    // values and are simply laid over it.
    paintLanterns(img, rng, 5);
    const float S = float(img.w);
    // Mooncakes on a plate at the front.
    float px = S * .5f, py = S * .93f;
    img.ellipse(px, py, 150, 26, hex(0xf4f0e8));
    for (int k = 0; k < 3; ++k) {
        // The cakes stand 80 apart and reach 44 to either side, so the outer ones end 124 from the
        // centre, within the plate's 150.
        float x = px - 80 + 80 * k, y = py - 14;
        // A darker ellipse 8 pixels lower is painted first; what still shows beneath the lighter
        // top becomes the side of the cake.
        img.ellipse(x, y + 8, 44, 14, hex(0x9a5a22));
        img.ellipse(x, y, 44, 16, hex(0xd89a4a));
        ring(img, x, y, 30, 2, hex(0xa8682a));
        for (int p = 0; p < 8; ++p) {
            float a = p * kPi / 4;
            // The eight dots lie on an ellipse of 20 by 7 rather than a circle, to match the
            // cake's flattened top.
            img.circle(x + std::cos(a) * 20, y + std::sin(a) * 7, 3, hex(0xb87838));
        }
    }
}

}  // namespace art
