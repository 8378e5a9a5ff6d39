#include "ui/UIResize.h"

void UIResize::Update(float) {
    // The parent is asked each frame: the rectangle may have been moved, and the old parent freed.
    eng::Node* parent = node() ? node()->parent() : nullptr;
    if (!parent) return;
    node()->size.y = parent->size.y * 0.5f + ExtraHeight;
}
