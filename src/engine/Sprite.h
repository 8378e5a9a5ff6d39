#pragma once
// A rectangle of a texture with a pivot, and optional nine-slice borders.
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Texture.h"

namespace eng {

// Nine-slice borders in pixels.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool empty() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
};

class Sprite {
  public:
    // rect is in texture pixels with the origin at the texture's bottom-left (y up), as the
    // board's cutting uses; pivot is 0..1 within the rect.
    static std::shared_ptr<Sprite> Create(TexturePtr texture, Rect rect, Vec2 pivot = {0.5f, 0.5f},
                                          std::string name = "");
    // The whole texture, pivot at the centre unless given.
    static std::shared_ptr<Sprite> FromTexture(TexturePtr texture, std::string name = "",
                                               Vec2 pivot = {0.5f, 0.5f});

    std::string name;
    TexturePtr texture;
    // Left, bottom (from the texture's bottom edge, y up), width and height in pixels.
    float x = 0, y = 0, width = 0, height = 0;
    Vec2 pivot{0.5f, 0.5f};
    SpriteBorder border;

    // The same rectangle from the texture's top-left corner (y down), as renderers want it.
    void SourceTopLeft(int& sx, int& sy, int& sw, int& sh) const;
    bool placeholder() const { return !texture || texture->placeholder(); }

    // Drawing's own: this sprite nine-sliced at the pixel sizes it is drawn at again and again (the
    // software renderer copies one picture far faster than nine stretched, blended parts).
    struct Composed {
        int w = 0, h = 0;
        int uses = 0;
        uint64_t lastUse = 0;
        uint64_t version = 0;
        std::shared_ptr<Texture> texture;
    };
    mutable std::vector<Composed> composed;
};
using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace eng
