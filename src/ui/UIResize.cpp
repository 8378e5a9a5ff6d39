#include "ui/UIResize.h"

void UIResize::Awake() {
    _transform = node();
    _parent = node() ? node()->parent() : nullptr;
}

void UIResize::Update(float) {
    if (!_transform || !_parent) return;
    _transform->size.y = _parent->size.y * 0.5f + ExtraHeight;
}
