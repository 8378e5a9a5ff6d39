#pragma once
// Tweens of a node's local position and size over a duration, in game time. A tween of a node
// that is destroyed ends silently; a new tween of the same property replaces a running one.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Node.h"

namespace eng {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack };
float ApplyEase(Ease e, float t);

class Tweens {
  public:
    enum class Property { Position, Size };
    using TweenId = uint64_t;
    TweenId MoveLocal(Node* node, Vec2 to, float duration, Ease ease = Ease::Linear,
                      std::function<void()> onComplete = {});
    TweenId Size(Node* node, Vec2 to, float duration, Ease ease = Ease::Linear,
                 std::function<void()> onComplete = {});
    // Stops a tween where it is (complete = true jumps to the end value and calls its handler).
    void Kill(TweenId id, bool complete = false);
    void KillAll(Node* node);
    bool IsRunning(TweenId id) const;
    size_t count() const { return _items.size(); }
    void Step(float dt);
    void Clear() { _items.clear(); }

  private:
    struct Item {
        TweenId id;
        NodeRef node;
        Property prop;
        Vec2 from, to;
        float duration, elapsed = 0;
        Ease ease;
        std::function<void()> onComplete;
        bool dead = false;
    };
    TweenId Add(Node* node, Property prop, Vec2 to, float duration, Ease ease,
                std::function<void()> onComplete);
    std::vector<Item> _items;
    TweenId _next = 1;
};

}  // namespace eng
