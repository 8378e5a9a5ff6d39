/*
 * Moves node positions and sizes towards target values as Step is called with the elapsed time.
 * Add records the start value and retires a running tween of the same node and property. Stopped,
 * replaced and finished tweens are only marked dead; the next Step removes them from _items, so
 * count() can include them until then. Completion handlers run after the list has been walked,
 * because they may add tweens themselves.
 */
#include "engine/Tween.h"

#include <algorithm>

namespace eng {

float ApplyEase(Ease e, float t) {
    t = std::clamp(t, 0.f, 1.f);
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        // Overshoots before settling: t = 0.5 gives about 1.09, while 0 and 1 still map to 0 and
        // 1.
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

Tweens::TweenId Tweens::Add(Node* node, Property prop, Vec2 to, float duration, Ease ease,
                            std::function<void()> onComplete) {
    if (!node) return 0;
    // The replaced tween's handler is not called, and the node stays where that tween had brought
    // it, which becomes the new start.
    for (auto& it : _items)
        if (!it.dead && it.node.get() == node && it.prop == prop) it.dead = true;
    Item item{_next++,
              NodeRef(node),
              prop,
              prop == Property::Position ? node->localPosition : node->size,
              to,
              std::max(0.f, duration),
              0,
              ease,
              std::move(onComplete)};
    _items.push_back(std::move(item));
    return _items.back().id;
}

Tweens::TweenId Tweens::MoveLocal(Node* node, Vec2 to, float duration, Ease ease,
                                  std::function<void()> onComplete) {
    return Add(node, Property::Position, to, duration, ease, std::move(onComplete));
}

Tweens::TweenId Tweens::Size(Node* node, Vec2 to, float duration, Ease ease,
                             std::function<void()> onComplete) {
    return Add(node, Property::Size, to, duration, ease, std::move(onComplete));
}

// An unknown or already dead id does nothing. Without complete, the handler is dropped uncalled.
void Tweens::Kill(TweenId id, bool complete) {
    std::function<void()> done;
    for (auto& it : _items) {
        if (it.id != id || it.dead) continue;
        it.dead = true;
        if (complete) {
            if (Node* n = it.node.get()) (it.prop == Property::Position ? n->localPosition : n->size) = it.to;
            done = std::move(it.onComplete);
        }
        break;
    }
    // After the walk: the handler may start tweens, which can move the list.
    if (done) done();
}

void Tweens::KillAll(Node* node) {
    for (auto& it : _items)
        if (it.node.get() == node) it.dead = true;
}

bool Tweens::IsRunning(TweenId id) const {
    return std::any_of(_items.begin(), _items.end(), [&](const Item& i) { return i.id == id && !i.dead; });
}

void Tweens::Step(float dt) {
    // Handlers may start new tweens: walk by index over the items present at the start.
    size_t n = _items.size();
    std::vector<std::function<void()>> done;
    for (size_t i = 0; i < n; ++i) {
        Item& it = _items[i];
        if (it.dead) continue;
        Node* node = it.node.get();
        if (!node) {
            it.dead = true;
            continue;
        }
        it.elapsed += dt;
        // A zero duration ends on the first Step and avoids the division. Halfway from 0 to 100
        // with InQuad, t is 0.5, the ease 0.25 and the value 25.
        float t = it.duration <= 0 ? 1.f : std::min(1.f, it.elapsed / it.duration);
        // On the last step the exact target is stored instead of v, so rounding leaves no offset.
        Vec2 v = Vec2::Lerp(it.from, it.to, ApplyEase(it.ease, t));
        (it.prop == Property::Position ? node->localPosition : node->size) = t >= 1 ? it.to : v;
        if (t >= 1) {
            it.dead = true;
            if (it.onComplete) done.push_back(std::move(it.onComplete));
        }
    }
    _items.erase(std::remove_if(_items.begin(), _items.end(), [](const Item& i) { return i.dead; }),
                 _items.end());
    // By now the dead items are gone, so a handler that adds or kills tweens works on a settled
    // list.
    for (auto& fn : done) fn();
}

}  // namespace eng
