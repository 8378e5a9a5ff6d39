/*
 * Runs chains of coroutines in which each promise links to the routine it awaits (child) and back
 * to the one awaiting it (parent). Step finds the innermost routine and tests its wait; once that
 * is over, Resume runs the chain until a routine waits again or the outermost ends. Destroy on the
 * outermost handle frees the whole chain.
 */
#include "engine/Routine.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Log.h"

namespace eng {

// Rethrows to recover the exception's type for the log. As it returns normally, the coroutine
// still reaches its final suspend and counts as done, so an awaiting parent carries on.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine failed: ") + e.what());
    } catch (...) {
        Log::Error("routine failed with an unknown error");
    }
    wait = Wait::None;
}

std::suspend_always Routine::promise_type::await_transform(Routine&& r) {
    // The inner routine is owned by this frame's promise from now on.
    child = std::exchange(r._h, {});
    if (child) child.promise().parent = Handle::from_promise(*this);
    wait = Wait::Child;
    return {};
}

void Routine::Destroy() {
    if (!_h) return;
    // Destroy the chain of inner routines first.
    Handle h = _h;
    while (h) {
        // Read before destroy(), which frees the promise that holds it.
        Handle c = h.promise().child;
        h.promise().child = {};
        h.destroy();
        h = c;
    }
    _h = {};
}

Routine::Handle Routine::Leaf() const {
    Handle h = _h;
    while (h && h.promise().child) h = h.promise().child;
    return h;
}

bool Routine::done() const {
    return !_h || _h.done();
}

// Resumes leaf, then follows control through the chain: an inner routine that was just awaited
// runs to its first wait, and one that ends hands control back to its parent at once.
bool Routine::Resume(Handle leaf) {
    leaf.promise().wait = Wait::None;
    leaf.resume();
    for (;;) {
        auto& p = leaf.promise();
        if (leaf.done()) {
            Handle parent = p.parent;
            if (!parent) return false;
            // Unlinked before the frame is freed, so Leaf and Destroy cannot reach a dead handle.
            parent.promise().child = {};
            leaf.destroy();
            leaf = parent;
            leaf.promise().wait = Wait::None;
            leaf.resume();
            continue;
        }
        if (p.wait == Wait::Child && p.child) {
            leaf = p.child;
            leaf.promise().wait = Wait::None;
            leaf.resume();
            continue;
        }
        return true;
    }
}

float Routine::SecondsToWake() const {
    Handle leaf = Leaf();
    if (!leaf || leaf.done()) return 0;
    const auto& p = leaf.promise();
    return p.wait == Wait::Seconds ? std::max(0.f, p.secondsLeft) : 0;
}

bool Routine::Begin() {
    if (!_h || _h.done()) return false;
    Resume(_h);
    return !_h.done();
}

bool Routine::Step(float dt) {
    if (!_h || _h.done()) return false;
    Handle leaf = Leaf();
    auto& p = leaf.promise();
    bool ready = false;
    switch (p.wait) {
        case Wait::None:
        case Wait::Frame:
            ready = true;
            break;
        case Wait::Seconds:
            // A wait of 0.5 s at steps of 0.2 s ends on the third step, at about -0.1; that
            // overshoot is not taken off the next wait.
            p.secondsLeft -= dt;
            ready = p.secondsLeft <= 0;
            break;
        case Wait::Until:
            try {
                ready = !p.until || p.until();
            } catch (const std::exception& e) {
                Log::Error(std::string("routine wait failed: ") + e.what());
                return false;
            }
            break;
        case Wait::Child:
            ready = false;
            break;
    }
    if (ready) Resume(leaf);
    return !_h.done();
}

}  // namespace eng
