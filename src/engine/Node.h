#pragma once
// Scene graph: nodes with a rectangle transform (local position of the centre relative to the
// parent's centre, y up; size; scale), ordered children, and components. Behaviours get Awake,
// Start, Update and OnDestroy, and only run while their node is active in the tree.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Routine.h"

namespace eng {

class Node;

class Component {
  public:
    virtual ~Component() = default;
    Node* node() const { return _node; }
    bool enabled() const { return _enabled; }
    void SetEnabled(bool e) { _enabled = e; }
    template <class T>
    T* GetComponent() const;
    // Extra state for the scene dump ("props"); components add what helps to see them.
    virtual void DumpProps(nlohmann::json& props) const {}
    // A copy for cloning nodes; null when the component cannot be copied (the clone logs it).
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    // Human-readable type name (for logs and the dump).
    virtual const char* TypeName() const { return "Component"; }
    // For drawing, which asks every node every frame (cheaper than a dynamic_cast): the component
    // as a graphic, or null; whether it clips what is below its node.
    virtual const class Graphic* AsGraphic() const { return nullptr; }
    virtual bool ClipsChildren() const { return false; }

  private:
    friend class Node;
    Node* _node = nullptr;
    bool _enabled = true;
};

using RoutineId = uint64_t;

class Behaviour : public Component {
  public:
    Behaviour();
    ~Behaviour() override;
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update(float dt) {}
    virtual void OnDestroy() {}

    // True while enabled and the node is active in the tree.
    bool isActiveAndEnabled() const;
    uint64_t creationOrder() const { return _order; }

    // Starts a routine: it runs now up to its first wait, then with the frame loop.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    size_t RunningRoutines() const;
    // Game time until one of its routines next wants to run (a large number with none).
    float SecondsToNextRoutine() const;
    // One-shot delayed call in game time; cancelled with the behaviour.
    uint64_t Invoke(std::function<void()> fn, float delaySeconds);

  private:
    friend class App;
    friend class Node;
    struct Running {
        RoutineId id;
        Routine routine;
        bool stopped = false;  // a routine may stop itself while it runs (its slot is empty then)
    };
    void StepRoutines(float dt);
    uint64_t _order = 0;
    bool _started = false;
    bool _destroyed = false;
    std::vector<Running> _routines;
};

// Weak reference to a node: reads null once the node is destroyed.
class NodeRef {
  public:
    NodeRef() = default;
    explicit NodeRef(Node* n);
    Node* get() const { return _cell ? *_cell : nullptr; }
    Node* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

  private:
    std::shared_ptr<Node*> _cell;
};

class Node {
  public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    std::string name;
    std::string tag;
    Vec2 localPosition;
    Vec2 size{100, 100};
    Vec2 scale{1, 1};
    // Kept when a scene is loaded in place of the current one.
    bool keepOnLoad = false;

    bool activeSelf() const { return _active; }
    bool activeInHierarchy() const;
    void SetActive(bool active) { _active = active; }
    bool destroyed() const { return _destroyed; }

    Node* parent() const { return _parent; }
    const std::vector<std::unique_ptr<Node>>& children() const { return _children; }
    size_t childCount() const { return _children.size(); }
    Node* child(size_t i) const { return i < _children.size() ? _children[i].get() : nullptr; }

    Node* CreateChild(std::string childName);
    Node* AddChild(std::unique_ptr<Node> child, int index = -1);
    // Moves this node under newParent (keeping its local transform); index -1 appends.
    void SetParent(Node* newParent, int index = -1);
    std::unique_ptr<Node> Detach();
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto p = dynamic_cast<T*>(c.get())) return p;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        const_cast<Node*>(this)->Traverse([&](Node* n) {
            if (found || (!includeInactive && !n->activeInHierarchy())) return;
            found = n->GetComponent<T>();
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        const_cast<Node*>(this)->Traverse([&](Node* n) {
            if (!includeInactive && !n->activeInHierarchy()) return;
            for (auto& c : n->_components)
                if (auto p = dynamic_cast<T*>(c.get())) out.push_back(p);
        });
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }
    // Attaches a component made elsewhere (layouts, clones); behaviours get their Awake.
    void AttachComponent(std::unique_ptr<Component> c);

    // "a/b/c" below this node (direct children at each step).
    Node* Find(std::string_view path) const;
    // First node of that name anywhere below (depth-first), or null.
    Node* FindDeep(std::string_view childName) const;
    // Depth-first, this node first.
    void Traverse(const std::function<void(Node*)>& fn);
    // Path from the root: "Canvas/MainPage/btnStart".
    std::string Path() const;

    // Centre and size in canvas units (origin at the canvas centre, y up), scales applied.
    Vec2 WorldPosition() const;
    Vec2 WorldScale() const;
    Rect WorldRect() const;
    void SetWorldPosition(Vec2 p);

    // Marks this node and everything below for destruction at the end of the frame.
    void Destroy();
    NodeRef Ref() { return NodeRef(this); }

  private:
    friend class NodeRef;
    friend class App;
    void DestroyNow();
    bool _active = true;
    bool _destroyed = false;
    Node* _parent = nullptr;
    std::vector<std::unique_ptr<Node>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    std::shared_ptr<Node*> _refCell;
};

template <class T>
T* Component::GetComponent() const {
    return _node ? _node->GetComponent<T>() : nullptr;
}

}  // namespace eng
