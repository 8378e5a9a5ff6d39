/*
 * Owns the single App and drives its frames. Step runs each phase in a fixed order, and most
 * callbacks pass through a guard that logs exceptions so the rest of the frame still runs.
 * Behaviours and timers are held in flat lists that callbacks may change during a walk, so removal
 * only marks an entry and the real erasing waits until a walk is over. Posted work has its own
 * lock, because it may come from other threads.
 */
#include "engine/App.h"

#include <algorithm>

#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Tween.h"

namespace eng {
namespace {
std::unique_ptr<App> gApp;
}

App& App::Get() {
    if (!gApp) gApp = std::make_unique<App>();
    return *gApp;
}

App::App() : _root(std::make_unique<Node>("Canvas")), _tweens(std::make_unique<Tweens>()) {
    _root->size = {kCanvasWidth, kCanvasHeight};
}

App::~App() {
    // Free the scene while this App is still the one behaviours unregister from.
    if (_root) _root->DestroyNow();
    _root.reset();
}

void App::Reset() {
    if (gApp) {
        App& a = *gApp;
        if (a._root) {
            // The scene goes first, while gApp still points here. unique_ptr::reset clears the
            // pointer before deleting, so behaviours unregistering later would make Get() build a
            // second App.
            a._root->DestroyNow();
            a._root.reset();
        }
        a._timers.clear();
        a._atFrameEnd.clear();
        a._tweens->Clear();
    }
    gApp.reset();
    gApp = std::make_unique<App>();
}

void App::ClearHooks() {
    _inputHooks.clear();
    _drawHooks.clear();
}

uint64_t App::RegisterBehaviour(Behaviour* b) {
    // Appending keeps the list in creation order, which is the order updates run in.
    _behaviours.push_back(b);
    ++_liveBehaviours;
    return _nextOrder++;
}

void App::UnregisterBehaviour(Behaviour* b) {
    // Slots are cleared, not erased, so an update walk in progress keeps its indices.
    for (auto& p : _behaviours)
        if (p == b) {
            p = nullptr;
            --_liveBehaviours;
            break;
        }
    // Flagged rather than erased, because RunTimers may be in the middle of its calls.
    for (auto& t : _timers)
        if (t.owner == b) t.cancelled = true;
}

void App::Post(std::function<void()> fn) {
    std::lock_guard lock(_postMutex);
    _posted.push_back(std::move(fn));
}

uint64_t App::After(float delay, std::function<void()> fn, Behaviour* owner) {
    uint64_t id = _nextTimer++;
    _timers.push_back({id, delay, std::move(fn), owner});
    return id;
}

double App::SecondsUntilDue() {
    {
        std::lock_guard lock(_postMutex);
        if (!_posted.empty()) return 0;
    }
    if (_tweens->count() > 0) return 0;
    double due = 1e9;
    for (auto& t : _timers)
        if (!t.cancelled) due = std::min(due, static_cast<double>(t.left));
    for (Behaviour* b : _behaviours) {
        // These are the conditions RunRoutines uses, so a paused or destroyed behaviour does not
        // keep the loop awake.
        if (!b || b->_destroyed || b->_routines.empty() || !b->isActiveAndEnabled()) continue;
        due = std::min(due, static_cast<double>(b->SecondsToNextRoutine()));
        if (due <= 0) return 0;
    }
    return std::max(0.0, due);
}

void App::Cancel(uint64_t timerId) {
    for (auto& t : _timers)
        if (t.id == timerId) t.cancelled = true;
}

namespace {
template <class F>
void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string(what) + " failed: " + e.what());
    } catch (...) {
        Log::Error(std::string(what) + " failed with an unknown error");
    }
}
}  // namespace

void App::RunUpdates(float dt) {
    // The count is fixed up front: behaviours created during this pass wait for the next frame.
    // Indexing stays valid if the vector grows.
    size_t n = _behaviours.size();
    // Start comes before the first Update of a behaviour, in the frame it is first active.
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = _behaviours[i];
        if (!b || b->_started || b->_destroyed || !b->isActiveAndEnabled()) continue;
        // Set before the call, so a Start that throws is not tried again.
        b->_started = true;
        Guarded("Start", [&] { b->Start(); });
    }
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = _behaviours[i];
        if (!b || !b->_started || b->_destroyed || !b->isActiveAndEnabled()) continue;
        Guarded("Update", [&] { b->Update(dt); });
    }
}

void App::RunTimers(float dt) {
    size_t n = _timers.size();
    // Ids are collected first because the calls below may add timers and move the entries. With
    // steps of 0.02, a 0.05 delay comes due on the third frame.
    std::vector<uint64_t> due;
    for (size_t i = 0; i < n; ++i) {
        auto& t = _timers[i];
        if (t.cancelled) continue;
        t.left -= dt;
        if (t.left <= 0) due.push_back(t.id);
    }
    for (uint64_t id : due) {
        // A call that ran before this one may have cancelled it or freed its owner.
        auto it = std::find_if(_timers.begin(), _timers.end(),
                               [id](const TimerEntry& t) { return t.id == id && !t.cancelled; });
        if (it == _timers.end()) continue;
        it->cancelled = true;
        // Moved out before running: the callback may call After, which can reallocate the list and
        // leave the iterator dangling.
        std::function<void()> fn = std::move(it->fn);
        if (fn) Guarded("timer", fn);
    }
    _timers.erase(
        std::remove_if(_timers.begin(), _timers.end(), [](const TimerEntry& t) { return t.cancelled; }),
        _timers.end());
}

void App::RunRoutines(float dt) {
    size_t n = _behaviours.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = _behaviours[i];
        if (!b || b->_destroyed || b->_routines.empty() || !b->isActiveAndEnabled()) continue;
        b->StepRoutines(dt);
    }
}

void App::Step(float dt) {
    _inStep = true;
    // With the default limit, a half-second stall advances the game by 0.1 seconds, and a negative
    // step counts as zero.
    dt = std::clamp(dt, 0.f, maxDeltaTime);
    _dt = dt;
    _time += dt;
    ++_frame;
    Clock::OnGameTime(dt);

    // 1. input, posted work, HTTP completions
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(_postMutex);
        // Swapping lets the calls run without the lock, so a posted call may itself Post; that
        // work waits for the next frame.
        posted.swap(_posted);
    }
    for (auto& fn : posted) Guarded("posted call", fn);
    Http::Poll();
    for (size_t i = 0; i < _inputHooks.size(); ++i) Guarded("input", [&] { _inputHooks[i](dt); });
    // 2. behaviours
    RunUpdates(dt);
    // 3. timers and routines
    RunTimers(dt);
    RunRoutines(dt);
    // 4. tweens
    _tweens->Step(dt);
    // 5. drawing
    for (size_t i = 0; i < _drawHooks.size(); ++i) Guarded("draw", [&] { _drawHooks[i](dt); });
    FlushDestroyed();
    // Calls made from these belong to the next frame's end.
    std::vector<std::function<void()>> atEnd;
    atEnd.swap(_atFrameEnd);
    for (auto& fn : atEnd) Guarded("frame-end call", fn);
    _inStep = false;
}

void App::RunFrames(int count, float dt) {
    for (int i = 0; i < count && !_quit; ++i) Step(dt);
}

void App::FlushDestroyed() {
    if (_pendingDestroy) {
        // Cleared before OnDestroy runs, so a destruction requested from there is remembered for
        // the next flush.
        _pendingDestroy = false;
        // Collect the top-most destroyed nodes, run their OnDestroy, then free them.
        std::vector<Node*> tops;
        _root->Traverse([&](Node* n) {
            if (n->_destroyed && (!n->_parent || !n->_parent->_destroyed)) tops.push_back(n);
        });
        // All OnDestroy calls finish before any of these nodes is freed, so they can still reach
        // one another.
        for (Node* n : tops) n->DestroyNow();
        for (Node* n : tops) {
            // The root is never detached; App keeps owning it.
            if (n == _root.get()) continue;
            std::unique_ptr<Node> owned = n->Detach();
        }
    }
    // Empty slots are dropped once they outnumber the live ones in a list above 64: 100 slots with
    // 49 live are compacted, with 50 they are not. Order is preserved.
    if (_liveBehaviours * 2 < _behaviours.size() && _behaviours.size() > 64) {
        _behaviours.erase(std::remove(_behaviours.begin(), _behaviours.end(), nullptr), _behaviours.end());
    }
}

}  // namespace eng
