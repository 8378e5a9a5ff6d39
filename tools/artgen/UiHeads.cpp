// Avatars: fifteen friendly animal faces on coloured discs.
#include "UiAtlas.h"

namespace art {

namespace {

// Paints one animal face on a 128 by 128 canvas from a row of a colour and feature table. The
// drawing is shared by all the animals: the row's colours, ear shape and flags pick which branches
// run, so a new look is mostly a new row. Later shapes cover earlier ones, so the steps run from
// back to front: disc, mane, ears, head, muzzle, eyes, then beak or nose and mouth, and whiskers.
enum class Ears { Round, Pointy, Long, None, Floppy };

// The table fills these fields by position, so reordering them or adding one in the middle
// silently shifts the colours and flags of the rows.
struct Face {
    Color disc, fur, muzzle, ear;
    Ears ears;
    bool patches;  // panda eye patches
    bool stripes;  // tiger stripes
    bool whiskers;
    bool beak;
    bool mane;
};

// Row order is the public numbering: row 0 is head 1, so moving a row changes which animal a
// number shows.
const Face kFaces[kHeadCount] = {
    {hex(0xffd27a), hex(0xf5a050), hex(0xfff0dc), hex(0xff9a8a), Ears::Pointy, false, false, true, false,
     false},  // cat
    {hex(0xa8dcff), hex(0xffffff), hex(0xffffff), hex(0x2a2a2a), Ears::Round, true, false, false, false,
     false},  // panda
    {hex(0xffb0c0), hex(0xffffff), hex(0xfff4f4), hex(0xffa0b0), Ears::Long, false, false, true, false,
     false},  // rabbit
    {hex(0xc8e8a0), hex(0xb07a4a), hex(0xe8c8a0), hex(0x8a5a3a), Ears::Round, false, false, false, false,
     false},  // bear
    {hex(0xfff0a0), hex(0xf07a2a), hex(0xffffff), hex(0x4a2a1a), Ears::Pointy, false, false, true, false,
     false},  // fox
    {hex(0xb8e0ff), hex(0xffb0b8), hex(0xff8a9a), hex(0xff9aa8), Ears::Pointy, false, false, false, false,
     false},  // pig
    {hex(0xffe0b0), hex(0xffd840), hex(0xfff0a0), hex(0xffd840), Ears::None, false, false, false, true,
     false},  // chick
    {hex(0xd0c0ff), hex(0xffa030), hex(0xfff2e0), hex(0xffa030), Ears::Round, false, true, true, false,
     false},  // tiger
    {hex(0xffc8a0), hex(0xc8a080), hex(0xffe8d0), hex(0xa07a5a), Ears::Floppy, false, false, false, false,
     false},  // dog
    {hex(0xa0f0d0), hex(0x9a9aa8), hex(0xe0e0e8), hex(0xffb0c0), Ears::Round, false, false, true, false,
     false},  // mouse
    {hex(0xffe8a0), hex(0xf0b040), hex(0xfff0c8), hex(0xf0b040), Ears::Round, false, false, true, false,
     true},  // lion
    {hex(0xffb8a0), hex(0x8a6a5a), hex(0xf0d8c0), hex(0xf0d8c0), Ears::Round, false, false, false, false,
     false},  // monkey
    {hex(0xc0f0ff), hex(0xb0b8c8), hex(0xe8ecf4), hex(0x8890a0), Ears::Round, false, false, false, false,
     false},  // koala
    {hex(0xf0d0ff), hex(0x7ac85a), hex(0xc8f0a0), hex(0x7ac85a), Ears::None, false, false, false, false,
     false},  // frog
    {hex(0xfff4c0), hex(0x2a2a3a), hex(0xffffff), hex(0x2a2a3a), Ears::Pointy, false, false, true, false,
     false},  // black cat
};

}  // namespace

Image paintHead(int n) {
    // Numbers wrap round the table: 1 gives row 0, 15 gives row 14, 16 gives row 0 again and 0
    // gives row 14.
    const Face& f = kFaces[(n - 1 + kHeadCount) % kHeadCount];
    Image img(128, 128);
    const float c = 64;
    img.circle(c, c + 2, 61, Color{.35f, .14f, 0, .3f}, 3.f);
    // The white disc has radius 61 and the coloured one 57, which leaves a white rim 4 wide.
    img.circle(c, c, 61, hex(0xffffff));
    img.fill(
        0, 0, 128, 128, [=](float x, float y) { return sdCircle(x, y, c, c, 57); },
        [=](float x, float y) {
            Color k = mix(lighten(f.disc, .3f), f.disc, clamp01((y - 10) / 100.f));
            if (std::fmod(x + y, 18.f) < 2.f) k = lighten(k, .15f);
            return k;
        });
    const float fy = 70, fr = 36;
    if (f.mane)
        for (int k = 0; k < 14; ++k) {
            // Fourteen tufts sit on a circle of radius 37.8, about 17 apart; at radius 13 they
            // overlap into a closed ring, and the head drawn later hides their inner part.
            float a = k * 2 * kPi / 14;
            img.circle(c + std::cos(a) * fr * 1.05f, fy + std::sin(a) * fr * 1.05f, 13, darken(f.fur, .25f));
        }
    Color earOut = darken(f.fur, .08f);
    // s is the side, -1 left and 1 right; multiplying x offsets and tilts by it mirrors one ear
    // into the other.
    for (float s : {-1.f, 1.f}) {
        float ex = c + s * fr * .72f;
        switch (f.ears) {
            case Ears::Round:
                img.circle(ex, fy - fr * .78f, 13, f.patches ? f.ear : earOut);
                img.circle(ex, fy - fr * .78f, 7, f.patches ? f.ear : f.ear);
                break;
            case Ears::Pointy:
                img.polygon({{ex - s * 16, fy - fr * .5f},
                             {ex + s * 2, fy - fr * 1.35f},
                             {ex + s * 14, fy - fr * .45f}},
                            earOut);
                img.polygon(
                    {{ex - s * 8, fy - fr * .6f}, {ex + s * 2, fy - fr * 1.1f}, {ex + s * 8, fy - fr * .6f}},
                    f.ear);
                break;
            case Ears::Long:
                // The ear spans y 1 to 49, so its base ends up behind the head.
                img.ellipse(ex - s * 6, fy - fr * 1.25f, 9, 24, earOut);
                img.ellipse(ex - s * 6, fy - fr * 1.25f, 4.5f, 17, f.ear);
                break;
            case Ears::Floppy:
                img.fillColor(
                    0, 0, 128, 128,
                    [=](float x, float y) {
                        Pt q = toLocal(x, y, c + s * fr * .95f, fy - 4, s * -.35f);
                        return sdEllipse(q.x, q.y, 0, 0, 11, 24);
                    },
                    f.ear);
                break;
            case Ears::None:
                break;
        }
    }
    img.fill(
        0, 0, 128, 128, [=](float x, float y) { return sdEllipse(x, y, c, fy, fr, fr * .92f); },
        [=](float x, float y) {
            Color k =
                mix(lighten(f.fur, .25f), f.fur, clamp01(std::hypot(x - c + 10, y - fy + 12) / (fr * 1.6f)));
            // Bands are 3 tall and repeat every 11, at y 42, 53 and 64 on the face; the middle 24
            // columns stay clear for the forehead strokes and nose.
            if (f.stripes && std::fabs(x - c) > 12 && std::fmod(y + 200.f, 11.f) < 3.f && y < fy + 4)
                k = darken(k, .55f);
            return k;
        });
    if (f.stripes)
        for (int k = 0; k < 3; ++k)
            img.line(c - 6 + k * 6, fy - fr * .85f, c - 6 + k * 6, fy - fr * .6f, 3, darken(f.fur, .55f));
    // Having no ears and no beak is what marks the frog, so another such row would get raised eyes
    // too. The eye height below repeats this test and must agree with it.
    if (f.ears == Ears::None && !f.beak)  // frog eyes sit on top
        for (float s : {-1.f, 1.f}) img.circle(c + s * 15, fy - fr * .8f, 12, f.fur);
    img.ellipse(c, fy + 12, fr * .5f, fr * .34f, f.muzzle);
    for (float s : {-1.f, 1.f}) {
        float ex = c + s * 14, ey = f.ears == Ears::None && !f.beak ? fy - fr * .8f : fy - 6;
        if (f.patches) {
            img.fillColor(
                0, 0, 128, 128,
                [=](float x, float y) {
                    Pt q = toLocal(x, y, ex, ey + 2, s * .5f);
                    return sdEllipse(q.x, q.y, 0, 0, 10, 13);
                },
                hex(0x2a2a2a));
        }
        // Patched faces get a white eye with a dark pupil of radius 4; on others both circles
        // share one dark colour and read as a single eye.
        img.circle(ex, ey, 6.5f, f.patches ? hex(0xffffff) : hex(0x2a1a14));
        img.circle(ex, ey, f.patches ? 4.f : 6.f, hex(0x2a1a14));
        // The glint is shifted left in both eyes, not mirrored, so the light seems to come from
        // one side.
        img.circle(ex - 2, ey - 2.5f, 2.2f, hex(0xffffff));
        img.circle(c + s * 23, fy + 10, 6, Color{1, .45f, .45f, .45f}, 3.f);
    }
    if (f.beak) {
        img.polygon({{c - 9, fy + 6}, {c + 9, fy + 6}, {c, fy + 18}}, hex(0xff8a20));
    } else {
        img.ellipse(c, fy + 6, 5.5f, 4, hex(0x3a2014));
        img.line(c, fy + 9, c, fy + 14, 2, hex(0x3a2014));
        img.fillColor(
            0, 0, 128, 128,
            [=](float x, float y) {
                // Taking the absolute distance minus 1 turns each circle into a ring 2 thick. The
                // min joins the two rings, which touch at x 64, and the max keeps only y 82 and
                // below, leaving a w-shaped mouth.
                float d = std::fabs(sdCircle(x, y, c - 5, fy + 12, 5)) - 1.f;
                float e = std::fabs(sdCircle(x, y, c + 5, fy + 12, 5)) - 1.f;
                return std::max(std::min(d, e), fy + 12 - y);
            },
            hex(0x3a2014));
    }
    if (f.whiskers)
        for (float s : {-1.f, 1.f})
            for (int k = -1; k <= 1; ++k)
                img.line(c + s * 16, fy + 10 + k * 3, c + s * 34, fy + 8 + k * 7, 1.2f,
                         alpha(hex(0x3a2014), .6f));
    return img;
}

}  // namespace art
