#pragma once
// One pointer (mouse or single touch). Events are queued (by the window, or injected by scripts
// and tests at design coordinates) and dispatched at the start of the frame: the top-most shown
// raycast target is hit; the nearest handlers at or above it own the press, its moves and its
// release.
#include <vector>

#include "engine/Math.h"
#include "engine/PointerEvent.h"

namespace eng {

class Node;

enum class PointerAction { Down, Move, Up };

class Input {
  public:
    // Queues an event at design coordinates (top-left origin, y down, 750 x 1334).
    static void Inject(PointerAction action, Vec2 design);
    // Dispatches the queued events (the frame calls this).
    static void Process();
    // Forgets the press, the queue and the pointer position.
    static void Reset();

    // The top-most shown raycast target at a canvas point (centre origin, y up), or null.
    static Node* Raycast(Vec2 world);
    // The top-most raycast target under the pointer now.
    static Node* ObjectUnderPointer();
    static Vec2 PointerPosition();  // canvas units, centre origin, y up
    static bool IsPressed();
    // Movement from the press before a drag begins, in design units.
    static float dragThreshold;

    // Design (top-left, y down) and canvas (centre, y up) coordinates.
    static Vec2 DesignToWorld(Vec2 design);
    static Vec2 WorldToDesign(Vec2 world);
    // Window pixels to design coordinates for a canvas scaled by scale and offset by (ox, oy).
    static Vec2 ScreenToDesign(Vec2 pixels, float scale, Vec2 offset);
};

}  // namespace eng
