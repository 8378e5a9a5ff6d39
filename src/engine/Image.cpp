/*
 * Draws an image as a plain rectangle, a partial fill or a whole sprite, in the colour from
 * DrawColor. Draw narrows the world rect step by step: aspect fit first, then the fill cut.
 */
#include "engine/Image.h"

#include <algorithm>

#include "engine/Canvas.h"

namespace eng {

void Image::SetNativeSize() {
    if (sprite && node()) node()->size = {sprite->width, sprite->height};
}

void Image::Draw(Canvas& canvas) const {
    Node* n = node();
    Color c = DrawColor();
    if (c.a <= 0) return;
    Rect r = n->WorldRect();
    if (!sprite) {
        canvas.FillRect(r, c);
        return;
    }
    if (preserveAspect && sprite->width > 0 && sprite->height > 0) {
        // The smaller ratio makes both sides fit around the same centre: a 200x100 sprite in a
        // 100x100 rect gives k = 0.5 and 100x50.
        float k = std::min(r.size.x / sprite->width, r.size.y / sprite->height);
        r.size = {sprite->width * k, sprite->height * k};
    }
    if (type == Type::Filled) {
        float f = std::clamp(fillAmount, 0.f, 1.f);
        if (f <= 0) return;
        if (fillOrigin == FillOrigin::Left) {
            // Moves the centre so the left edge stays put: width 200 at fill 0.25 gives width 50,
            // centred 75 further left.
            Rect part{{r.center.x - r.size.x * 0.5f * (1 - f), r.center.y}, {r.size.x * f, r.size.y}};
            canvas.DrawSpritePart(*sprite, 0, 0, f, 1, part, c, gray);
        } else {
            Rect part{{r.center.x, r.center.y - r.size.y * 0.5f * (1 - f)}, {r.size.x, r.size.y * f}};
            canvas.DrawSpritePart(*sprite, 0, 0, 1, f, part, c, gray);
        }
        return;
    }
    Vec2 s = n->WorldScale();
    canvas.DrawSprite(*sprite, r, c, gray, s.x < 0, s.y < 0);
}

std::unique_ptr<Component> Image::Clone() const {
    auto i = std::make_unique<Image>();
    CopyGraphicTo(*i);
    i->sprite = sprite;
    i->type = type;
    i->fillAmount = fillAmount;
    i->fillOrigin = fillOrigin;
    i->preserveAspect = preserveAspect;
    return i;
}

}  // namespace eng
