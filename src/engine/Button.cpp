/*
 * Turns pointer events into a pressed flag and calls to the onClick listeners; pointer clicks and
 * scripted ones both go through Click, so the same checks gate them.
 */
#include "engine/Button.h"

#include "engine/Graphic.h"

namespace eng {

Graphic* Button::targetGraphic() const {
    return node() ? node()->GetComponent<Graphic>() : nullptr;
}

bool Button::Click() {
    if (!enabled() || !node() || !node()->activeInHierarchy() || !interactable) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerDown(const PointerEvent&) {
    _pressed = interactable;
}

void Button::OnPointerUp(const PointerEvent&) {
    // Cleared whatever interactable says, so a button switched off mid-press does not stay
    // pressed.
    _pressed = false;
}

void Button::OnPointerClick(const PointerEvent&) {
    Click();
}

std::unique_ptr<Component> Button::Clone() const {
    // Listeners hold pointers into the original's owners, so a copy starts without them.
    auto b = std::make_unique<Button>();
    b->interactable = interactable;
    b->pressedTint = pressedTint;
    b->disabledTint = disabledTint;
    b->SetEnabled(enabled());
    return b;
}

}  // namespace eng
