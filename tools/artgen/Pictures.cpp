#include "Pictures.h"

#include "PicturePainters.h"

namespace art {

namespace {

using Painter = void (*)(Image&, Rng&, int);

// Neighbouring numbers get different kinds of picture, so consecutive stages never look alike.
constexpr Painter kPainters[] = {paintLandscape,  paintFlowers,      paintMosaic, paintCity,
                                 paintUnderwater, paintKaleidoscope, paintFruit,  paintLanterns,
                                 paintBalloons,   paintStainedGlass, paintQuilt,  paintKoiPond};
constexpr int kKinds = int(sizeof(kPainters) / sizeof(kPainters[0]));

}  // namespace

Image paintPicture(int n) {
    Image img(kPictureSize, kPictureSize, Color{0, 0, 0, 1});
    Rng rng(uint64_t(n) * 7919u + 17u);
    int kind = (n - 1) % kKinds, variant = (n - 1) / kKinds;
    kPainters[kind](img, rng, variant);
    img.grain(.05f, uint32_t(n) * 31u + 1u);
    img.vignette(.18f);
    // Whatever a painter left, the picture is opaque.
    for (size_t i = 3; i < img.px.size(); i += 4) img.px[i] = 1.f;
    return img;
}

}  // namespace art
