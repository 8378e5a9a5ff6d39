/*
 * Works out a graphic's drawn colour, multiplied by the tint of a same-node button that targets it
 * (disabled wins over pressed), and whether it shows.
 */
#include "engine/Graphic.h"

#include "engine/Button.h"

namespace eng {

Color Graphic::DrawColor() const {
    Color c = color;
    if (Button* b = node() ? node()->GetComponent<Button>() : nullptr; b && b->targetGraphic() == this) {
        Color t = !b->interactable ? b->disabledTint : b->pressed() ? b->pressedTint : Color::White();
        c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
    }
    return c;
}

bool Graphic::IsShown() const {
    return enabled() && node() && node()->activeInHierarchy();
}

}  // namespace eng
