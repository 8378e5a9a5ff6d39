// Pieces the themed pictures are built from: ridges, meadows, trees, houses, clouds, sky lights.
#include <array>

#include "PicturePainters.h"

namespace art {

// Height of the crest line at x, as an image y, so smaller is higher. With fbm in 0..1 the result
// stays within base +- 1.2 amp: base 300 and amp 50 give 240 to 360. The second noise coordinate
// is fixed, so equal arguments always give the same curve and other code can find the crest again.
float ridgeAt(float x, float base, float amp, float width, uint32_t seed) {
    return base + amp * (fbm(x / width, 0.37f, 5, seed) - .5f) * 2.4f;
}

void paintRidge(Image& img, float base, float amp, float width, Color col, uint32_t seed, float snow) {
    const float S = float(img.w);
    auto top = [=](float x) { return ridgeAt(x, base, amp, width, seed); };
    img.fillBelow(top, [=](float x, float y) {
        float t = top(x);
        // The lighter tint at the crest fades to the plain colour over a tenth of the image width,
        // 60 px for an image 600 wide.
        Color c = mix(lighten(col, .2f), col, clamp01((y - t) / (S * .1f)));
        float tex = fbm(x / 20.f, y / 13.f, 3, seed + 5);
        // Light from the left: slopes facing it are brighter near the crest, so every ridge shows
        // its folds; deeper down the texture alone carries it (no vertical streaks).
        float slope = (top(x + 10.f) - top(x - 10.f)) / 20.f;
        // Falls from 1 at the crest to about .37 at .06 S below it, 36 px for S = 600, which
        // confines the slope term to the upper edge.
        float nearCrest = std::exp(-(y - t) / (S * .06f));
        c = scale(c, .84f + .28f * tex + std::clamp(slope, -1.f, 1.f) * .1f * nearCrest);
        // The snow line is measured from base, not from the local crest, so only peaks that rise
        // above it turn white. A snow of .25 puts it at base - .5 amp and .5 puts it at base; the
        // texture makes it ragged by up to 12 px either way.
        if (snow > 0.f && y < base - amp * (1.f - 2.f * snow) + (tex - .5f) * 24.f)
            c = mix(c, hex(0xfdfaff), .8f - .2f * clamp01(-slope * .05f));
        return c;
    });
}

void paintMeadow(Image& img, Rng& rng, float base, float amp, Color a, Color b, uint32_t seed, float blades) {
    const float S = float(img.w);
    auto top = [=](float x) { return ridgeAt(x, base, amp, S * .4f, seed); };
    img.fillBelow(top, [=](float x, float y) {
        float n = fbm(x / 60.f, y / 30.f, 4, seed + 1);
        Color c = mix(a, b, n);
        return scale(c, .82f + .34f * noise(x / 5.f, y / 3.f, seed + 2));
    });
    // Without blades only the ground is painted and rng is left untouched, so later draws from it
    // do not shift.
    if (blades <= 0.f) return;
    // A higher blades value shrinks the step: 1 gives 2 to 6 px between blades, 2 gives 1 to 3 px.
    for (float x = rng.range(0, 4); x < S; x += rng.range(2.f, 6.f) / blades) {
        float b0 = top(x) + rng.range(0, 6), h = rng.range(8, 22);
        img.line(x, b0, x + rng.range(-5, 5), b0 - h, rng.range(1.f, 2.f), lighten(b, rng.range(.05f, .3f)));
    }
    // Tufts over the whole field, larger towards the front, so no patch of ground is plain.
    int tufts = int(S * (S - base) / 900.f * blades);
    for (int i = 0; i < tufts; ++i) {
        float x = rng.range(0, S), y = rng.range(base, S + 10);
        if (y < top(x) + 6) continue;
        // t runs from 0 at base to about 1 at the bottom edge, so tufts grow from 5 to about 19
        // px. The max avoids dividing by zero when base reaches the edge.
        float t = (y - base) / std::max(1.f, S - base), h = 5 + 14 * t;
        Color c = rng.chance(.5f) ? lighten(b, rng.range(.1f, .35f)) : darken(a, rng.range(.1f, .3f));
        for (int k = -1; k <= 1; ++k)
            img.line(x, y, x + k * h * .35f + rng.range(-2, 2), y - h * rng.range(.7f, 1.f), 1.f + t, c);
    }
}

void paintMoon(Image& img, float cx, float cy, float r) {
    paintSun(img, cx, cy, r, hex(0xfff6d8));
    // Offset x, offset y and radius, all as fractions of r. Each crater ends within .63 r of the
    // centre, well inside the disc.
    const float craters[][3] = {{-.35f, -.2f, .22f}, {.3f, .25f, .18f}, {.1f, -.45f, .12f}, {-.1f, .4f, .1f}};
    for (auto& c : craters)
        img.circle(cx + c[0] * r, cy + c[1] * r, c[2] * r, Color{.85f, .78f, .6f, .35f}, 2.f);
}

// A cloud is a row of overlapping circles cut flat at the bottom. w is the scale of everything,
// and puffs in the middle are the largest because their radius follows half a sine wave.
void paintCloud(Image& img, Rng& rng, float cx, float cy, float w, Color c) {
    int puffs = rng.irange(5, 8);
    std::vector<std::array<float, 3>> p;
    for (int i = 0; i < puffs; ++i) {
        float t = (i + .5f) / puffs;
        float r = w * (.16f + .14f * std::sin(t * kPi)) * rng.range(.85f, 1.15f);
        p.push_back({cx - w * .45f + w * .9f * t, cy - r * .5f + rng.range(-w * .03f, w * .03f), r});
    }
    float bottom = cy + w * .08f;
    auto sdf = [=](float x, float y) {
        float d = y - bottom;
        float m = 1e9f;
        for (auto& q : p) m = std::min(m, sdCircle(x, y, q[0], q[1], q[2]));
        // The min above joins the circles into one shape; this max keeps only the part above the
        // bottom line.
        return std::max(m, d);
    };
    // Grey-blue underneath, bright on top, with soft billows so a cloud never reads as one flat shape.
    Color under = mix(c, Color{.62f, .68f, .8f, c.a}, .45f);
    img.fill(
        cx - w, cy - w * .6f, cx + w, bottom + 2, sdf,
        [=](float x, float y) {
            float t = clamp01((bottom - y) / (w * .38f));
            float billow = 1e9f;
            // Distance to the nearest puff in units of its radius, measured from a point a quarter
            // radius above its centre. Values near 1 lie between puffs and are darkened by up to 6
            // percent.
            for (auto& q : p) billow = std::min(billow, std::hypot(x - q[0], y - q[1] + q[2] * .25f) / q[2]);
            Color k = mix(under, lighten(c, .2f), t);
            return mix(k, darken(k, .1f), smooth(.55f, 1.f, billow) * .6f);
        },
        1.5f);
}

void paintStars(Image& img, Rng& rng, int count, float bottom) {
    for (int i = 0; i < count; ++i) {
        float x = rng.range(0, float(img.w)), y = rng.range(0, bottom);
        float r = rng.range(.6f, 1.9f);
        // Stars fade towards the horizon: at y = bottom their alpha is down to 40 percent. bottom
        // is a divisor here and must not be 0.
        Color c = hsv(rng.range(.08f, .65f), rng.range(0, .25f), 1.f,
                      rng.range(.45f, 1.f) * (1.f - .6f * y / bottom));
        img.circle(x, y, r, c);
        // Radii run from .6 to 1.9, so roughly a quarter of the stars get the cross-shaped glint.
        if (r > 1.6f) {
            img.line(x - 6, y, x + 6, y, .8f, alpha(c, .5f));
            img.line(x, y - 6, x, y + 6, .8f, alpha(c, .5f));
        }
    }
}

// Painted from the widest and faintest disc to the small bright core, since each one covers part
// of the last.
void glowDot(Image& img, float x, float y, float r, Color c) {
    img.circle(x, y, r * 4.f, alpha(c, .18f), r * 3.f);
    img.circle(x, y, r * 1.8f, alpha(c, .4f), r);
    img.circle(x, y, r, lighten(c, .6f));
}

void paintRoundTree(Image& img, Rng& rng, float x, float base, float h, Color leaves) {
    float trunkW = std::max(2.f, h * .07f);
    Color bark = hex(0x5a3a22);
    img.line(x, base, x, base - h * .55f, trunkW, bark);
    img.line(x, base - h * .35f, x - h * .16f, base - h * .6f, trunkW * .6f, bark);
    img.line(x, base - h * .4f, x + h * .18f, base - h * .62f, trunkW * .6f, bark);
    // The crown is centred .65 h up and its ring of blobs reaches at most 1.05 R higher, so the
    // tree ends at about h: for h = 100, R is 33 and the top is at 99.65.
    float cy = base - h * .65f, R = h * .33f;
    int blobs = rng.irange(6, 10);
    uint32_t s = uint32_t(rng.next());
    for (int i = 0; i < blobs; ++i) {
        float a = 2 * kPi * i / blobs + rng.range(-.3f, .3f);
        float bx = x + std::cos(a) * R * .55f, by = cy + std::sin(a) * R * .45f,
              br = R * rng.range(.45f, .6f);
        img.fill(
            bx - br, by - br, bx + br, by + br,
            [=](float px, float py) { return sdCircle(px, py, bx, by, br); },
            [=](float px, float py) {
                // Shaded relative to the centre of the crown, not of the blob, so the light runs
                // smoothly across all blobs from upper left to lower right.
                float l = clamp01(.5f + ((x - px) * .5f + (cy - py)) / (R * 2.2f));
                Color c = mix(darken(leaves, .35f), lighten(leaves, .3f), l);
                return scale(c, .85f + .3f * noise(px / 4.f, py / 4.f, s));
            });
    }
    // Inner clumps, each lit on its upper left, so the crown reads as leaves and not a disc.
    for (int i = 0; i < blobs; ++i) {
        float bx = x + rng.range(-R * .45f, R * .45f), by = cy + rng.range(-R * .5f, R * .25f),
              br = R * rng.range(.28f, .42f);
        img.fill(
            bx - br, by - br, bx + br, by + br,
            [=](float px, float py) {
                return sdCircle(px, py, bx, by, br) + (noise(px / 5.f, py / 5.f, s + 2) - .5f) * br * .4f;
            },
            [=](float px, float py) {
                float l = clamp01(.55f + ((bx - px) * .6f + (by - py)) / (br * 2.4f));
                Color c = mix(darken(leaves, .2f), lighten(leaves, .35f), l);
                return scale(c, .85f + .3f * noise(px / 3.f, py / 3.f, s + 1));
            });
    }
}

// Grows the tree with an explicit stack instead of recursion: each branch is drawn, then pushes
// two or three children that start at its end. Blossoms wait until all wood is painted, so no
// branch covers them.
void paintBlossomTree(Image& img, Rng& rng, float x, float base, float h, Color blossom) {
    Color bark = hex(0x4a2a22);
    struct Branch {
        float x, y, a, len, w;
    };
    std::vector<Branch> stack{
        {x, base, -kPi * .5f + rng.range(-.1f, .1f), h * .38f, std::max(3.f, h * .06f)}};
    std::vector<Pt> tips;
    while (!stack.empty()) {
        Branch b = stack.back();
        stack.pop_back();
        float ex = b.x + std::cos(b.a) * b.len, ey = b.y + std::sin(b.a) * b.len;
        img.line(b.x, b.y, ex, ey, b.w, bark);
        // Children are .62 to .78 times as long as their parent, so the loop must end: from .38 h
        // it takes four to six generations to fall below .09 h. Raising the factor to 1 or more
        // could keep it running forever.
        if (b.len < h * .09f) {
            tips.push_back({ex, ey});
            continue;
        }
        int kids = rng.chance(.3f) ? 3 : 2;
        for (int k = 0; k < kids; ++k)
            stack.push_back(
                {ex, ey, b.a + rng.range(-.75f, .75f), b.len * rng.range(.62f, .78f), b.w * .68f});
    }
    for (Pt t : tips)
        for (int k = 0; k < 16; ++k) {
            float px = t.x + rng.range(-h * .1f, h * .1f), py = t.y + rng.range(-h * .08f, h * .08f);
            float r = std::min(9.f, rng.range(h * .012f, h * .026f)) + 1.f;
            Color c = mix(blossom, hex(0xffffff), rng.range(0, .45f));
            img.circle(px, py, r, darken(c, .08f));
            // A paler spot shifted to the upper left gives each blossom some volume.
            img.circle(px - r * .25f, py - r * .25f, r * .6f, lighten(c, .2f));
        }
}

namespace {

// A house's wall: the box from (x, top) to (x + w, base), corners barely rounded.
float sdWall(float px, float py, float x, float top, float w, float base) {
    return sdRoundRect(px, py, x + w * .5f, (top + base) * .5f, w * .5f, (base - top) * .5f, 1.f);
}

}  // namespace

// h is the height of the walls alone; the roof adds another .7 h above them and sticks out by .1 w
// on either side. base is the ground line, where the walls and the door end.
void paintHouse(Image& img, Rng& rng, float x, float base, float w, float h, Color wall, Color roof,
                bool lit) {
    float top = base - h;
    img.fill(
        x, top, x + w, base, [=](float px, float py) { return sdWall(px, py, x, top, w, base); },
        [=](float px, float py) {
            Color c = mix(lighten(wall, .12f), darken(wall, .1f), (px - x) / w);
            return scale(c, .94f + .1f * noise(px / 3.f, py / 3.f, 5));
        });
    float rh = h * .7f;
    img.polygon({{x - w * .1f, top + 1}, {x + w * 1.1f, top + 1}, {x + w * .5f, top - rh}}, roof);
    img.line(x - w * .1f, top + 1, x + w * .5f, top - rh, 2.f, darken(roof, .3f));
    img.line(x + w * 1.1f, top + 1, x + w * .5f, top - rh, 2.f, darken(roof, .3f));
    for (float ly = top - rh * .7f; ly < top; ly += 5.f) {
        // Half width of the roof at this row: 0 at the peak, .6 w at the eaves. The first row, 30
        // percent down, gets .18 w.
        float half = (ly - (top - rh)) / rh * w * .6f;
        img.line(x + w * .5f - half, ly, x + w * .5f + half, ly, .8f, darken(roof, .15f));
    }
    Color win = lit ? hex(0xffd27a) : hex(0x9ad0f0);
    img.roundRect(x + w * .5f, base - h * .22f, w * .11f, h * .22f, 1.5f, darken(wall, .5f));
    for (float wx : {x + w * .22f, x + w * .78f}) {
        img.roundRect(wx, top + h * .38f, w * .1f, h * .13f, 1.f, darken(win, .05f));
        // The bars span .25 h to .51 h, exactly the height of the pane, which is centred at .38 h.
        img.line(wx, top + h * .25f, wx, top + h * .51f, 1.f, darken(wall, .3f));
        img.line(wx - w * .1f, top + h * .38f, wx + w * .1f, top + h * .38f, 1.f, darken(wall, .3f));
    }
    // The chimney is painted over the roof: its foot lies on the slope and its top rises above it.
    if (rng.chance(.5f))
        img.roundRect(x + w * .75f, top - rh * .55f, w * .06f, rh * .3f, 1, darken(wall, .3f));
}

void paintTiledHouse(Image& img, Rng& rng, float x, float base, float w, float h, Color wall, Color roof) {
    float top = base - h;
    img.fill(
        x, top, x + w, base, [=](float px, float py) { return sdWall(px, py, x, top, w, base); },
        [=](float px, float py) {
            float stain = fbm(px / 25.f, py / 18.f, 3, 77);
            return scale(wall, .8f + .25f * stain);
        });
    std::vector<Pt> eave;
    for (int k = 0; k <= 16; ++k) {
        float t = k / 16.f;
        // The fourth power lifts only the outer ends of the eave: .2 h at the tips, but just .0125
        // h a quarter of the way in.
        eave.push_back(
            {x - w * .12f + w * 1.24f * t, top + 3 - std::pow(std::fabs(2 * t - 1), 4.f) * h * .2f});
    }
    float rt = top - h * .32f;
    // The eave runs left to right, so the upper edge is added right to left; the other order would
    // make the outline cross itself.
    eave.push_back({x + w * .85f, rt});
    eave.push_back({x + w * .15f, rt});
    img.polygon(eave, roof);
    for (float rx = x + w * .1f; rx < x + w * .9f; rx += 4.f)
        img.line(rx, rt + 2, rx, top, .8f, lighten(roof, .15f));
    img.line(x + w * .12f, rt, x + w * .88f, rt, 2.5f, darken(roof, .4f));
    // One window per 34 px of wall, but at least one: a 100 px house gets two, at a quarter and
    // three quarters of its width.
    int windows = std::max(1, int(w / 34.f));
    for (int i = 0; i < windows; ++i) {
        float wx = x + w * (i + .5f) / windows;
        img.roundRect(wx, top + h * .45f, w * .08f + 2, h * .15f, 1.f, darken(wall, .55f));
        for (float k = -1; k <= 1; k += 1)
            img.line(wx + k * w * .04f, top + h * .3f, wx + k * w * .04f, top + h * .6f, .8f, hex(0x8a6a4a));
    }
    if (rng.chance(.7f)) img.roundRect(x + w * .5f, base - h * .15f, w * .08f, h * .15f, 1.f, hex(0x3a2a20));
}

void paintRainbow(Image& img, float cx, float cy, float r, float width, float opacity) {
    const uint32_t bands[] = {0xe8403a, 0xf08a2a, 0xf6d040, 0x5ab84a, 0x3a8ad8, 0x6a4ab8};
    float bw = width / 6.f;
    // Bands step inwards from red to violet: a width of 60 gives radii r, r - 10 and so on to r -
    // 50. The extra .6 px makes neighbours overlap, so no background shows between them.
    for (int i = 0; i < 6; ++i) ring(img, cx, cy, r - bw * i, bw + .6f, hex(bands[i], opacity), 1.5f);
}

// Scatters small turned ellipses over the whole image. The box of s around each one holds it at
// any angle, because s is its longer half axis.
void paintDrift(Image& img, Rng& rng, int count, Color c, float size) {
    for (int i = 0; i < count; ++i) {
        float x = rng.range(0, float(img.w)), y = rng.range(0, float(img.h)), a = rng.range(0, 2 * kPi);
        float s = size * rng.range(.6f, 1.3f);
        Color k = mix(c, hex(0xffffff), rng.range(0, .4f));
        img.fill(
            x - s, y - s, x + s, y + s,
            [=](float px, float py) {
                Pt q = toLocal(px, py, x, y, a);
                return sdEllipse(q.x, q.y, 0, 0, s, s * .55f);
            },
            [=](float px, float py) {
                Pt q = toLocal(px, py, x, y, a);
                return mix(lighten(k, .3f), darken(k, .1f), clamp01(q.x / s * .5f + .5f));
            });
    }
}

}  // namespace art
