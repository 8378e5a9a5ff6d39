/*
 * Runs the scene tree: ownership, ordering, lookup, transforms and destruction of nodes, plus the
 * routines of their behaviours. A parent owns its children through unique_ptr, so moving a node
 * means detaching it and handing that pointer to the new place. Behaviours register with App when
 * constructed and get Awake on attachment. Destruction has two steps: Destroy only marks the
 * subtree and notifies App, while DestroyNow calls OnDestroy; the memory goes when the owning
 * pointer does.
 */
#include "engine/Node.h"

#include <algorithm>

#include "engine/App.h"
#include "engine/Log.h"

namespace eng {

// ---- Behaviour ----

Behaviour::Behaviour() {
    _order = App::Get().RegisterBehaviour(this);
}

Behaviour::~Behaviour() {
    App::Get().UnregisterBehaviour(this);
}

// False as well before the behaviour is attached, when node() is still null.
bool Behaviour::isActiveAndEnabled() const {
    return enabled() && node() && node()->activeInHierarchy();
}

namespace {
// Shared by every behaviour and starting at 1, so StartRoutine can return 0 for "not started".
RoutineId gNextRoutine = 1;
}

RoutineId Behaviour::StartRoutine(Routine routine) {
    if (!routine.valid() || _destroyed) return 0;
    RoutineId id = gNextRoutine++;
    // The first stretch runs before the routine joins the list, so a routine it starts in turn has
    // a later id but an earlier slot.
    if (!routine.Begin()) return id;  // ended before its first wait
    _routines.push_back({id, std::move(routine)});
    return id;
}

void Behaviour::StopRoutine(RoutineId id) {
    for (auto& r : _routines)
        if (r.id == id) {
            // The flag matters when a routine stops itself: StepRoutines has moved it out of the
            // slot, and only this keeps it from being put back.
            r.stopped = true;
            r.routine = Routine();  // destroyed now; the slot is dropped on the next step
        }
}

void Behaviour::StopAllRoutines() {
    for (auto& r : _routines) {
        r.stopped = true;
        r.routine = Routine();
    }
}

size_t Behaviour::RunningRoutines() const {
    return static_cast<size_t>(std::count_if(_routines.begin(), _routines.end(),
                                             [](const Running& r) { return !r.routine.done(); }));
}

void Behaviour::StepRoutines(float dt) {
    // Routines started during this step are appended and first stepped next frame.
    size_t n = _routines.size();
    // The second bound guards against the list shrinking while a routine runs.
    for (size_t i = 0; i < n && i < _routines.size(); ++i) {
        if (_routines[i].routine.done()) continue;
        // Step may start new routines (push_back), so take the routine out while it runs.
        Routine r = std::move(_routines[i].routine);
        bool alive = r.Step(dt);
        // DestroyNow has already cleared the list, so there is no slot to return the routine to.
        if (_destroyed) return;
        if (i < _routines.size() && alive && !_routines[i].stopped) {
            // Not stopped while it ran: put it back.
            _routines[i].routine = std::move(r);
        }
    }
    // Slots are dropped only after the loop, because erasing earlier would shift the indices it
    // relies on.
    _routines.erase(std::remove_if(_routines.begin(), _routines.end(),
                                   [](const Running& r) { return r.stopped || r.routine.done(); }),
                    _routines.end());
}

float Behaviour::SecondsToNextRoutine() const {
    float due = 1e9f;
    for (auto& r : _routines)
        if (!r.stopped && !r.routine.done()) due = std::min(due, r.routine.SecondsToWake());
    return due;
}

uint64_t Behaviour::Invoke(std::function<void()> fn, float delaySeconds) {
    return App::Get().After(delaySeconds, std::move(fn), this);
}

// ---- NodeRef ----

NodeRef::NodeRef(Node* n) {
    if (!n) return;
    // The cell is made on the first reference and shared by later ones, so the node's destructor
    // can null them all with one write.
    if (!n->_refCell) n->_refCell = std::make_shared<Node*>(n);
    _cell = n->_refCell;
}

// ---- Node ----

Node::Node(std::string n) : name(std::move(n)) {}

Node::~Node() {
    if (_refCell) *_refCell = nullptr;
    // Children first, then this node's components (OnDestroy has been called by DestroyNow).
    _children.clear();
    // Children are freed while this node's components still exist; the explicit order does not
    // depend on how the members are declared.
    _components.clear();
}

bool Node::activeInHierarchy() const {
    for (const Node* n = this; n; n = n->_parent)
        if (!n->_active) return false;
    return true;
}

void Node::AttachComponent(std::unique_ptr<Component> c) {
    // The back pointer and the list entry are both set before Awake, so Awake can use node() and
    // find its own component. If Awake throws a std::exception, the component stays attached.
    c->_node = this;
    Component* raw = c.get();
    _components.push_back(std::move(c));
    if (auto b = dynamic_cast<Behaviour*>(raw)) {
        try {
            b->Awake();
        } catch (const std::exception& e) {
            Log::Error(std::string("Awake failed: ") + e.what());
        }
    }
}

Node* Node::CreateChild(std::string childName) {
    return AddChild(std::make_unique<Node>(std::move(childName)));
}

Node* Node::AddChild(std::unique_ptr<Node> c, int index) {
    c->_parent = this;
    Node* raw = c.get();
    // Any index outside the current children appends, negative ones included.
    if (index < 0 || index >= static_cast<int>(_children.size()))
        _children.push_back(std::move(c));
    else
        _children.insert(_children.begin() + index, std::move(c));
    return raw;
}

std::unique_ptr<Node> Node::Detach() {
    if (!_parent) return nullptr;
    auto& sib = _parent->_children;
    for (auto it = sib.begin(); it != sib.end(); ++it) {
        if (it->get() == this) {
            // Ownership is taken before the erase; otherwise erasing the slot would delete this
            // node. The caller must keep the result, or the node is freed.
            std::unique_ptr<Node> self = std::move(*it);
            sib.erase(it);
            _parent = nullptr;
            return self;
        }
    }
    return nullptr;
}

void Node::SetParent(Node* newParent, int index) {
    if (!newParent || newParent == _parent) {
        // With the same parent and a negative index nothing moves, not even to the end.
        if (newParent && index >= 0) SetSiblingIndex(index);
        return;
    }
    for (Node* p = newParent; p; p = p->_parent)
        if (p == this) return;  // would make a cycle
    std::unique_ptr<Node> self = Detach();
    // A node without a parent yields null here and stays put, since its owning pointer is held
    // elsewhere.
    if (self) newParent->AddChild(std::move(self), index);
}

int Node::SiblingIndex() const {
    if (!_parent) return 0;
    auto& sib = _parent->_children;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return static_cast<int>(i);
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!_parent) return;
    Node* p = _parent;
    std::unique_ptr<Node> self = Detach();
    // Counted after the detach, so index is the final position. In A, B, C, moving A to 2 leaves
    // B, C and then gives B, C, A. Clamping sends negatives to the front, where AddChild would
    // append.
    int n = static_cast<int>(p->_children.size());
    p->AddChild(std::move(self), std::clamp(index, 0, n));
}

void Node::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}

// An empty path returns this node. Each step takes the first child of that name and does not go
// back: with two children "a", "a/b" looks only in the first.
Node* Node::Find(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (auto& c : cur->_children)
            if (c->name == part) {
                next = c.get();
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(cur);
}

Node* Node::FindDeep(std::string_view childName) const {
    for (auto& c : _children) {
        if (c->name == childName) return c.get();
        if (Node* f = c->FindDeep(childName)) return f;
    }
    return nullptr;
}

void Node::Traverse(const std::function<void(Node*)>& fn) {
    fn(this);
    // Indexing with a fresh size each time lets fn append children; they are visited too, and a
    // reallocated vector does no harm.
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->Traverse(fn);
}

std::string Node::Path() const {
    std::string p = name;
    for (const Node* n = _parent; n; n = n->_parent) p = n->name + "/" + p;
    return p;
}

Vec2 Node::WorldScale() const {
    Vec2 s = scale;
    for (const Node* n = _parent; n; n = n->_parent) s = s * n->scale;
    return s;
}

Vec2 Node::WorldPosition() const {
    if (!_parent) return localPosition;
    Vec2 ps = _parent->WorldScale();
    // The parent's scale stretches the offset, but the node's own scale does not. A parent at
    // (100, 0) with scale 2 puts a child at local (30, 10) at (160, 20).
    return _parent->WorldPosition() + localPosition * ps;
}

Rect Node::WorldRect() const {
    Vec2 s = WorldScale();
    // A mirrored node has a negative scale; the absolute value keeps the size usable for
    // Rect::Contains.
    return {WorldPosition(), {size.x * std::fabs(s.x), size.y * std::fabs(s.y)}};
}

void Node::SetWorldPosition(Vec2 p) {
    if (!_parent) {
        localPosition = p;
        return;
    }
    Vec2 ps = _parent->WorldScale();
    Vec2 d = p - _parent->WorldPosition();
    // Inverse of WorldPosition: under a parent at (100, 0) with scale 2, x 160 becomes local 30.
    // An axis the parent scales to zero cannot be inverted and gets 0.
    localPosition = {ps.x != 0 ? d.x / ps.x : 0, ps.y != 0 ? d.y / ps.y : 0};
}

void Node::Destroy() {
    if (_destroyed) return;
    Traverse([](Node* n) { n->_destroyed = true; });
    App::Get().MarkPendingDestroy();
}

void Node::DestroyNow() {
    // OnDestroy of every behaviour below, deepest last, then free.
    Traverse([](Node* n) {
        n->_destroyed = true;
        for (auto& c : n->_components) {
            if (auto b = dynamic_cast<Behaviour*>(c.get()); b && !b->_destroyed) {
                // Set before OnDestroy, so a routine started there is refused with 0 and a second
                // pass does not call OnDestroy again.
                b->_destroyed = true;
                b->_routines.clear();
                try {
                    b->OnDestroy();
                } catch (const std::exception& e) {
                    // Logged and swallowed so that one failing behaviour does not keep the rest of
                    // the subtree from its OnDestroy.
                    Log::Error(std::string("OnDestroy failed: ") + e.what());
                }
            }
        }
    });
}

}  // namespace eng
