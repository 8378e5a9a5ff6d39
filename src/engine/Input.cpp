/*
 * Turns queued pointer actions into handler calls on nodes. Inject only queues; Process lays out
 * the grids and then runs each event through Press, Move or Release, which share one PointerState.
 * Press finds the node hit and fixes the handlers for the whole gesture, Move starts and feeds a
 * drag once the pointer has gone far enough, and Release sends up, click and end of drag, then
 * clears the gesture.
 */
#include "engine/Input.h"

#include <exception>
#include <string>

#include "engine/App.h"
#include "engine/Graphic.h"
#include "engine/GridLayout.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/RectMask.h"

namespace eng {
namespace {

struct Queued {
    PointerAction action;
    Vec2 world;
};

struct PointerState {
    std::vector<Queued> queue;
    Vec2 position;
    Vec2 pressPosition;
    bool down = false;
    bool dragging = false;
    bool eligibleForClick = false;
    NodeRef pressRaycast;
    NodeRef pressHandler;  // receives up (and click when it is the click handler)
    NodeRef clickHandler;
    NodeRef dragHandler;
};

PointerState& S() {
    static PointerState s;
    return s;
}

// The first enabled component of type H on the node wins; later ones are not called.
template <class H>
H* HandlerOn(Node* n) {
    for (auto& c : n->components())
        if (c->enabled())
            if (auto h = dynamic_cast<H*>(c.get())) return h;
    return nullptr;
}

// The node at or above n that carries a handler of type H.
template <class H>
Node* FindHandler(Node* n) {
    for (; n; n = n->parent())
        if (HandlerOn<H>(n)) return n;
    return nullptr;
}

// Looks the handler up again at call time, as an earlier call may have disabled or destroyed it. A
// std::exception is logged and swallowed, so the rest of the gesture's steps still run.
template <class H, class F>
void Send(Node* n, F&& call) {
    if (!n || n->destroyed()) return;
    H* h = HandlerOn<H>(n);
    if (!h) return;
    try {
        call(h);
    } catch (const std::exception& e) {
        Log::Error(std::string("pointer handler failed: ") + e.what());
    }
}

// The top-most hit is the last in depth-first order: the tree is searched from its end (children
// last to first, then the node), so the search stops at the first hit. World rects are carried
// down the walk instead of being worked out from the root for every node.
bool RaycastIn(Node* n, Vec2 p, bool clipped, Vec2 parentPos, Vec2 parentScale, Node*& hit) {
    if (!n->activeSelf() || n->destroyed()) return false;
    Vec2 pos = parentPos + n->localPosition * parentScale;
    Vec2 scale = parentScale * n->scale;
    Rect rect{pos, {n->size.x * std::fabs(scale.x), n->size.y * std::fabs(scale.y)}};
    bool inside = rect.Contains(p);
    // Once the point lies outside a masked node, nothing in that subtree can be hit, even a child
    // that sticks out under the point.
    if (!inside && !clipped && !n->components().empty() && n->GetComponent<RectMask>()) clipped = true;
    for (size_t i = n->childCount(); i-- > 0;)
        if (RaycastIn(n->child(i), p, clipped, pos, scale, hit)) return true;
    if (clipped || !inside) return false;
    for (auto& c : n->components()) {
        auto g = dynamic_cast<Graphic*>(c.get());
        if (g && g->enabled() && g->raycastTarget) {
            hit = n;
            return true;
        }
    }
    return false;
}

PointerEvent MakeEvent(Vec2 delta) {
    auto& s = S();
    PointerEvent e;
    e.position = s.position;
    e.pressPosition = s.pressPosition;
    e.delta = delta;
    e.pressRaycast = s.pressRaycast.get();
    e.currentRaycast = Input::Raycast(s.position);
    e.dragging = s.dragging;
    return e;
}

void Press(Vec2 p) {
    auto& s = S();
    s.position = s.pressPosition = p;
    s.down = true;
    s.dragging = false;
    Node* hit = Input::Raycast(p);
    s.pressRaycast = NodeRef(hit);
    Node* down = FindHandler<IPointerDownHandler>(hit);
    Node* click = FindHandler<IPointerClickHandler>(hit);
    // With no down handler the click handler takes the press, so that it can pass the press ==
    // click test in Release.
    s.pressHandler = NodeRef(down ? down : click);
    s.clickHandler = NodeRef(click);
    s.eligibleForClick = true;
    s.dragHandler = NodeRef(FindHandler<IDragHandler>(hit));
    PointerEvent e = MakeEvent({});
    Send<IPointerDownHandler>(down, [&](auto* h) { h->OnPointerDown(e); });
}

void Move(Vec2 p) {
    auto& s = S();
    Vec2 delta = p - s.position;
    s.position = p;
    if (!s.down) return;
    Node* drag = s.dragHandler.get();
    if (!drag) return;
    if (!s.dragging) {
        // Measured from the press, not the last move, so slow drags count too: at a threshold of
        // 10, an offset of (6, 8) has length 10 and starts the drag.
        Vec2 moved = p - s.pressPosition;
        if (moved.Length() < Input::dragThreshold) return;
        s.dragging = true;
        PointerEvent e = MakeEvent(delta);
        Send<IBeginDragHandler>(drag, [&](auto* h) { h->OnBeginDrag(e); });
        // A drag owned by another node than the press cancels the press's click.
        if (s.pressHandler.get() != drag) {
            Node* press = s.pressHandler.get();
            PointerEvent up = MakeEvent({});
            Send<IPointerUpHandler>(press, [&](auto* h) { h->OnPointerUp(up); });
            s.pressHandler = NodeRef();
            s.eligibleForClick = false;
        }
    }
    // The move that starts a drag also sends its first OnDrag, with a fresh event since the
    // handlers above may have changed the scene.
    PointerEvent e = MakeEvent(delta);
    Send<IDragHandler>(s.dragHandler.get(), [&](auto* h) { h->OnDrag(e); });
}

void Release(Vec2 p) {
    auto& s = S();
    if (!s.down) return;
    // An up at a new place first counts as a move, so the drag sees its last step and may even
    // start here.
    if (!(p == s.position)) Move(p);
    PointerEvent e = MakeEvent({});
    Node* press = s.pressHandler.get();
    Send<IPointerUpHandler>(press, [&](auto* h) { h->OnPointerUp(e); });
    Node* click = s.clickHandler.get();
    // A down handler on a child keeps press from equalling a click handler on its parent, so no
    // click is sent then. A drag owned by the pressed node leaves the click allowed.
    if (s.eligibleForClick && click && press == click &&
        FindHandler<IPointerClickHandler>(e.currentRaycast) == click)
        Send<IPointerClickHandler>(click, [&](auto* h) { h->OnPointerClick(e); });
    if (s.dragging) Send<IEndDragHandler>(s.dragHandler.get(), [&](auto* h) { h->OnEndDrag(e); });
    s.down = s.dragging = s.eligibleForClick = false;
    s.pressRaycast = s.pressHandler = s.clickHandler = s.dragHandler = NodeRef();
}

}  // namespace

float Input::dragThreshold = 10;

void Input::Inject(PointerAction action, Vec2 design) {
    S().queue.push_back({action, DesignToWorld(design)});
}

void Input::Process() {
    auto& s = S();
    if (s.queue.empty()) return;
    // Hit tests read node positions, so the grids must be placed before the first event.
    GridLayout::ApplyAll(App::Get().Root());
    // Events queued by handlers run in the next frame.
    std::vector<Queued> events;
    events.swap(s.queue);
    for (auto& q : events) {
        switch (q.action) {
            case PointerAction::Down:
                if (s.down) Release(s.position);  // a lost release
                Press(q.world);
                break;
            case PointerAction::Move:
                Move(q.world);
                break;
            case PointerAction::Up:
                Release(q.world);
                break;
        }
    }
}

void Input::Reset() {
    // Drops the gesture and the queue without sending up or end of drag.
    S() = PointerState{};
}

Node* Input::Raycast(Vec2 world) {
    Node* hit = nullptr;
    if (Node* root = App::Get().Root()) {
        // The root's own parent frame: the origin, unscaled.
        RaycastIn(root, world, false, {0, 0}, {1, 1}, hit);
    }
    return hit;
}

Node* Input::ObjectUnderPointer() {
    return Raycast(S().position);
}
Vec2 Input::PointerPosition() {
    return S().position;
}
bool Input::IsPressed() {
    return S().down;
}

Vec2 Input::DesignToWorld(Vec2 d) {
    // Design space starts at the top-left with y down, world space at the centre with y up: design
    // (0, 0) becomes minus half the width, plus half the height.
    return {d.x - App::kCanvasWidth * 0.5f, App::kCanvasHeight * 0.5f - d.y};
}
Vec2 Input::WorldToDesign(Vec2 w) {
    return {w.x + App::kCanvasWidth * 0.5f, App::kCanvasHeight * 0.5f - w.y};
}

Vec2 Input::ScreenToDesign(Vec2 px, float scale, Vec2 offset) {
    if (scale <= 0) return {};
    return {(px.x - offset.x) / scale, (px.y - offset.y) / scale};
}

}  // namespace eng
