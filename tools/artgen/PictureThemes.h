// One painter per themed puzzle picture, in picture-number order (see themedPainters()).
#pragma once

#include "PicturePainters.h"

namespace art {

// Unlike the painters below, this takes no Rng, so a caller that wants random variation has to put
// it into the arguments. The colour is passed by value, so the caller's copy stays unchanged.
void butterfly(Image& img, float x, float y, float s, float angle, Color c);

// The painters share one signature, so a single function pointer type fits them all; changing one
// parameter list breaks that. Both arguments are non-const references: the image is altered in
// place, and random draws can advance the caller's generator, affecting whatever uses it next.
void paintSpringGarden(Image& img, Rng& rng);
void paintForestCabin(Image& img, Rng& rng);
void paintSeasideSunset(Image& img, Rng& rng);
void paintSnowMountains(Image& img, Rng& rng);
void paintRiceFields(Image& img, Rng& rng);
void paintWaterTown(Image& img, Rng& rng);
void paintCherryPath(Image& img, Rng& rng);
void paintStarCamp(Image& img, Rng& rng);
void paintLotusMoon(Image& img, Rng& rng);
void paintStoneBridge(Image& img, Rng& rng);
void paintGrassland(Image& img, Rng& rng);
void paintBamboo(Image& img, Rng& rng);
void paintLakeside(Image& img, Rng& rng);
void paintWaterfall(Image& img, Rng& rng);

// Fifteenth painter in the sequence, after the fourteen above. C++ gives declaration order no
// meaning, so moving a line here renumbers nothing by itself.
void paintSunflowers(Image& img, Rng& rng);
void paintMaples(Image& img, Rng& rng);
void paintLighthouse(Image& img, Rng& rng);
void paintSleepingCat(Image& img, Rng& rng);
void paintPanda(Image& img, Rng& rng);
void paintWheatField(Image& img, Rng& rng);
void paintFireflies(Image& img, Rng& rng);
void paintWinterSun(Image& img, Rng& rng);
void paintPeachBlossoms(Image& img, Rng& rng);
void paintDesertCamels(Image& img, Rng& rng);
void paintRainbowTown(Image& img, Rng& rng);

void paintJungle(Image& img, Rng& rng);
void paintTerraces(Image& img, Rng& rng);
void paintAfterRain(Image& img, Rng& rng);
void paintMoonlitStudy(Image& img, Rng& rng);
void paintFireworks(Image& img, Rng& rng);
void paintWindmills(Image& img, Rng& rng);
void paintAurora(Image& img, Rng& rng);
void paintSkyCastle(Image& img, Rng& rng);
void paintSwing(Image& img, Rng& rng);
void paintMountainTemple(Image& img, Rng& rng);
void paintGreatWall(Image& img, Rng& rng);
void paintMoonFestival(Image& img, Rng& rng);

}  // namespace art
