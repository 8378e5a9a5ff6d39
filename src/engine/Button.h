#pragma once
#include "engine/ClickEvent.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/PointerEvent.h"

namespace eng {

class Graphic;

// A clickable node. A non-interactable button still takes the click (nothing below it gets it)
// but calls no listener; its graphic is drawn tinted.
class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
  public:
    ClickEvent onClick;
    bool interactable = true;
    Color pressedTint{0.8f, 0.8f, 0.8f, 1};
    Color disabledTint{0.7f, 0.7f, 0.7f, 1};

    bool pressed() const { return _pressed; }
    // The graphic the button tints: the first graphic on its node.
    Graphic* targetGraphic() const;
    // Clicks as a pointer would (scripts and tests); false when not shown or not interactable.
    bool Click();

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;
    std::unique_ptr<Component> Clone() const override;
    const char* TypeName() const override { return "Button"; }

  private:
    bool _pressed = false;
};

}  // namespace eng
