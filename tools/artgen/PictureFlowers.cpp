// Flowers and leaves, and a flower bed made of them.
#include <array>

#include "PicturePainters.h"

namespace art {

// (cx, cy) is the petal's root, not its middle: the ellipse is centred half a length out along the
// angle. With a half axis of .55 len it starts slightly behind the root and ends at 1.05 len. The
// box of len around the centre holds it at every angle as long as width stays below len.
void petal(Image& img, float cx, float cy, float angle, float len, float width, Color inner, Color outer) {
    float px = cx + std::cos(angle) * len * .5f, py = cy + std::sin(angle) * len * .5f;
    img.fill(
        px - len, py - len, px + len, py + len,
        [=](float x, float y) {
            Pt q = toLocal(x, y, px, py, angle);
            return sdEllipse(q.x, q.y, 0, 0, len * .55f, width);
        },
        [=](float x, float y) {
            float t = clamp01(std::hypot(x - cx, y - cy) / len);
            Pt q = toLocal(x, y, px, py, angle);
            Color c = mix(inner, outer, t);
            // A midrib about 1.4 px wide, starting a quarter of the way out.
            if (std::fabs(q.y) < .7f && t > .25f) c = darken(c, .12f);
            return c;
        });
}

// Two rings of petals, the shorter one painted second so that it lies on top, then the centre and
// its seeds.
void flower(Image& img, Rng& rng, float cx, float cy, float r, Color c) {
    int n = rng.irange(5, 9);
    float rot = rng.range(0, kPi);
    Color inner = darken(c, .25f), outer = lighten(c, .35f);
    for (int layer = 0; layer < 2; ++layer)
        for (int k = 0; k < n; ++k) {
            // The second ring is turned by half a petal step, so its petals cover the gaps of the
            // first. The factor 7 / n below keeps the ring equally full: 5 petals are 1.4 times as
            // wide as 7 would be.
            float a = rot + 2 * kPi * (k + .5f * layer) / n;
            petal(img, cx, cy, a, r * (1.f - .35f * layer), r * (.32f - .05f * layer) * (7.f / n),
                  layer ? lighten(inner, .2f) : inner, layer ? lighten(outer, .2f) : outer);
        }
    Color centre = hsv(rng.range(.1f, .15f), .85f, .95f);
    img.circle(cx, cy, r * .24f, darken(centre, .3f));
    img.circle(cx, cy, r * .2f, centre);
    for (int k = 0; k < 10; ++k) {
        // Steps of 2.4 radians, about 137.5 degrees, wind the seeds into a spiral, and the square
        // root spaces them evenly by area.
        float a = k * 2.4f, d = r * .13f * std::sqrt((k + .5f) / 10.f);
        img.circle(cx + std::cos(a) * d, cy + std::sin(a) * d, r * .03f + .6f, darken(centre, .45f));
    }
}

void leaf(Image& img, float cx, float cy, float angle, float len, Color c) {
    float px = cx + std::cos(angle) * len * .5f, py = cy + std::sin(angle) * len * .5f;
    img.fill(
        px - len, py - len, px + len, py + len,
        [=](float x, float y) {
            Pt q = toLocal(x, y, px, py, angle);
            // Half width as a parabola along the leaf: for len = 50 it is 10 px in the middle, 7.5
            // px at q.x = 12.5 and 0 at the tips. Beyond the tips it goes negative, hence the
            // clamp to 0.
            float w = len * .2f * (1.f - std::pow(q.x / (len * .5f), 2.f));
            return std::max(std::fabs(q.y) - std::max(w, 0.f), std::fabs(q.x) - len * .5f);
        },
        [=](float x, float y) {
            Pt q = toLocal(x, y, px, py, angle);
            Color k = mix(lighten(c, .2f), darken(c, .2f), clamp01(q.y / (len * .2f) * .5f + .5f));
            if (std::fabs(q.y) < .9f) k = lighten(k, .35f);
            // Adding |q.y| to |q.x| slants the lines, and the absolute values mirror them, which
            // gives paired side veins.
            if (std::fabs(std::fmod(std::fabs(q.x) + std::fabs(q.y) * 1.3f, len * .18f)) < 1.f)
                k = lighten(k, .15f);
            return k;
        });
}

void paintFlowers(Image& img, Rng& rng, int variant) {
    const std::array<float, 3> hues[] = {
        {.93f, .97f, .02f}, {.08f, .12f, .02f}, {.62f, .75f, .85f}, {.0f, .55f, .9f}};
    // The width also serves as the vertical range below, so the image is expected to be square.
    const float S = float(img.w);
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
    // variant must not be negative, as the remainder would then index before the table.
    const auto& h = hues[variant % 4];
    for (Pt p : scatter(rng, S, 8, .45f)) {
        Color c = hsv(h[rng.irange(0, 2)] + rng.range(-.02f, .02f), rng.range(.45f, .85f), 1.f);
        float r = rng.range(24, 44);
        softShadow(img, p.x + 4, p.y + 6, r, r, .3f);
        flower(img, rng, p.x, p.y, r, c);
    }
    for (Pt p : scatter(rng, S, 12, .5f)) {
        if (!rng.chance(.4f)) continue;
        float r = rng.range(3, 6);
        Color c = rng.chance(.5f) ? hex(0xffffff) : hsv(h[0], .3f, 1.f);
        // Five petals a fifth of a turn (1.2566 radians) apart. Neighbouring centres are about
        // 1.18 r from each other, so circles of radius .6 r just overlap.
        for (int k = 0; k < 5; ++k)
            img.circle(p.x + std::cos(k * 1.2566f) * r, p.y + std::sin(k * 1.2566f) * r, r * .6f, c);
        // The petals end .4 r from the middle, so a centre of .45 r laps over their inner edges.
        img.circle(p.x, p.y, r * .45f, hex(0xffd040));
    }
}

}  // namespace art
