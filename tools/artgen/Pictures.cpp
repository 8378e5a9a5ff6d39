/*
 * Paints a numbered picture from its number alone. paintPicture makes a black square canvas, seeds
 * a random generator from the number, runs the painter at that place in the table, then adds grain
 * and a vignette and forces the alpha to one. The small wrappers fit painters that take an extra
 * argument to the table's signature.
 */
#include "Pictures.h"

#include "PictureThemes.h"

namespace art {

namespace {

void paintKoi(Image& img, Rng& rng) {
    paintKoiPond(img, rng, 0);
}
void paintBalloonFestival(Image& img, Rng& rng) {
    paintBalloons(img, rng, 0);
}
void paintSeaWorld(Image& img, Rng& rng) {
    paintUnderwater(img, rng, 0);
}

}  // namespace

// Picture n shows what the stage of the same number is called, so the order here is the stages'.
const std::vector<Painter>& themedPainters() {
    // Forty entries, in step with kPictureCount. Inserting or swapping one changes which picture a
    // number gives.
    static const std::vector<Painter> painters = {
        paintSpringGarden,    paintForestCabin,  paintSeasideSunset,  paintSnowMountains, paintRiceFields,
        paintWaterTown,       paintCherryPath,   paintStarCamp,       paintLotusMoon,     paintStoneBridge,
        paintGrassland,       paintBamboo,       paintLakeside,       paintWaterfall,     paintSunflowers,
        paintMaples,          paintLighthouse,   paintSleepingCat,    paintPanda,         paintKoi,
        paintBalloonFestival, paintWheatField,   paintFireflies,      paintWinterSun,     paintPeachBlossoms,
        paintDesertCamels,    paintRainbowTown,  paintSeaWorld,       paintJungle,        paintTerraces,
        paintAfterRain,       paintMoonlitStudy, paintFireworks,      paintWindmills,     paintAurora,
        paintSkyCastle,       paintSwing,        paintMountainTemple, paintGreatWall,     paintMoonFestival,
    };
    return painters;
}

Image paintPicture(int n) {
    Image img(kPictureSize, kPictureSize, Color{0, 0, 0, 1});
    const auto& painters = themedPainters();
    // Numbers start at one. Anything outside the table gives the plain black, opaque canvas.
    if (n < 1 || n > int(painters.size())) return img;
    // The seed depends on n alone, so a picture repeats exactly; n = 1 gives 7936.
    Rng rng(uint64_t(n) * 7919u + 17u);
    painters[size_t(n - 1)](img, rng);
    img.grain(.04f, uint32_t(n) * 31u + 1u);
    img.vignette(.15f);
    // Whatever a painter left, the picture is opaque.
    for (size_t i = 3; i < img.px.size(); i += 4) img.px[i] = 1.f;
    return img;
}

}  // namespace art
