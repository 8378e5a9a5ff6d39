/*
 * Shows a value by resizing and shifting a fill node. Apply works from the size and centre
 * recorded in SetFill, not from the current ones, so repeated changes don't build up.
 */
#include "engine/Slider.h"

#include <algorithm>
#include <cmath>

namespace eng {

void Slider::SetValue(float v) {
    // clamp would let NaN through to the node's size, so values that aren't finite become 0,
    // infinity included.
    _value = std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f;
    Apply();
}

void Slider::SetFill(Node* fill) {
    _fill = NodeRef(fill);
    if (fill) {
        _fullSize = fill->size;
        _fullCenter = fill->localPosition;
    }
    Apply();
}

void Slider::Apply() {
    Node* f = _fill.get();
    if (!f) return;
    if (vertical) {
        f->size = {_fullSize.x, _fullSize.y * _value};
        f->localPosition = {_fullCenter.x, _fullCenter.y - (_fullSize.y - f->size.y) * 0.5f};
    } else {
        f->size = {_fullSize.x * _value, _fullSize.y};
        // The position is the centre, so it moves by half the lost width: a 200 wide bar centred
        // on 0 at value 0.25 is 50 wide at -75, and its left edge stays at -100.
        f->localPosition = {_fullCenter.x - (_fullSize.x - f->size.x) * 0.5f, _fullCenter.y};
    }
}

std::unique_ptr<Component> Slider::Clone() const {
    // The fill is bound by name when the clone is built (see Layouts).
    auto s = std::make_unique<Slider>();
    s->_value = _value;
    s->vertical = vertical;
    s->_fullSize = _fullSize;
    s->_fullCenter = _fullCenter;
    s->SetEnabled(enabled());
    return s;
}

}  // namespace eng
