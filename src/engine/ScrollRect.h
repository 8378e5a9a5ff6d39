#pragma once
#include "engine/Node.h"
#include "engine/PointerEvent.h"

namespace eng {

// Scroll content: dragging the node moves its content child, kept inside the node's rect when it
// is larger (a viewport; add a RectMask to clip).
class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
  public:
    bool horizontal = false;
    bool vertical = true;
    void SetContent(Node* content) { _content = NodeRef(content); }
    Node* content() const { return _content.get(); }
    // Keeps the content's edges from coming inside the viewport.
    void Clamp();

    void OnBeginDrag(const PointerEvent& e) override {}
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override {}
    std::unique_ptr<Component> Clone() const override;
    const char* TypeName() const override { return "ScrollRect"; }

  private:
    NodeRef _content;
};

}  // namespace eng
