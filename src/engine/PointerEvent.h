#pragma once
// The pointer's events and the handler interfaces components implement to receive them. The
// pointer belongs to the node pressed: its handlers get the moves and the release even outside
// its rect.
#include "engine/Math.h"

namespace eng {

class Node;

struct PointerEvent {
    // Canvas units, centre origin, y up (the space of Node::WorldPosition).
    Vec2 position;
    Vec2 pressPosition;
    // Movement since the previous event.
    Vec2 delta;
    // The top-most raycast target under the pointer at press, and now.
    Node* pressRaycast = nullptr;
    Node* currentRaycast = nullptr;
    bool dragging = false;
};

class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& e) = 0;
};
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEvent& e) = 0;
};
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& e) = 0;
};
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEvent& e) = 0;
};
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEvent& e) = 0;
};
class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEvent& e) = 0;
};

}  // namespace eng
