#pragma once
#include <string>

#include "engine/Graphic.h"
#include "engine/Sprite.h"

namespace eng {

// A sprite stretched over the node's rect (nine-sliced when the sprite has borders). No sprite: a
// plain rectangle of the colour.
class Image : public Graphic {
  public:
    enum class Type { Simple, Filled };
    enum class FillOrigin { Left, Bottom };

    SpritePtr sprite;
    Type type = Type::Simple;
    // Filled images show this part (0..1) of themselves from the fill origin (progress bars).
    float fillAmount = 1;
    FillOrigin fillOrigin = FillOrigin::Left;
    // Keeps the sprite's aspect inside the rect.
    bool preserveAspect = false;

    void SetSprite(SpritePtr s) { sprite = std::move(s); }
    // Sizes the node to the sprite's pixel size.
    void SetNativeSize();
    // The sprite's name, "" without one.
    std::string spriteName() const { return sprite ? sprite->name : std::string(); }

    void Draw(Canvas& canvas) const override;
    std::unique_ptr<Component> Clone() const override;
    const char* TypeName() const override { return "Image"; }
};

}  // namespace eng
