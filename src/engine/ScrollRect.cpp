/*
 * Moves the content node by pointer drags, then pulls it back so the view stays covered. OnDrag
 * shifts the position freely and leaves the limits to Clamp.
 */
#include "engine/ScrollRect.h"

#include <algorithm>

namespace eng {

void ScrollRect::OnDrag(const PointerEvent& e) {
    Node* c = content();
    if (!c || !node()) return;
    Vec2 s = node()->WorldScale();
    // Dividing by the world scale turns the pointer's movement into local units: at scale 2, a
    // drag of 10 moves the content by 5. A zero scale skips the axis instead of dividing by it.
    if (horizontal && s.x != 0) c->localPosition.x += e.delta.x / s.x;
    if (vertical && s.y != 0) c->localPosition.y += e.delta.y / s.y;
    Clamp();
}

void ScrollRect::Clamp() {
    Node* c = content();
    if (!c || !node()) return;
    auto clampAxis = [](float& pos, float contentSize, float viewSize) {
        // Half the overhang is the furthest shift either way: content 300 wide in a view of 200
        // may sit at -50..50. Smaller content gets no slack and is held at 0.
        float slack = std::max(0.f, (contentSize - viewSize) * 0.5f);
        pos = std::clamp(pos, -slack, slack);
    };
    if (horizontal) clampAxis(c->localPosition.x, c->size.x * c->scale.x, node()->size.x);
    if (vertical) clampAxis(c->localPosition.y, c->size.y * c->scale.y, node()->size.y);
}

std::unique_ptr<Component> ScrollRect::Clone() const {
    auto r = std::make_unique<ScrollRect>();
    r->horizontal = horizontal;
    r->vertical = vertical;
    r->SetEnabled(enabled());
    return r;
}

}  // namespace eng
