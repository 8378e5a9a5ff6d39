/*
 * Paints the sprites of the game's UI as small images, from signed distance functions and
 * gradients. One table, built on first use, pairs each sprite name with its canvas size, optional
 * stretch borders and a painter callback; the name list and the lookup both read it, so they agree
 * on names and order. Painting happens per request: the lookup finds the entry, makes a
 * transparent canvas of its size and hands it to the callback. The callbacks compose shared pieces
 * (badge, button, coin, tick), and later strokes cover earlier ones, so statement order is layer
 * order. Coordinates are pixels with y growing downwards.
 */
#include "UiAtlas.h"

#include <functional>
#include <map>

#include "PicturePainters.h"

namespace art {

namespace {

// The house palette: cream paper, orange and red with brown ink.
const Color kCream = hex(0xfff4e0);
const Color kPaper = hex(0xfffaf2);
const Color kOrange = hex(0xff9a2e);
const Color kDeepOrange = hex(0xf06a1a);
const Color kRed = hex(0xe8402a);
const Color kBrown = hex(0x8a4a1a);
const Color kGold = hex(0xffc83a);
const Color kGreen = hex(0x4cbf3a);
// Opaque by itself; callers thin it with alpha(), which multiplies, so alpha(kShadow, .35f) has an
// alpha of .35.
const Color kShadow = {.35f, .14f, 0, 1};

using Sdf = std::function<float(float, float)>;
using Paint = std::function<Color(float, float)>;

// The colour is captured by value, so the returned paint stays valid after this call.
Paint flat(Color c) {
    return [c](float, float) { return c; };
}
// Vertical gradient that holds the end colours outside y0..y1. With y0 = 20 and y1 = 140, y = 80
// gives an even mix. y0 and y1 must differ, because their difference is the divisor.
Paint vgrad(Color top, Color bottom, float y0, float y1) {
    return [=](float, float y) { return mix(top, bottom, clamp01((y - y0) / (y1 - y0))); };
}

// Uses the whole canvas as the box, so callers need not work out the bounds of their shape. The
// price is one distance evaluation per pixel, which suits small sprites; background() passes tight
// boxes instead.
void fillAll(Image& img, const Sdf& sdf, const Paint& paint, float soft = 1.f) {
    img.fill(0, 0, float(img.w), float(img.h), sdf, paint, soft);
}

// A shape with a soft drop shadow, an ink outline and a gloss on its upper half.
void badge(Image& img, const Sdf& sdf, const Paint& paint, Color outline, float outlineW, float shadow = .35f,
           float gloss = .3f) {
    // Sampling the shape at y - 3 moves it 3 px down, and subtracting outlineW grows it to the
    // size of the outlined shape. A softness of 4 spreads the edge from 2 px inside to 2 px
    // outside. Canvases need spare room at the bottom for this.
    if (shadow > 0)
        fillAll(
            img, [&](float x, float y) { return sdf(x, y - 3.f) - outlineW; }, flat(alpha(kShadow, shadow)),
            4.f);
    // The outline is the whole grown shape, not a band: the body painted next covers all but the
    // outer outlineW pixels. Swapping the two fills would bury the body. The width is even only
    // where sdf is close to a true distance.
    if (outlineW > 0)
        fillAll(
            img, [&](float x, float y) { return sdf(x, y) - outlineW; }, flat(outline));
    fillAll(img, sdf, paint);
    // The gloss needs the vertical extent of a shape known only by its distance function, so it is
    // found by scanning every row and every second column. If no sample lies inside, top and
    // bottom keep their start values, and the 3 px inset below leaves nothing to paint.
    if (gloss > 0) {
        float top = 1e9f, bottom = -1e9f;
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; x += 2)
                if (sdf(x + .5f, y + .5f) < 0)
                    top = std::min(top, float(y)), bottom = std::max(bottom, float(y));
        // For the calendar card, centred at y = 74 with half height 68, the rows inside run from 6
        // to 141, so mid = 6 + 135 * .45 = 66.75.
        float mid = top + (bottom - top) * .45f;
        // The larger of two distances is the overlap of two shapes: here the body shrunk by 3 px
        // and everything above mid. The inset leaves a rim of plain body colour around the gloss.
        fillAll(
            img, [&](float x, float y) { return std::max(sdf(x, y) + 3.f, y - mid); },
            [=](float, float y) {
                // White fades from the full gloss strength at the top row to almost nothing at
                // mid. The + 1 keeps the divisor above zero for a shape one row high, where mid
                // equals top.
                return Color{1, 1, 1, gloss * (1.f - clamp01((y - top) / (mid - top + 1)))};
            });
    }
}

// Glossy button body that fills the sprite; the lower lip makes it look pressable.
void button(Image& img, Color base) {
    float W = float(img.w), H = float(img.h);
    // Leaves 6 px at each side, 4 above and 14 below for the lip and the shadow. On a 200 by 88
    // sprite this gives hw = 94, hh = 35, cy = 39 and r = 31.5: the body spans y 4 to 74, the lip
    // reaches 79 and the shadow 82 plus its soft edge.
    float hw = W * .5f - 6, hh = (H - 18) * .5f, cx = W * .5f, cy = 4 + hh, r = std::min(hh * .9f, hw);
    img.roundRect(cx, cy + 8, hw, hh, r, alpha(kShadow, .3f), 5.f);
    // The lip is the body's own shape moved down 5 px and darkened; the body painted next hides
    // all but its lower edge, so it has to come first.
    img.roundRect(cx, cy + 5, hw, hh, r, darken(base, .35f));
    img.fill(
        0, 0, W, H, [=](float x, float y) { return sdRoundRect(x, y, cx, cy, hw, hh, r); },
        vgrad(lighten(base, .3f), darken(base, .05f), cy - hh, cy + hh));
    // A highlight in the upper half of the body. Its alpha is .4 at the body's top edge and falls
    // to zero at cy; on an 88 px high button, y = 22 gives about .19.
    img.fill(
        0, 0, W, H,
        [=](float x, float y) { return sdRoundRect(x, y, cx, cy - hh * .48f, hw - 8, hh * .4f, r * .6f); },
        [=](float, float y) {
            return Color{1, 1, 1, .4f * (1.f - clamp01((y - (cy - hh)) / hh))};
        });
    img.circle(cx - hw + r * .7f, cy - hh * .55f, 3.5f, Color{1, 1, 1, .8f});
}

// Two strokes sharing the lower corner, with s roughly the full width of the mark. For a centre of
// (60, 80) and s = 16 they run from (52, 80) to (58.08, 86.08) and on to (68.8, 73.28).
void tick(Image& img, float cx, float cy, float s, float width, Color c) {
    img.line(cx - s * .5f, cy, cx - s * .12f, cy + s * .38f, width, c);
    img.line(cx - s * .12f, cy + s * .38f, cx + s * .55f, cy - s * .42f, width, c);
}

// Here s is half the extent, unlike in tick(), so a cross with s = 12 covers 24 px between its end
// points.
void cross(Image& img, float cx, float cy, float s, float width, Color c) {
    img.line(cx - s, cy - s, cx + s, cy + s, width, c);
    img.line(cx - s, cy + s, cx + s, cy - s, width, c);
}

// The yuan sign, drawn with strokes.
void yuan(Image& img, float cx, float cy, float s, float width, Color c) {
    // The two arms and the stem meet at cy - .1 * s, and the sign runs from cy - s to cy + s, so s
    // is half its height. The two crossbars are a fifth thinner than the other strokes.
    img.line(cx - s * .55f, cy - s, cx, cy - s * .1f, width, c);
    img.line(cx + s * .55f, cy - s, cx, cy - s * .1f, width, c);
    img.line(cx, cy - s * .1f, cx, cy + s, width, c);
    img.line(cx - s * .5f, cy + s * .05f, cx + s * .5f, cy + s * .05f, width * .8f, c);
    img.line(cx - s * .5f, cy + s * .45f, cx + s * .5f, cy + s * .45f, width * .8f, c);
}

// Everything derives from the width, so the sprite has to be square. The disc sits 2 px above the
// middle to leave room for the shadow: at 72 px it spans y 4 to 64, the outline reaches 67 and the
// soft shadow ends at 72, the last row. Symbols laid on it use the raised centre too.
void roundButtonBase(Image& img, Color base) {
    float c = img.w * .5f, r = img.w * .5f - 6;
    badge(
        img, [=](float x, float y) { return sdCircle(x, y, c, c - 2, r); },
        [=](float x, float y) {
            // The distance is measured from a point up and to the left of the centre, which puts
            // the lightest colour there and makes the flat disc look domed.
            float d = std::hypot(x - c + r * .3f, y - c + r * .4f) / (r * 1.8f);
            return mix(lighten(base, .35f), darken(base, .15f), clamp01(d));
        },
        hex(0xffffff), 3.f);
}

void coin(Image& img, float cx, float cy, float r) {
    badge(
        img, [=](float x, float y) { return sdCircle(x, y, cx, cy, r); },
        [=](float x, float y) {
            float d = std::hypot(x - cx + r * .3f, y - cy + r * .3f) / (r * 1.7f);
            return mix(hex(0xfff0a0), hex(0xe89a10), clamp01(d));
        },
        hex(0xb86a10), 2.5f);
    // Taking the absolute value of a distance and subtracting a half width turns a filled shape
    // into a band along its edge; many sprites below draw their lines this way. For r = 40 the
    // ring lies at radius 29.6 and is 3 px wide.
    img.fillColor(
        0, 0, float(img.w), float(img.h),
        [=](float x, float y) { return std::fabs(sdCircle(x, y, cx, cy, r * .74f)) - 1.5f; }, hex(0xd08010));
    yuan(img, cx, cy, r * .42f, r * .13f, hex(0xc07010));
}

// The points follow the outline from the top tip down the left side to the bottom tip and back up
// the right side, so keep them in order when changing the shape. s is half the height. The lambda
// takes its own copy of the list.
void bolt(Image& img, float cx, float cy, float s) {
    std::vector<Pt> p = {{cx + s * .15f, cy - s},        {cx - s * .55f, cy + s * .12f},
                         {cx - s * .05f, cy + s * .12f}, {cx - s * .2f, cy + s},
                         {cx + s * .55f, cy - s * .18f}, {cx + s * .05f, cy - s * .18f}};
    badge(
        img, [p](float x, float y) { return sdPolygon(x, y, p); },
        vgrad(hex(0xfff27a), hex(0xffa010), cy - s, cy + s), hex(0xc0580a), 3.f);
}

// The badge's gloss is switched off because the flap covers the upper part and brings its own
// gradient.
void redPacket(Image& img, float cx, float cy, float hw, float hh) {
    badge(
        img, [=](float x, float y) { return sdRoundRect(x, y, cx, cy, hw, hh, hw * .18f); },
        vgrad(hex(0xf8503a), hex(0xc8201a), cy - hh, cy + hh), hex(0x8a1010), 2.5f, .35f, 0);
    // Height at which the flap meets the packet's sides. The curve below is a parabola that dips
    // .25 * hh further in the middle: for cy = 58 and hh = 52 the flap ends at 39.8 at the sides
    // and at 52.8 in the centre. The flap fill and the crease repeat the same formula, so change
    // both together.
    float flapY = cy - hh * .35f;
    img.fill(
        0, 0, float(img.w), float(img.h),
        [=](float x, float y) {
            float d = sdRoundRect(x, y, cx, cy, hw, hh, hw * .18f);
            float curve = flapY + hh * .25f * (1.f - std::pow((x - cx) / hw, 2.f));
            // Overlap of the packet and the area above the curve, so the flap keeps the packet's
            // rounded top corners.
            return std::max(d, y - curve);
        },
        vgrad(hex(0xff6a4a), hex(0xe0301e), cy - hh, flapY));
    img.fillColor(
        0, 0, float(img.w), float(img.h),
        [=](float x, float y) {
            float curve = flapY + hh * .25f * (1.f - std::pow((x - cx) / hw, 2.f));
            // The crease is a band 2.4 px high around the curve, clipped by the packet's own
            // distance so it doesn't run past the sides. The height is measured vertically, so the
            // line gets slightly thinner where the curve is steep.
            return std::max(sdRoundRect(x, y, cx, cy, hw, hh, hw * .18f), std::fabs(y - curve) - 1.2f);
        },
        hex(0xa01810));
    // The seal is centred just above the flap's lowest point and painted after the crease, so it
    // covers the place where the flap ends. With hw = 38 its radius is about 14.4.
    float sr = hw * .38f, sy = flapY + hh * .2f;
    img.circle(cx, sy + 2, sr, alpha(kShadow, .3f), 3.f);
    img.fill(
        0, 0, float(img.w), float(img.h), [=](float x, float y) { return sdCircle(x, y, cx, sy, sr); },
        vgrad(hex(0xffe070), hex(0xf0a020), sy - sr, sy + sr));
    yuan(img, cx, sy, sr * .5f, sr * .16f, hex(0xc0401a));
}

void padlock(Image& img, float cx, float cy, float s) {
    // The shackle is a ring cut off at cy - .05 * s. The body's top edge is at cy - .18 * s, so
    // the cut ends of the legs disappear under the body, which must be painted afterwards.
    img.fillColor(
        0, 0, float(img.w), float(img.h),
        [=](float x, float y) {
            float d = std::fabs(sdCircle(x, y, cx, cy - s * .3f, s * .42f)) - s * .1f;
            return std::max(d, y - (cy - s * .05f));
        },
        hex(0x9a8a80));
    // The same ring again in a darker tone, kept only where x is more than .36 * s from the
    // centre, which shades the outer sides of the shackle. Its ring and cut must match the first
    // fill.
    img.fillColor(
        0, 0, float(img.w), float(img.h),
        [=](float x, float y) {
            float d = std::fabs(sdCircle(x, y, cx, cy - s * .3f, s * .42f)) - s * .1f;
            return std::max(std::max(d, y - (cy - s * .05f)), -(std::fabs(x - cx) - s * .36f));
        },
        hex(0x6a5a50));
    badge(
        img,
        [=](float x, float y) { return sdRoundRect(x, y, cx, cy + s * .3f, s * .62f, s * .48f, s * .14f); },
        vgrad(hex(0xffe070), hex(0xe89a10), cy - s * .2f, cy + s * .8f), hex(0xa0600a), 2.5f);
    img.circle(cx, cy + s * .22f, s * .12f, hex(0x6a3a0a));
    img.line(cx, cy + s * .25f, cx, cy + s * .5f, s * .1f, hex(0x6a3a0a));
}

// One function describes teeth and hole together, so badge() outlines both: growing the shape by 3
// px also narrows the hole, leaving a white rim inside it.
void gear(Image& img, float cx, float cy, float r, Color c) {
    auto sdf = [=](float x, float y) {
        float a = std::atan2(y - cy, x - cx);
        // cos(8a) peaks eight times per turn, which gives eight teeth. The narrow smooth() range
        // makes steep flanks between the two radii: with r = 40 the valleys lie at 32.8 and the
        // tips at 40.
        float teeth = r * (.82f + .18f * smooth(-.2f, .2f, std::cos(a * 8.f)));
        float d = std::hypot(x - cx, y - cy) - teeth;
        // Taking the larger of d and the negated circle cuts the circle out of the shape; for r =
        // 40 the hole has radius 12.8.
        return std::max(d, -(std::hypot(x - cx, y - cy) - r * .32f));
    };
    badge(img, sdf, vgrad(lighten(c, .3f), darken(c, .1f), cy - r, cy + r), hex(0xffffff), 3.f);
}

// d mirrors the x offsets only, so both directions share one shape. Pointing left from (38, 38)
// with s = 30, the tip is at x = 30.5 and the open ends at x = 48.5.
void arrow(Image& img, float cx, float cy, float s, bool left, Color c) {
    float d = left ? 1.f : -1.f;
    img.line(cx + d * s * .35f, cy - s * .55f, cx - d * s * .25f, cy, s * .28f, c);
    img.line(cx - d * s * .25f, cy, cx + d * s * .35f, cy + s * .55f, s * .28f, c);
}

void phone(Image& img, float cx, float cy, float hw, float hh) {
    badge(
        img, [=](float x, float y) { return sdRoundRect(x, y, cx, cy, hw, hh, hw * .3f); },
        vgrad(hex(0x4a4a5a), hex(0x1a1a24), cy - hh, cy + hh), hex(0xffffff), 2.5f, .35f, 0);
    img.fill(
        0, 0, float(img.w), float(img.h),
        [=](float x, float y) {
            return sdRoundRect(x, y, cx, cy - hh * .02f, hw * .8f, hh * .8f, hw * .12f);
        },
        [=](float x, float y) {
            // Diagonal gradient over the offsets from the centre. The scaling would reach 0 and 1
            // at the corners of the case; the smaller screen uses roughly .1 to .9 of it.
            Color c = mix(hex(0x6ad0ff), hex(0xa070ff), clamp01((x - cx + y - cy) / (hw + hh) * .5f + .5f));
            // Lightens everything to the left of a slanted line, like a reflection in the glass.
            // Through the middle row the line passes .1 * hw left of the centre, and it moves
            // further left towards the bottom.
            if (x - cx < (y - cy) * -.5f - hw * .1f) c = lighten(c, .25f);
            return c;
        });
    img.roundRect(cx, cy - hh * .9f, hw * .25f, hh * .03f + 1, 1.5f, hex(0x000000));
}

// A jigsaw piece (one knob out on the right and at the top).
float sdPiece(float x, float y, float cx, float cy, float s) {
    // A square of half size s joined by min() with the two knobs, then a socket cut out of the
    // left side with max(); the bottom stays straight. The knobs reach 1.37 * s from the centre,
    // so callers need more space at the top and right than s suggests.
    float d = sdRoundRect(x, y, cx, cy, s, s, s * .15f);
    d = std::min(d, sdCircle(x, y, cx + s * 1.05f, cy, s * .32f));
    d = std::min(d, sdCircle(x, y, cx, cy - s * 1.05f, s * .32f));
    d = std::max(d, -sdCircle(x, y, cx - s * 1.0f, cy, s * .3f));
    return d;
}

void star(Image& img, float cx, float cy, float r, Color c) {
    // The inner radius of .48 * r sets how deep the notches are. Subtracting 1.5 from the distance
    // below grows the star by that much and rounds its tips, and the outline adds another 2.5 px.
    auto p = starPolygon(cx, cy, r, r * .48f, 5, -kPi / 2);
    badge(
        img, [p](float x, float y) { return sdPolygon(x, y, p) - 1.5f; },
        vgrad(lighten(c, .4f), c, cy - r, cy + r), darken(c, .4f), 2.5f);
}

// Sized from the width alone, so the sprite has to be square. At 28 px the radius is 11: the rim
// shows as a 2 px ring around a body of radius 9, and the shadow ends just inside the canvas.
void dot(Image& img, Color c, Color rim) {
    float cc = img.w * .5f, r = img.w * .5f - 3;
    img.circle(cc, cc + 1.5f, r, alpha(kShadow, .3f), 2.f);
    img.circle(cc, cc, r, rim);
    img.fill(
        0, 0, float(img.w), float(img.h), [=](float x, float y) { return sdCircle(x, y, cc, cc, r - 2); },
        [=](float x, float y) {
            return mix(lighten(c, .4f), c, clamp01(std::hypot(x - cc + 3, y - cc + 3) / r));
        });
}

// A warm sunburst page with drifting puzzle pieces, for the home page and the board.
void background(Image& img, Color top, Color bottom, Color rays, uint64_t seed, bool board) {
    float W = float(img.w), H = float(img.h);
    // The noise functions take a 32-bit seed, so only the low half is used there, while the random
    // generator below receives all of it.
    uint32_t s = uint32_t(seed);
    img.shade([&](float x, float y) {
        Color c = mix(top, bottom, y / H);
        // The rays start from a point a tenth of the height above the top edge, so the page shows
        // them fanning downwards. sin(24a) makes 24 rays per full turn, one every 15 degrees, and
        // smooth() keeps their edges narrow.
        float a = std::atan2(y + H * .1f, x - W * .5f);
        float ray = smooth(-.1f, .1f, std::sin(a * 24.f));
        // The rays weaken on the way down, from a share of .12 at the top to .048 at the bottom
        // edge.
        c = mix(c, rays, ray * .12f * (1.f - y / H * .6f));
        if (board) {
            float cell = 56.f;
            // u and v are offsets from the centre of a 56 px cell. Their absolute values added
            // together are constant along a diamond, so the line follows the points where the sum
            // is 19.6. Passing smooth() its edges in reverse gives 1 on the line and 0 from 1.5 px
            // away.
            float u = std::fmod(x + 1000.f, cell) - cell * .5f, v = std::fmod(y + 1000.f, cell) - cell * .5f;
            float diamond = std::fabs(u) + std::fabs(v);
            c = mix(c, lighten(c, .25f), smooth(1.5f, 0.f, std::fabs(diamond - cell * .35f)) * .5f);
        }
        return scale(c, .97f + .05f * noise(x / 3.f, y / 3.f, s));
    });
    // All scattered items draw from this one sequence. Adding, removing or reordering a draw
    // changes every piece, dot and cloud that comes after it, so append new decoration at the end
    // if the rest should stay as it is.
    Rng rng(seed);
    for (int i = 0; i < 26; ++i) {
        float x = rng.range(0, W), y = rng.range(0, H), sz = rng.range(14, 30), a = rng.range(0, kPi);
        Color c = alpha(hsv(rng.range(.0f, .14f), .5f, 1.f), rng.range(.18f, .35f));
        // The box is 2 * sz each way, while the piece, built with s = .6 * sz, reaches less than
        // sz from its centre at any rotation. Tight boxes matter here because the canvas is large.
        img.fill(
            x - sz * 2, y - sz * 2, x + sz * 2, y + sz * 2,
            [=](float px, float py) {
                // The pixel is turned into the piece's frame instead of turning the piece, so
                // sdPiece() can stay unrotated and centred at the origin.
                Pt q = toLocal(px, py, x, y, a);
                return sdPiece(q.x, q.y, 0, 0, sz * .6f);
            },
            flat(c));
    }
    for (int i = 0; i < 40; ++i) {
        float x = rng.range(0, W), y = rng.range(0, H);
        img.circle(x, y, rng.range(2, 5), Color{1, 1, 1, rng.range(.25f, .5f)}, 1.5f);
    }
    // Hills and clouds belong to the home page only; the board gets the diamond pattern above
    // instead.
    if (!board) {
        for (int layer = 0; layer < 2; ++layer) {
            // The second hill starts lower, at .92 of the height instead of .86, and is painted
            // over the first, so it reads as the nearer one. Its wave is shorter and shifted in
            // phase, so the two ridges don't run parallel.
            float base = H * (.86f + .06f * layer);
            Color c = layer ? hex(0x8ac850) : hex(0xb8dc70);
            img.fillBelow(
                [=](float x) { return base + 26.f * std::sin(x / (120.f - 30 * layer) + layer * 2.f); },
                [=](float x, float y) { return scale(c, .92f + .12f * noise(x / 6.f, y / 6.f, s + 3)); });
        }
        for (int i = 0; i < 6; ++i) {
            float cx = rng.range(0, W), cy = rng.range(H * .06f, H * .35f), r = rng.range(30, 50);
            // Four overlapping puffs at -1.5, -.5, .5 and 1.5 times .6 * r. The odd ones are
            // larger and raised by a quarter of r, which gives the cloud its uneven top.
            for (int k = 0; k < 4; ++k)
                img.circle(cx + (k - 1.5f) * r * .6f, cy + (k % 2) * -r * .25f, r * (k % 2 ? .6f : .45f),
                           Color{1, 1, 1, .55f}, 2.f);
        }
    }
}

// One row of the sprite table. w and h size the canvas that paint receives; slice holds the four
// border widths of a sprite meant to be stretched and is empty for one drawn as a whole.
struct Entry {
    int w, h;
    std::optional<std::array<int, 4>> slice;
    std::function<void(Image&)> paint;
};

// The list is built on the first call and lives until the program ends, so references to it stay
// valid; C++ makes the one-time set-up of a local static safe across threads. The button loop
// copies palette colours while building, so the first call has to come after this file's constants
// are initialised. Names must be unique, because the lookup stops at the first match.
const std::vector<std::pair<std::string, Entry>>& entries() {
    static const std::vector<std::pair<std::string, Entry>> list = [] {
        std::vector<std::pair<std::string, Entry>> v;
        auto add = [&](std::string name, int w, int h, std::optional<std::array<int, 4>> slice,
                       std::function<void(Image&)> paint) {
            v.push_back({std::move(name), {w, h, slice, std::move(paint)}});
        };
        // Panels.
        add("ui_panel_bg", 160, 160, std::array{52, 52, 52, 56}, [](Image& img) {
            // Layers from shadow to orange rim to paper to thin inner line. The outer corner
            // begins at 8 and has radius 40, so it ends at 48, within the 52 px border, and
            // stretching leaves it round. Keep any new radius inside the borders in the same way.
            img.roundRect(80, 84, 72, 72, 40, alpha(kShadow, .35f), 6.f);
            img.roundRect(80, 80, 72, 72, 40, kOrange);
            img.fill(
                0, 0, 160, 160, [](float x, float y) { return sdRoundRect(x, y, 80, 80, 65, 65, 34); },
                vgrad(kPaper, kCream, 20, 140));
            img.fillColor(
                0, 0, 160, 160,
                [](float x, float y) { return std::fabs(sdRoundRect(x, y, 80, 80, 60, 60, 30)) - .8f; },
                alpha(kOrange, .45f));
        });
        add("ui_panel_inner", 96, 96, std::array{28, 28, 28, 28}, [](Image& img) {
            img.roundRect(48, 48, 44, 44, 22, hex(0xf0c890));
            // The lighter face is moved down and slightly smaller than the tan shape behind it: 4
            // px of tan show at the top, 2 at the sides and 1 at the bottom, which makes the panel
            // look sunken. The gradient ends at y = 40, and the rest is one colour.
            img.fill(
                0, 0, 96, 96, [](float x, float y) { return sdRoundRect(x, y, 48, 49.5f, 42, 41.5f, 20); },
                vgrad(hex(0xffe2bc), hex(0xfff0d8), 8, 40));
        });
        add("ui_panel_title", 320, 84, std::array{90, 20, 90, 24}, [](Image& img) {
            // The ribbon tails are painted first so the banner, which spans x 34 to 286, hides
            // their inner ends at 62 and 258. Multiplying by s mirrors one outline to both sides,
            // which also reverses its point order, so the polygon fill has to accept either
            // direction.
            for (float s : {-1.f, 1.f}) {
                float ex = 160 + s * 138;
                img.polygon({{ex - s * 40, 22},
                             {ex + s * 18, 26},
                             {ex + s * 4, 48},
                             {ex + s * 18, 70},
                             {ex - s * 40, 66}},
                            darken(kRed, .25f));
            }
            badge(
                img, [](float x, float y) { return sdRoundRect(x, y, 160, 38, 126, 26, 10); },
                vgrad(hex(0xff6a4a), kRed, 12, 64), hex(0xa02010), 2.5f);
            img.fillColor(
                0, 0, 320, 84,
                [](float x, float y) { return std::fabs(sdRoundRect(x, y, 160, 38, 118, 19, 7)) - .8f; },
                alpha(kGold, .8f));
        });
        add("ui_tips_bg", 120, 64, std::array{30, 30, 30, 30}, [](Image& img) {
            img.roundRect(60, 32, 56, 28, 26, Color{.2f, .1f, .05f, .78f});
        });
        add("ui_mask", 8, 8, std::array{2, 2, 2, 2}, [](Image& img) {
            // Shading the canvas instead of filling a shape keeps the alpha at .6 right up to the
            // edges, with no soft border to show when stretched.
            img.shade([](float, float) { return Color{0, 0, 0, .6f}; });
        });
        add("ui_topbar_pill", 160, 56, std::array{28, 26, 28, 26}, [](Image& img) {
            img.roundRect(80, 28, 76, 24, 24, Color{.45f, .2f, .05f, .55f});
            img.fillColor(
                0, 0, 160, 56,
                [](float x, float y) { return std::fabs(sdRoundRect(x, y, 80, 28, 76, 24, 24)) - 1.f; },
                Color{1, 1, 1, .35f});
        });
        add("ui_board_frame", 160, 160, std::array{44, 44, 44, 44}, [](Image& img) {
            img.roundRect(80, 84, 74, 72, 30, alpha(kShadow, .4f), 6.f);
            img.fill(
                0, 0, 160, 160, [](float x, float y) { return sdRoundRect(x, y, 80, 80, 74, 74, 28); },
                vgrad(hex(0xffb050), hex(0xe0701a), 6, 154));
            img.fillColor(
                0, 0, 160, 160,
                [](float x, float y) { return std::fabs(sdRoundRect(x, y, 80, 80, 66, 66, 22)) - 1.2f; },
                alpha(kGold, .9f));
            // The dark inner field darkens towards the top: the mix is 0 at y = 20, .5 at y = 40,
            // and stays at 1 from y = 60 on.
            img.fill(
                0, 0, 160, 160, [](float x, float y) { return sdRoundRect(x, y, 80, 80, 60, 60, 18); },
                [](float x, float y) { return mix(hex(0x6a3410), hex(0x8a4a1a), clamp01((y - 20) / 40.f)); });
        });
        add("ui_book_frame", 72, 72, std::array{18, 18, 18, 18}, [](Image& img) {
            // This shadow is a filled shape and the two frames after it are only bands, so the
            // middle keeps a translucent brown tint instead of being fully clear.
            img.roundRect(36, 38, 33, 33, 14, alpha(kShadow, .3f), 3.f);
            img.fillColor(
                0, 0, 72, 72,
                [](float x, float y) { return std::fabs(sdRoundRect(x, y, 36, 36, 30, 30, 12)) - 4.f; },
                kPaper);
            img.fillColor(
                0, 0, 72, 72,
                [](float x, float y) { return std::fabs(sdRoundRect(x, y, 36, 36, 34, 34, 15)) - 1.f; },
                kOrange);
        });
        // Buttons in several colours; the claim buttons are the orange one and a spent grey one.
        const std::pair<const char*, Color> buttons[] = {
            {"ui_btn_red", kRed},     {"ui_btn_orange", kOrange},     {"ui_btn_yellow", hex(0xffc020)},
            {"ui_btn_green", kGreen}, {"ui_btn_blue", hex(0x3a9ae8)}, {"ui_btn_gray", hex(0xb0a498)},
        };
        // The capture c = c makes each painter own a copy of the colour. The buttons array is gone
        // by the time the painters run, so capturing by reference would leave them dangling.
        for (auto& [name, c] : buttons)
            add(name, 200, 88, std::array{40, 36, 40, 44}, [c = c](Image& img) { button(img, c); });
        add("ui_btn_lq", 200, 88, std::array{40, 36, 40, 44}, [](Image& img) {
            button(img, kDeepOrange);
            coin(img, 46, 36, 18);
        });
        add("ui_btn_ylq", 200, 88, std::array{40, 36, 40, 44}, [](Image& img) {
            button(img, hex(0xb0a498));
            tick(img, 46, 34, 30, 7, hex(0xffffff));
        });
        add("ui_btn_close", 72, 72, std::nullopt, [](Image& img) {
            roundButtonBase(img, kRed);
            // The cross is centred at y = 34, not 36, to match the disc that roundButtonBase()
            // raises by 2 px.
            cross(img, 36, 34, 12, 7, hex(0xffffff));
        });
        add("ui_btn_back", 80, 80, std::nullopt, [](Image& img) {
            roundButtonBase(img, kOrange);
            arrow(img, 38, 38, 30, true, hex(0xffffff));
        });
        add("ui_btn_pre", 80, 80, std::nullopt, [](Image& img) {
            roundButtonBase(img, kOrange);
            arrow(img, 38, 38, 30, true, hex(0xffffff));
        });
        add("ui_btn_next", 80, 80, std::nullopt, [](Image& img) {
            roundButtonBase(img, kOrange);
            // Centre 42 mirrors the 38 of the left arrow on an 80 px sprite: the tip lands at x =
            // 49.5, as far from the right edge as 30.5 is from the left.
            arrow(img, 42, 38, 30, false, hex(0xffffff));
        });
        add("ui_toggle_on", 104, 56, std::nullopt, [](Image& img) {
            badge(
                img, [](float x, float y) { return sdRoundRect(x, y, 52, 26, 46, 22, 22); },
                vgrad(hex(0x7ad860), kGreen, 4, 48), hex(0xffffff), 2.5f, .3f, 0);
            // The knob centres, 74 here and 30 in the off state, lie 22 px either side of the
            // track's centre at 52. The two tracks have the same shape, so switching sprites only
            // moves the knob and changes the colour.
            img.circle(74, 26, 18, hex(0xffffff));
        });
        add("ui_toggle_off", 104, 56, std::nullopt, [](Image& img) {
            badge(
                img, [](float x, float y) { return sdRoundRect(x, y, 52, 26, 46, 22, 22); },
                vgrad(hex(0xd0c8c0), hex(0xa8a098), 4, 48), hex(0xffffff), 2.5f, .3f, 0);
            img.circle(30, 26, 18, hex(0xffffff));
        });
        // Progress bars.
        add("ui_bar_bg", 240, 36, std::array{18, 16, 18, 16}, [](Image& img) {
            img.roundRect(120, 18, 116, 15, 15, hex(0xffffff));
            // The groove is 3 px smaller than the white shape on every side. The fill sprites
            // below use exactly this groove shape on the same canvas size, so they line up when
            // laid over it; change them together.
            img.fill(
                0, 0, 240, 36, [](float x, float y) { return sdRoundRect(x, y, 120, 18, 113, 12, 12); },
                vgrad(hex(0x5a2a0a), hex(0x8a4a1a), 6, 30));
        });
        // std::pair deduces const char* for both names despite their different lengths, which
        // gives the list a single element type.
        for (auto [name, base] : {std::pair{"ui_bar_fill", kOrange}, std::pair{"ui_bar_fill_green", kGreen}})
            add(name, 240, 36, std::array{18, 16, 18, 16}, [base = base](Image& img) {
                img.fill(
                    0, 0, 240, 36, [](float x, float y) { return sdRoundRect(x, y, 120, 18, 113, 12, 12); },
                    [base](float x, float y) {
                        Color c = mix(lighten(base, .35f), darken(base, .1f), clamp01((y - 6) / 24.f));
                        // x + y is constant along a diagonal, so 8 of every 20 px become lighter
                        // stripes. The added 100 is a multiple of 20 and doesn't shift the
                        // pattern.
                        if (std::fmod(x + y + 100.f, 20.f) < 8.f) c = lighten(c, .15f);
                        return c;
                    });
                img.roundRect(120, 12, 105, 3, 3, Color{1, 1, 1, .5f});
            });
        // Icons.
        add("ui_icon_tl", 96, 96, std::nullopt, [](Image& img) { bolt(img, 48, 46, 38); });
        add("ui_icon_energy", 96, 96, std::nullopt, [](Image& img) {
            badge(
                img, [](float x, float y) { return sdCircle(x, y, 48, 46, 40); },
                vgrad(hex(0xffa040), kRed, 6, 86), hex(0xffffff), 3.f);
            bolt(img, 48, 46, 26);
        });
        add("ui_icon_coin", 96, 96, std::nullopt, [](Image& img) { coin(img, 48, 46, 40); });
        add("ui_icon_hb_2", 96, 120, std::nullopt, [](Image& img) { redPacket(img, 48, 58, 38, 52); });
        add("ui_icon_hb_1", 96, 120, std::nullopt, [](Image& img) {
            redPacket(img, 48, 62, 36, 48);
            // Painted last, so the coin overlaps the packet's upper right corner; the packet is a
            // little smaller and lower than in ui_icon_hb_2.
            coin(img, 70, 24, 16);
        });
        add("ui_icon_sj", 96, 120, std::nullopt, [](Image& img) {
            badge(
                img, [](float x, float y) { return sdPiece(x, y, 44, 66, 34); },
                vgrad(hex(0x8ad0ff), hex(0x3a7ae0), 20, 100), hex(0xffffff), 3.f);
            phone(img, 44, 66, 16, 26);
        });
        add("ui_icon_phone", 96, 96, std::nullopt, [](Image& img) { phone(img, 48, 46, 26, 40); });
        add("ui_icon_check", 64, 64, std::nullopt, [](Image& img) {
            badge(
                img, [](float x, float y) { return sdCircle(x, y, 32, 30, 26); },
                vgrad(hex(0x8ae070), hex(0x3aa02a), 4, 56), hex(0xffffff), 3.f);
            tick(img, 32, 30, 28, 6, hex(0xffffff));
        });
        add("ui_icon_gou", 64, 64, std::nullopt, [](Image& img) {
            // The wider white tick comes first and serves as a border for the green one; it is
            // offset by 1 px to the right and 2 px down.
            tick(img, 33, 34, 44, 12, hex(0xffffff));
            tick(img, 32, 32, 44, 8, kGreen);
        });
        add("ui_icon_lock", 64, 64, std::nullopt, [](Image& img) { padlock(img, 32, 30, 28); });
        add("ui_icon_setting", 96, 96, std::nullopt, [](Image& img) { gear(img, 48, 46, 40, kOrange); });
        add("ui_icon_tip", 96, 96, std::nullopt, [](Image& img) {
            badge(
                img,
                [](float x, float y) {
                    // min() joins the round bulb and its socket into one shape, so the outline
                    // runs around both without a line between them.
                    return std::min(sdCircle(x, y, 48, 38, 28), sdRoundRect(x, y, 48, 66, 14, 12, 4));
                },
                [](float x, float y) {
                    // The paint tells the two parts apart by height. Below y = 56 a grey gradient
                    // restarts every 6 px, which looks like a screw thread; above it the glass
                    // brightens towards a point left of and above the centre.
                    return y > 56 ? mix(hex(0xd0d0d8), hex(0x8a8a9a), std::fmod(y, 6.f) / 6.f)
                                  : mix(hex(0xfff8b0), hex(0xffc020),
                                        clamp01(std::hypot(x - 42, y - 30) / 36.f));
                },
                hex(0xb0700a), 2.5f);
            for (int k = 0; k < 5; ++k) {
                // Negative angles point upwards because y grows downwards. The five rays stand 30
                // degrees apart, from 30 to 150 degrees, with k = 2 pointing straight up.
                float a = -kPi * (k + 1) / 6.f;
                img.line(48 + std::cos(a) * 34, 38 + std::sin(a) * 34, 48 + std::cos(a) * 44,
                         38 + std::sin(a) * 44, 3, kGold);
            }
        });
        add("ui_icon_video", 96, 96, std::nullopt, [](Image& img) {
            badge(
                img, [](float x, float y) { return sdRoundRect(x, y, 48, 46, 38, 30, 10); },
                vgrad(hex(0xff7a5a), kRed, 16, 76), hex(0xffffff), 3.f);
            auto tri = std::vector<Pt>{{40, 32}, {40, 60}, {62, 46}};
            img.polygon(tri, hex(0xffffff));
        });
        add("ui_icon_clock", 96, 96, std::nullopt, [](Image& img) {
            // The bells come before the dial so that the dial covers their lower parts.
            for (float s : {-1.f, 1.f}) img.circle(48 + s * 26, 20, 12, kRed);
            badge(
                img, [](float x, float y) { return sdCircle(x, y, 48, 50, 36); }, flat(hex(0xffffff)), kRed,
                5.f);
            for (int k = 0; k < 12; ++k) {
                float a = k * kPi / 6;
                img.line(48 + std::cos(a) * 27, 50 + std::sin(a) * 27, 48 + std::cos(a) * 31,
                         50 + std::sin(a) * 31, 2, kBrown);
            }
            // One hand points straight up and the shorter one down to the right at about 30
            // degrees, so the clock shows four o'clock.
            img.line(48, 50, 48, 30, 4, kBrown);
            img.line(48, 50, 62, 58, 4, kBrown);
            img.circle(48, 50, 4, kRed);
        });
        // The low-time warning's clock rim: drawn light so the animation's tint gives it its colour,
        // and open in the middle where the animation lays its own face.
        add("ui_icon_daojishi", 96, 96, std::nullopt, [](Image& img) {
            for (float s : {-1.f, 1.f}) {
                img.line(48 + s * 20, 20, 48 + s * 30, 8, 5, hex(0xd8d8d8));
                img.circle(48 + s * 30, 12, 11, hex(0xf4f4f4));
                img.line(48 + s * 24, 86, 48 + s * 32, 94, 6, hex(0xd0d0d0));
            }
            // A band 6 px to each side of radius 41 leaves everything within radius 35 of the
            // centre transparent for the animation's own face. It is painted after the legs and
            // bells, covering their inner ends.
            img.fill(
                0, 0, 96, 96, [](float x, float y) { return std::fabs(sdCircle(x, y, 48, 50, 41)) - 6.f; },
                [](float x, float y) { return mix(hex(0xffffff), hex(0xc8c8c8), clamp01((y - 10) / 80.f)); });
            img.roundRect(48, 6, 8, 4, 2, hex(0xe8e8e8));
        });
        add("ui_icon_book", 96, 96, std::nullopt, [](Image& img) {
            for (float s : {-1.f, 1.f}) {
                std::vector<Pt> page = {{48, 26}, {48 + s * 40, 18}, {48 + s * 40, 70}, {48, 78}};
                badge(
                    img, [page](float x, float y) { return sdPolygon(x, y, page) - 2; },
                    [s](float x, float) {
                        // The page gets darker with distance from the spine at x = 48. The left
                        // page uses only .6 of the shading, so the two pages look lit from one
                        // side.
                        return mix(kPaper, hex(0xffe0b0), std::fabs(x - 48) / 40.f * (s > 0 ? 1 : .6f));
                    },
                    kDeepOrange, 3.f, .35f, 0);
                for (int l = 0; l < 4; ++l)
                    img.line(48 + s * 8, 36 + l * 9, 48 + s * 32, 30 + l * 9, 2, alpha(kOrange, .6f));
            }
        });
        // The album of the player's own pictures: a snapshot of hills under the sun.
        add("ui_icon_photo", 96, 96, std::nullopt, [](Image& img) {
            badge(
                img, [](float x, float y) { return sdRoundRect(x, y, 48, 48, 38, 32, 8); }, flat(kPaper),
                kDeepOrange, 3.f, .35f, 0);
            img.fill(
                0, 0, 96, 96, [](float x, float y) { return sdRoundRect(x, y, 48, 48, 30, 24, 4); },
                vgrad(hex(0x8ad0ff), hex(0xd8f0ff), 24, 72));
            img.circle(64, 36, 7, kGold);
            // The bottom corners sit on the sky's lower edge at y = 72 and at its sides, x = 18
            // and 78, so the hills fill the snapshot. The translucent white shape after this
            // shares the left slope and lights it.
            img.polygon({{18, 72}, {38, 46}, {52, 62}, {62, 52}, {78, 72}}, kGreen);
            img.polygon({{18, 72}, {38, 46}, {46, 56}, {30, 72}}, alpha(hex(0xffffff), .25f));
        });
        add("ui_icon_sign", 96, 96, std::nullopt, [](Image& img) {
            badge(
                img, [](float x, float y) { return sdRoundRect(x, y, 48, 50, 38, 36, 8); }, flat(kPaper),
                kDeepOrange, 3.f, .35f, 0);
            // The header is the card's own shape cut off below y = 30, so it follows the rounded
            // top corners. Its numbers must match the card above.
            img.fill(
                0, 0, 96, 96,
                [](float x, float y) { return std::max(sdRoundRect(x, y, 48, 50, 38, 36, 8), y - 30); },
                vgrad(hex(0xff6a4a), kRed, 14, 30));
            for (float s : {-1.f, 1.f}) img.roundRect(48 + s * 18, 14, 4, 9, 3, kBrown);
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 4; ++i)
                    img.roundRect(24 + i * 16, 42 + j * 13, 5, 4, 1.5f, alpha(kOrange, .5f));
            tick(img, 58, 64, 26, 6, kGreen);
        });
        add("ui_icon_gift", 96, 96, std::nullopt, [](Image& img) {
            badge(
                img, [](float x, float y) { return sdRoundRect(x, y, 48, 60, 34, 28, 5); },
                vgrad(hex(0xff6a4a), kRed, 32, 88), hex(0xffffff), 2.5f);
            badge(
                img, [](float x, float y) { return sdRoundRect(x, y, 48, 36, 40, 9, 4); },
                vgrad(hex(0xff8a6a), kRed, 27, 45), hex(0xffffff), 2.5f, 0.f);
            // The ribbons cover box and lid in turn, each as tall as the part under it, so they
            // must follow both badges.
            img.roundRect(48, 60, 7, 28, 1, kGold);
            img.roundRect(48, 36, 7, 9, 1, kGold);
            for (float s : {-1.f, 1.f})
                img.fillColor(
                    0, 0, 96, 96,
                    [s](float x, float y) {
                        // Each loop is an ellipse tilted by half a radian, with s mirroring both
                        // its position and its tilt.
                        Pt q = toLocal(x, y, 48 + s * 14, 20, s * .5f);
                        return std::fabs(sdEllipse(q.x, q.y, 0, 0, 14, 8)) - 3.f;
                    },
                    kGold);
        });
        add("ui_icon_money", 96, 96, std::nullopt, [](Image& img) {
            // Counts down so that the rearmost note is painted first and the front one, k = 0,
            // last. Each note further back is moved 3 px right and 8 px up, and only the front one
            // has a shadow.
            for (int k = 2; k >= 0; --k) {
                float oy = 52 - k * 8.f, ox = 44 + k * 3.f;
                badge(
                    img, [=](float x, float y) { return sdRoundRect(x, y, ox, oy, 34, 18, 4); },
                    vgrad(hex(0x8ae07a), hex(0x3aa04a), oy - 18, oy + 18), hex(0x1a6a2a), 2.f,
                    k == 0 ? .35f : 0.f, 0);
                img.circle(ox, oy, 9, alpha(hex(0xffffff), .6f));
            }
            coin(img, 70, 66, 20);
        });
        add("ui_icon_star", 64, 64, std::nullopt, [](Image& img) { star(img, 32, 33, 28, kGold); });
        // More games: a game box like the book and calendar beside it, four glossy tiles on its lid.
        add("ui_icon_more", 96, 96, std::nullopt, [](Image& img) {
            badge(
                img, [](float x, float y) { return sdRoundRect(x, y, 48, 50, 38, 36, 10); },
                vgrad(hex(0xfff4dc), hex(0xffd9a0), 14, 86), kDeepOrange, 3.f, .35f, 0);
            const Color cs[] = {kRed, kOrange, kGreen, hex(0x3a9ae8)};
            for (int k = 0; k < 4; ++k) {
                // k % 2 is the column and k / 2, an integer division, the row, which puts the tile
                // centres at x = 34 and 62 and y = 36 and 64.
                float x = 34 + (k % 2) * 28, y = 36 + (k / 2) * 28;
                badge(
                    img, [=](float px, float py) { return sdRoundRect(px, py, x, y, 11, 11, 4); },
                    vgrad(lighten(cs[k], .3f), darken(cs[k], .1f), y - 11, y + 11), hex(0xffffff), 2.f, 0.f);
            }
            star(img, 78, 20, 12, kGold);
        });
        add("ui_icon_sound_on", 96, 96, std::nullopt, [](Image& img) {
            std::vector<Pt> sp = {{16, 36}, {32, 36}, {52, 18}, {52, 78}, {32, 60}, {16, 60}};
            badge(
                img, [sp](float x, float y) { return sdPolygon(x, y, sp) - 2; },
                vgrad(hex(0xffb050), kDeepOrange, 18, 78), hex(0xffffff), 3.f);
            for (int k = 1; k <= 2; ++k)
                img.fillColor(
                    0, 0, 96, 96,
                    [k](float x, float y) {
                        // The sound waves are rings of radius 14 and 28 around the speaker's
                        // mouth. The max() keeps only the part to the right of x = 58, so they
                        // don't run across the speaker.
                        float d = std::fabs(sdCircle(x, y, 52, 48, 14.f * k)) - 2.5f;
                        return std::max(d, 58 - x);
                    },
                    kDeepOrange);
        });
        add("ui_icon_sound_off", 96, 96, std::nullopt, [](Image& img) {
            std::vector<Pt> sp = {{16, 36}, {32, 36}, {52, 18}, {52, 78}, {32, 60}, {16, 60}};
            badge(
                img, [sp](float x, float y) { return sdPolygon(x, y, sp) - 2; },
                vgrad(hex(0xd0c8c0), hex(0x9a9088), 18, 78), hex(0xffffff), 3.f);
            cross(img, 72, 48, 10, 6, kRed);
        });
        add("ui_icon_plus", 48, 48, std::nullopt, [](Image& img) {
            badge(
                img, [](float x, float y) { return sdCircle(x, y, 24, 23, 19); },
                vgrad(hex(0x8ae070), hex(0x3aa02a), 4, 42), hex(0xffffff), 2.5f);
            img.line(14, 23, 34, 23, 6, hex(0xffffff));
            img.line(24, 13, 24, 33, 6, hex(0xffffff));
        });
        add("ui_icon_reddot", 28, 28, std::nullopt, [](Image& img) { dot(img, kRed, hex(0xffffff)); });
        add("ui_icon_dian_1", 24, 24, std::nullopt,
            [](Image& img) { dot(img, hex(0xe8c8a0), hex(0xffffff)); });
        add("ui_icon_dian_2", 24, 24, std::nullopt, [](Image& img) { dot(img, kDeepOrange, hex(0xffffff)); });
        add("ui_light", 256, 256, std::nullopt, [](Image& img) {
            img.shade([](float x, float y) {
                float d = std::hypot(x - 128, y - 128) / 128.f, a = std::atan2(y - 128, x - 128);
                // Eight rays per turn. The floor of .3 keeps a glow between them, and the squared
                // falloff below reaches zero at radius 128, so the light ends before the canvas
                // edge cuts it: half way out, a ray's centre has an alpha of .25.
                float ray = smooth(.2f, .6f, std::sin(a * 8.f)) * .7f + .3f;
                return Color{1, .92f, .6f, clamp01(1.f - d) * clamp01(1.f - d) * ray};
            });
        });
        // The puzzle cell: a grid line frame and the marker of a tile in its home cell.
        add("ui_cell_line", 32, 32, std::array{4, 4, 4, 4}, [](Image& img) {
            // Negating the distance paints the outside of the box. The box has half size 14.5 on a
            // 32 px canvas, so a 1.5 px frame remains along the edges, and two cells side by side
            // share a 3 px line.
            img.fillColor(
                0, 0, 32, 32,
                [](float x, float y) { return -(sdRoundRect(x, y, 16, 16, 14.5f, 14.5f, 1.f)); },
                Color{1, 1, 1, .55f});
        });
        // The borders cover the whole tick badge in the corner, so stretching never cuts it.
        add("ui_cell_right", 96, 96, std::array{30, 30, 30, 30}, [](Image& img) {
            img.fillColor(
                0, 0, 96, 96,
                [](float x, float y) { return std::fabs(sdRoundRect(x, y, 48, 48, 45, 45, 6)) - 2.f; },
                hex(0x5ae04a));
            img.fillColor(
                0, 0, 96, 96,
                [](float x, float y) { return std::fabs(sdRoundRect(x, y, 48, 48, 41, 41, 4)) - 2.f; },
                alpha(hex(0x5ae04a), .35f), 2.f);
            // The badge covers 69 to 91 on both axes, inside the 30 px borders that start at 66.
            // Moving or enlarging it past 66 would let stretching distort it.
            img.circle(80, 80, 11, hex(0xffffff));
            img.circle(80, 80, 9, kGreen);
            tick(img, 80, 80, 11, 3, hex(0xffffff));
        });
        // The win-a-phone wheel.
        // Calendar and wheel cells of the win-a-phone screen: a card, the signed stamp laid over it,
        // and the glow that marks the wheel cell the light is on.
        add("ui_day_cell", 120, 150, std::array{30, 30, 30, 30}, [](Image& img) {
            badge(
                img, [](float x, float y) { return sdRoundRect(x, y, 60, 74, 54, 68, 18); },
                vgrad(hex(0xfffaf0), hex(0xffe6c0), 8, 142), hex(0xf0b060), 3.f);
            img.roundRect(60, 30, 46, 16, 10, hex(0xffd08a));
        });
        // The sign-in calendar's narrow cells: the same card with the day's pill drawn on its own,
        // so that it can be as wide as its caption.
        add("ui_day_card", 120, 150, std::array{30, 30, 30, 30}, [](Image& img) {
            badge(
                img, [](float x, float y) { return sdRoundRect(x, y, 60, 74, 54, 68, 18); },
                vgrad(hex(0xfffaf0), hex(0xffe6c0), 8, 142), hex(0xf0b060), 3.f);
        });
        add("ui_day_pill", 48, 30, std::array{14, 12, 14, 12}, [](Image& img) {
            img.roundRect(24, 15, 22, 12, 11, hex(0xffd08a));
        });
        add("ui_day_signed", 120, 150, std::array{30, 30, 30, 30}, [](Image& img) {
            // The veil has the same shape as the calendar card and the same canvas size, so laid
            // on top it covers the card exactly. A change to the card's outline has to be made
            // here too.
            img.fillColor(
                0, 0, 120, 150, [](float x, float y) { return sdRoundRect(x, y, 60, 74, 54, 68, 18); },
                Color{.35f, .2f, .05f, .45f});
            img.circle(60, 80, 30, hex(0x4cbf3a));
            ring(img, 60, 80, 34, 3, hex(0xffffff));
            tick(img, 60, 80, 16, 6, hex(0xffffff));
        });
        add("ui_wheel_cell", 128, 128, std::array{32, 32, 32, 32}, [](Image& img) {
            badge(
                img, [](float x, float y) { return sdRoundRect(x, y, 64, 63, 58, 57, 20); },
                vgrad(hex(0xfff6e6), hex(0xffdcae), 8, 120), hex(0xf08a3a), 3.f);
        });
        add("ui_wheel_light", 128, 128, std::array{36, 36, 36, 36}, [](Image& img) {
            // Painted from the outside in: a wide soft band for the glow, a crisp band on the same
            // line, then a light tint over the inside. The alpha of each lets the cell underneath
            // show through.
            img.fillColor(
                0, 0, 128, 128,
                [](float x, float y) { return std::fabs(sdRoundRect(x, y, 64, 64, 56, 56, 20)) - 5.f; },
                alpha(hex(0xffe04a), .5f), 7.f);
            img.fillColor(
                0, 0, 128, 128,
                [](float x, float y) { return std::fabs(sdRoundRect(x, y, 64, 64, 56, 56, 20)) - 3.f; },
                hex(0xffd020));
            img.fillColor(
                0, 0, 128, 128, [](float x, float y) { return sdRoundRect(x, y, 64, 64, 52, 52, 16); },
                alpha(hex(0xfff0a0), .35f));
        });
        add("ui_turntable", 480, 480, std::nullopt, [](Image& img) {
            img.circle(240, 246, 232, alpha(kShadow, .4f), 8.f);
            img.circle(240, 240, 232, hex(0xd83a1a));
            img.fill(
                0, 0, 480, 480, [](float x, float y) { return sdCircle(x, y, 240, 240, 206); },
                [](float x, float y) {
                    // atan2 gives -pi to pi; adding pi makes it non-negative, and the extra pi / 8
                    // turns the wheel by half a segment so that segments are centred on the axes.
                    // Pointing right, a / (pi / 4) is 4.5, which is segment 4.
                    float a = std::atan2(y - 240, x - 240) + kPi + kPi / 8;
                    // The quotient can reach 8.5 on the left side of the wheel, so % 8 joins that
                    // last half segment to segment 0.
                    int seg = int(a / (kPi / 4)) % 8;
                    Color c = seg % 2 ? hex(0xfff0c8) : hex(0xffc870);
                    float d = std::hypot(x - 240, y - 240) / 206.f;
                    return scale(c, 1.f - .12f * d * d);
                });
            for (int k = 0; k < 8; ++k) {
                // The dividers start at pi / 8, exactly where the colours above change. The number
                // of segments and this offset must be changed in both places.
                float a = kPi / 8 + k * kPi / 4;
                img.line(240, 240, 240 + std::cos(a) * 206, 240 + std::sin(a) * 206, 3,
                         alpha(kDeepOrange, .7f));
            }
            for (int k = 0; k < 24; ++k) {
                float a = k * kPi / 12;
                // Radius 219 is midway between the coloured face at 206 and the rim at 232, so the
                // 24 lamps sit in the middle of the red ring.
                float bx = 240 + std::cos(a) * 219, by = 240 + std::sin(a) * 219;
                img.circle(bx, by, 9, alpha(hex(0xfff2a0), .4f), 4.f);
                img.circle(bx, by, 5.5f, k % 2 ? hex(0xffffff) : hex(0xfff27a));
            }
        });
        add("ui_turntable_pointer", 120, 150, std::nullopt, [](Image& img) {
            std::vector<Pt> tip = {{60, 8}, {84, 70}, {36, 70}};
            badge(
                img,
                [tip](float x, float y) {
                    // Tip and disc are joined with min() so that they share one outline, gradient
                    // and shadow.
                    return std::min(sdPolygon(x, y, tip), sdCircle(x, y, 60, 92, 44));
                },
                vgrad(hex(0xff7a4a), hex(0xd02a10), 8, 136), hex(0xffffff), 4.f);
            img.fill(
                0, 0, 120, 150, [](float x, float y) { return sdCircle(x, y, 60, 92, 32); },
                vgrad(hex(0xfff0a0), hex(0xf0a020), 60, 124));
        });
        // Page backgrounds at the design size.
        add("ui_bg_home", 750, 1334, std::nullopt,
            [](Image& img) { background(img, hex(0xfff0c8), hex(0xffb060), hex(0xffffff), 11, false); });
        // The last argument selects the board style: the diamond pattern is drawn, and the hills
        // and clouds are left out.
        add("ui_bg_board", 750, 1334, std::nullopt,
            [](Image& img) { background(img, hex(0xffd89a), hex(0xf08a3a), hex(0xfff0d0), 23, true); });
        // The painter replaces the canvas it is given, so the size of the finished sprite comes
        // from paintHead() and not from the 128 by 128 here; keep the two equal. n is captured by
        // value, since the loop variable is gone when the painter runs.
        for (int n = 1; n <= kHeadCount; ++n)
            add("icon_head_" + std::to_string(n), 128, 128, std::nullopt,
                [n](Image& img) { img = paintHead(n); });
        return v;
    }();
    return list;
}

}  // namespace

// Names in table order, heads last, collected once and kept. The returned reference stays valid,
// and no sprite is painted to produce it.
const std::vector<std::string>& uiSpriteNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (auto& e : entries()) out.push_back(e.first);
        return out;
    }();
    return names;
}

// Searches the table from the start and paints the sprite anew on each call; nothing is cached, so
// callers that need it again should keep the result. An unknown name is not reported: it yields a
// transparent 1 by 1 image without borders.
UiSprite paintUiSprite(const std::string& name) {
    for (auto& [n, e] : entries())
        if (n == name) {
            UiSprite s{name, Image(e.w, e.h), e.slice};
            e.paint(s.image);
            return s;
        }
    return {name, Image(1, 1), std::nullopt};
}

}  // namespace art
