#pragma once
// On the whole picture shown over the board: a drag started on it puts the picture away (the
// player means to move a tile), as a tap on it does, instead of going nowhere.
#include <functional>
#include <memory>

#include "engine/Node.h"
#include "engine/PointerEvent.h"

class PeekCover : public eng::Component, public eng::IBeginDragHandler, public eng::IDragHandler {
  public:
    std::function<void()> onDragStart;

    void OnBeginDrag(const eng::PointerEvent&) override {
        if (onDragStart) onDragStart();
    }
    void OnDrag(const eng::PointerEvent&) override {}
    std::unique_ptr<eng::Component> Clone() const override { return std::make_unique<PeekCover>(); }
    const char* TypeName() const override { return "PeekCover"; }
};
