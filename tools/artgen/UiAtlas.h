// The UI sprite atlas: every sprite the screens ask for by name, in one warm style.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Canvas.h"

namespace art {

struct UiSprite {
    std::string name;
    Image image;
    // Nine-slice borders (left, top, right, bottom) for sprites that stretch.
    std::optional<std::array<int, 4>> slice;
};

// Every sprite name, in a fixed order.
const std::vector<std::string>& uiSpriteNames();
// Paints the sprite of that name; the name must be one of uiSpriteNames().
UiSprite paintUiSprite(const std::string& name);

// The avatar pictures "icon_head_1" ... "icon_head_<kHeadCount>".
constexpr int kHeadCount = 15;
Image paintHead(int n);

}  // namespace art
