#pragma once
// A picture of the player's own played as a stage (features/myphoto): the same board, countdown,
// hint and peek; no level, no book, no coin. The board knows it only through these records and the
// hooks the feature sets.
#include <functional>
#include <optional>
#include <string>

#include "engine/Texture.h"

struct OwnPicture {
    std::string id;  // kept with the stage in progress, to find the picture again
    std::string title;
    eng::TexturePtr texture;  // 650 x 650
    int Horizontal = 0;
    int Vertical = 0;
};

// What the success dialog shows after a win on one (its obj[1]).
struct OwnPictureWin {
    eng::TexturePtr texture;
    int seconds = 0;
    int best = 0;
};

// What the board asks of the feature that keeps such pictures: the picture of a kept stage (none
// when it is gone), and a win (answers the best time after it).
struct OwnPictureHooks {
    std::function<std::optional<OwnPicture>(const std::string& id, int horizontal, int vertical)> reopen;
    std::function<int(const std::string& id, int seconds)> won;
};
