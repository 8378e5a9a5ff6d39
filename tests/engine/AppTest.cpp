/*
 * Fixes the behaviour of the engine's main loop: the order of work within a frame, when objects
 * start and die, and how timers, routines and tweens wait, end and get cancelled. Each test builds
 * a few nodes, advances the app by hand with Step and compares what happened with the frame it had
 * to happen in. Recorder and Ticker write their calls to one shared trace, which is often cleared
 * between steps so that it holds a single frame. The app is a global, so the fixture resets it
 * before and after each test.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Singleton.h"
#include "engine/Tween.h"

using namespace eng;

namespace {

// Global, so that behaviours, routines and callbacks can all add to one sequence; SetUp clears it
// for each test.
std::vector<std::string> gTrace;
void Trace(std::string s) {
    gTrace.push_back(std::move(s));
}

class Recorder : public Behaviour {
  public:
    explicit Recorder(std::string name) : _name(std::move(name)) {}
    // Runs after the update has been traced, so the trace has the entry even when the hook throws.
    std::function<void()> onUpdate;
    void Awake() override { Trace(_name + ".Awake"); }
    void Start() override { Trace(_name + ".Start"); }
    void Update(float) override {
        Trace(_name + ".Update");
        if (onUpdate) onUpdate();
    }
    void OnDestroy() override { Trace(_name + ".OnDestroy"); }

  private:
    std::string _name;
};

// Sets a flag when the routine's frame is freed (stopped or ended).
struct FrameGuard {
    // The destructor writes through this pointer, so the flag must outlive the routine.
    bool* freed;
    ~FrameGuard() { *freed = true; }
};

class AppTest : public ::testing::Test {
  protected:
    // Resetting here as well as in TearDown keeps nodes, timers and frame counts left by other
    // tests out of this one.
    void SetUp() override {
        App::Reset();
        gTrace.clear();
        Log::SetQuiet(true);
    }
    void TearDown() override {
        App::Reset();
        Log::SetQuiet(false);
    }
    App& app() { return App::Get(); }
    // Adding the component calls Awake at once, before any frame runs. Without a parent the node
    // hangs directly below the root.
    Recorder* Make(const std::string& name, Node* parent = nullptr) {
        return (parent ? parent : app().Root())->CreateChild(name)->AddComponent<Recorder>(name);
    }
    static constexpr float kDt = 0.0625f;  // exact in binary, so waits end on a known frame
};

// Traces once as soon as it is started and then once a frame. It never ends by itself, so it has
// to be stopped or die with its behaviour.
Routine Ticker(std::string name) {
    for (;;) {
        Trace(name);
        co_await NextFrame{};
    }
}

}  // namespace

TEST_F(AppTest, FrameOrder) {
    Recorder* a = Make("A");
    Recorder* b = Make("B");
    // Creation order holds even when the tree order differs.
    a->node()->SetParent(b->node());
    // A started routine runs at once up to its first co_await, so its first entry comes before any
    // step.
    a->StartRoutine(Ticker("routine"));
    // A delay of 0 does not mean now: the callback waits for the timer phase of the next step. The
    // zero-length tween below also completes only within a step.
    app().After(0, [] { Trace("timer"); });
    app().tweens().MoveLocal(b->node(), {10, 0}, 0, Ease::Linear, [] { Trace("tween"); });
    app().AddInputHook([](float) { Trace("input"); });
    app().AddDrawHook([](float) { Trace("draw"); });
    // After the frame is drawn, once; one made meanwhile waits for the next frame's end.
    app().AtFrameEnd([this] {
        Trace("end");
        app().AtFrameEnd([] { Trace("next end"); });
    });
    EXPECT_EQ(gTrace, (std::vector<std::string>{"A.Awake", "B.Awake", "routine"}));
    gTrace.clear();
    app().Step(kDt);
    // Both Start calls come before the first Update, so each behaviour can rely on the others
    // having started by then.
    EXPECT_EQ(gTrace, (std::vector<std::string>{"input", "A.Start", "B.Start", "A.Update", "B.Update",
                                                "timer", "routine", "tween", "draw", "end"}));
    gTrace.clear();
    app().Step(kDt);
    // The timer and the tween are used up after one run, while the hooks and the routine come back
    // every frame.
    EXPECT_EQ(gTrace,
              (std::vector<std::string>{"input", "A.Update", "B.Update", "routine", "draw", "next end"}));
    gTrace.clear();
    app().Step(kDt);
    EXPECT_EQ(gTrace, (std::vector<std::string>{"input", "A.Update", "B.Update", "routine", "draw"}));
    EXPECT_EQ(app().frameCount(), 3u);
    EXPECT_FLOAT_EQ(app().time(), 3 * kDt);
}

TEST_F(AppTest, BehaviourMadeDuringUpdateStartsNextFrame) {
    Recorder* a = Make("A");
    a->onUpdate = [&] {
        // The count is already 1 inside the first step, so the hook creates C exactly once.
        if (app().frameCount() == 1) Make("C");
    };
    app().Step(kDt);
    EXPECT_EQ(gTrace, (std::vector<std::string>{"A.Awake", "A.Start", "A.Update", "C.Awake"}));
    gTrace.clear();
    app().Step(kDt);
    // C starts ahead of A's update but updates after it, because starts form a phase of their own
    // and updates follow creation order.
    EXPECT_EQ(gTrace, (std::vector<std::string>{"C.Start", "A.Update", "C.Update"}));
}

TEST_F(AppTest, InactiveOrDisabledBehavioursDoNotRun) {
    Recorder* a = Make("A");
    Recorder* b = Make("B", a->node());
    // Hiding A also hides B, its child. Awake has already run for both, but Start stays pending
    // until the behaviour can run.
    a->node()->SetActive(false);
    app().Step(kDt);
    EXPECT_EQ(gTrace, (std::vector<std::string>{"A.Awake", "B.Awake"}));
    a->node()->SetActive(true);
    // Disabling affects the one behaviour, not its node, and holds back its Start as well.
    b->SetEnabled(false);
    gTrace.clear();
    app().Step(kDt);
    EXPECT_EQ(gTrace, (std::vector<std::string>{"A.Start", "A.Update"}));
}

TEST_F(AppTest, ExceptionsInUpdateAreLoggedAndTheLoopGoesOn) {
    LogCapture log;
    Recorder* a = Make("A");
    Make("B");
    int frame = 0;
    // The first frame throws a standard exception and the second a plain int, because the loop
    // needs a separate handler for each: only the first carries a message to log.
    a->onUpdate = [&] {
        if (++frame == 1) throw std::runtime_error("boom");
        if (frame == 2) throw 42;
    };
    Recorder* c = Make("C");
    c->StartRoutine([]() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("routine broke");
    }());
    app().After(kDt, [] { throw std::logic_error("timer broke"); });
    for (int i = 0; i < 3; ++i) app().Step(kDt);
    int updatesOfB = static_cast<int>(std::count(gTrace.begin(), gTrace.end(), "B.Update"));
    // B updates after A in the same frame, so three updates show that A's exceptions did not cut
    // those frames short.
    EXPECT_EQ(updatesOfB, 3);
    EXPECT_EQ(std::count(gTrace.begin(), gTrace.end(), "A.Update"), 3);
    EXPECT_TRUE(log.hasError("Update failed: boom"));
    EXPECT_TRUE(log.hasError("Update failed with an unknown error"));
    EXPECT_TRUE(log.hasError("routine broke"));
    EXPECT_TRUE(log.hasError("timer broke"));
    // A routine that throws is finished and removed; it is not resumed in the next frame.
    EXPECT_EQ(c->RunningRoutines(), 0u);
}

TEST_F(AppTest, TimersRunInGameTimeAndDieWithTheirOwner) {
    Recorder* a = Make("A");
    int fired = 0, ownerFired = 0;
    app().After(5 * kDt, [&] { ++fired; });
    // The same delay as the free timer above, but tied to the behaviour. Both would fire on the
    // fifth frame, so the owner's death alone makes the difference.
    a->Invoke([&] { ++ownerFired; }, 5 * kDt);
    uint64_t cancelled = app().After(2 * kDt, [&] { ADD_FAILURE() << "cancelled timer ran"; });
    app().Cancel(cancelled);
    for (int i = 0; i < 3; ++i) app().Step(kDt);
    // Three frames have passed here and the next step removes the node, one frame before its timer
    // is due.
    a->node()->Destroy();
    app().Step(kDt);
    EXPECT_EQ(fired, 0);
    app().Step(kDt);  // the fifth frame: the free timer fires, the destroyed owner's does not
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(ownerFired, 0);
    // A huge frame is clamped: a 10-second pause does not fire a 1-second timer.
    app().After(1.0f, [&] { ++fired; });
    app().Step(10.f);
    EXPECT_EQ(fired, 1);
    EXPECT_FLOAT_EQ(app().deltaTime(), app().maxDeltaTime);
}

TEST_F(AppTest, TimerCancelledByAnotherDueTimerDoesNotRun) {
    int ran = 0;
    uint64_t second = 0;
    // The lambda captures the id by reference because the second timer does not exist yet. Both
    // fall due in the same frame, so the loop must check for cancelled timers while it runs the
    // due ones, not just when it gathers them.
    app().After(0, [&] { app().Cancel(second); });
    second = app().After(0, [&] { ++ran; });
    app().Step(kDt);
    EXPECT_EQ(ran, 0);
}

TEST_F(AppTest, RoutineWaits) {
    Recorder* a = Make("A");
    bool flag = false;
    std::vector<std::string> steps;
    // State comes in as parameters because the coroutine copies those into its frame. The lambda
    // object is a temporary that dies after this statement, so captures would dangle at the first
    // resume.
    a->StartRoutine([](std::vector<std::string>& steps, bool& flag) -> Routine {
        steps.push_back("begin");
        co_await WaitSeconds{4 * kDt};
        steps.push_back("waited " + std::to_string(App::Get().frameCount()));
        co_await NextFrame{};
        steps.push_back("next " + std::to_string(App::Get().frameCount()));
        co_await Until{[&] { return flag; }};
        steps.push_back("until " + std::to_string(App::Get().frameCount()));
    }(steps, flag));
    EXPECT_EQ(steps, std::vector<std::string>{"begin"});
    for (int i = 0; i < 8; ++i) {
        // The flag is set between frames 6 and 7, so the condition is first seen as true in frame
        // 7.
        if (app().frameCount() == 6) flag = true;
        app().Step(kDt);
    }
    // The wait of four steps ends in frame 4, and the following NextFrame costs exactly one more.
    EXPECT_EQ(steps, (std::vector<std::string>{"begin", "waited 4", "next 5", "until 7"}));
    EXPECT_EQ(a->RunningRoutines(), 0u);
}

TEST_F(AppTest, NestedRoutinesRunToTheirEndFirst) {
    Recorder* a = Make("A");
    std::vector<std::string> steps;
    auto inner = [](std::vector<std::string>& steps) -> Routine {
        steps.push_back("inner " + std::to_string(App::Get().frameCount()));
        co_await NextFrame{};
        steps.push_back("inner end " + std::to_string(App::Get().frameCount()));
    };
    a->StartRoutine([](std::vector<std::string>& steps, auto inner) -> Routine {
        // Awaiting a routine starts it in the same frame, and the outer one resumes in the very
        // frame in which the inner ends. Two inner runs of one frame each therefore take two
        // frames in all, with no frame lost at the hand-over.
        co_await inner(steps);
        steps.push_back("outer " + std::to_string(App::Get().frameCount()));
        co_await inner(steps);
        steps.push_back("outer end " + std::to_string(App::Get().frameCount()));
    }(steps, inner));
    for (int i = 0; i < 3; ++i) app().Step(kDt);
    EXPECT_EQ(steps, (std::vector<std::string>{"inner 0", "inner end 1", "outer 1", "inner 1", "inner end 2",
                                               "outer end 2"}));
}

TEST_F(AppTest, RoutinesStopWithTheirBehaviour) {
    Recorder* a = Make("A");
    bool freed = false, freedNested = false;
    int resumed = 0;
    auto nested = [](bool* freed) -> Routine {
        FrameGuard g{freed};
        for (;;) co_await NextFrame{};
    };
    a->StartRoutine([](bool* freed, int* resumed) -> Routine {
        FrameGuard g{freed};
        for (;;) {
            co_await NextFrame{};
            ++*resumed;
        }
    }(&freed, &resumed));
    // Only the inner routine holds a guard here, so its flag shows that dropping the outer routine
    // also frees the one it is waiting for.
    a->StartRoutine(
        [](bool* freed, auto nested) -> Routine { co_await nested(freed); }(&freedNested, nested));
    app().Step(kDt);
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(a->RunningRoutines(), 2u);
    a->node()->Destroy();
    EXPECT_FALSE(freed);  // destruction waits for the end of the frame
    app().Step(kDt);
    // The node was marked between two steps, so its routines still run in the following frame and
    // are freed at the end of it.
    EXPECT_EQ(resumed, 2);
    EXPECT_TRUE(freed);
    EXPECT_TRUE(freedNested);
    app().Step(kDt);
    EXPECT_EQ(resumed, 2);
}

TEST_F(AppTest, RoutineStoppedFromInsideDoesNotGoOn) {
    Recorder* a = Make("A");
    int after = 0;
    RoutineId other = a->StartRoutine(Ticker("other"));
    a->StartRoutine([](Behaviour* b, int* after) -> Routine {
        co_await NextFrame{};
        // The routine stops itself along with the others while it is still running. It carries on
        // to its next co_await and must not be resumed after that.
        b->StopAllRoutines();
        co_await NextFrame{};
        ++*after;
    }(a, &after));
    // The id is known only when StartRoutine returns, which is after the routine has run to its
    // first wait. It is passed by pointer and read later for that reason.
    RoutineId self = 0;
    self = a->StartRoutine([](Behaviour* b, RoutineId* self, int* after) -> Routine {
        co_await NextFrame{};
        co_await NextFrame{};
        b->StopRoutine(*self);
        co_await NextFrame{};
        ++*after;
    }(a, &self, &after));
    (void)other;
    for (int i = 0; i < 4; ++i) app().Step(kDt);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(a->RunningRoutines(), 0u);
    // One entry comes from starting the ticker and one from frame 1, where it runs before the
    // routine that stops everything.
    EXPECT_EQ(std::count(gTrace.begin(), gTrace.end(), "other"), 2);
}

TEST_F(AppTest, DestroyIsDeferredToTheEndOfTheFrame) {
    Recorder* a = Make("A");
    Recorder* b = Make("B", a->node());
    Recorder* c = Make("C");
    // The references do not keep their nodes alive; they turn false once the node is gone, so they
    // can be tested after the destruction.
    NodeRef ref = a->node()->Ref(), childRef = b->node()->Ref();
    c->onUpdate = [&] {
        if (app().frameCount() == 1) {
            a->node()->Destroy();
            // Still there (and still updating) until the frame ends.
            EXPECT_TRUE(ref);
            EXPECT_TRUE(a->node()->destroyed());
        }
    };
    app().Step(kDt);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    // Only C is left below the root: B went with its parent, although Destroy was called on A
    // alone.
    EXPECT_EQ(app().Root()->childCount(), 1u);
    EXPECT_EQ(app().behaviourCount(), 1u);
    std::vector<std::string> tail(gTrace.end() - 2, gTrace.end());
    // OnDestroy reaches the parent before its child, and after all updates of the frame.
    EXPECT_EQ(tail, (std::vector<std::string>{"A.OnDestroy", "B.OnDestroy"}));
    gTrace.clear();
    app().Step(kDt);
    EXPECT_EQ(gTrace, std::vector<std::string>{"C.Update"});
}

TEST_F(AppTest, TweensOfPositionAndSize) {
    Node* n = app().Root()->CreateChild("n");
    int completed = 0;
    app().tweens().MoveLocal(n, {100, -40}, 4 * kDt, Ease::Linear, [&] { ++completed; });
    app().tweens().Size(n, {200, 100}, 2 * kDt);
    app().Step(kDt);
    // One of four steps is done, so a quarter of the way: 100 / 4 = 25 and -40 / 4 = -10. The size
    // tween runs alongside because it drives another property.
    EXPECT_FLOAT_EQ(n->localPosition.x, 25);
    EXPECT_FLOAT_EQ(n->localPosition.y, -10);
    EXPECT_FLOAT_EQ(n->size.x, 150);
    for (int i = 0; i < 2; ++i) app().Step(kDt);
    EXPECT_EQ(completed, 0);
    app().Step(kDt);
    // The step is exact in binary, so four of them add up to the full duration and the tween ends
    // here, on its target and not one frame later.
    EXPECT_FLOAT_EQ(n->localPosition.x, 100);
    EXPECT_FLOAT_EQ(n->size.x, 200);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(app().tweens().count(), 0u);
    // A new tween of the same property replaces the running one; a destroyed node ends it silently.
    auto first = app().tweens().MoveLocal(n, {0, 0}, 1);
    app().tweens().MoveLocal(n, {100, 100}, 1);
    // The older tween ends as soon as the new one is made, without waiting for a step. Two running
    // at once would both write the same position.
    EXPECT_FALSE(app().tweens().IsRunning(first));
    n->Destroy();
    app().Step(kDt);
    app().Step(kDt);
    EXPECT_EQ(app().tweens().count(), 0u);
}

namespace game {
// Placed in a namespace because the logged message names the type without it.
class DataManager : public SingletonBehaviour<DataManager> {};
}  // namespace game

TEST_F(AppTest, SingletonBehaviour) {
    using game::DataManager;
    LogCapture log;
    auto* first = app().Root()->CreateChild("m1")->AddComponent<DataManager>();
    EXPECT_EQ(DataManager::Instance(), first);
    EXPECT_TRUE(log.errors().empty());
    // A second object is reported but tolerated: it stays alive and does not take over as the
    // instance.
    auto* second = app().Root()->CreateChild("m2")->AddComponent<DataManager>();
    EXPECT_EQ(DataManager::Instance(), first);
    EXPECT_EQ(log.errors(),
              std::vector<std::string>{
                  "Multi objects of singleton behaviour type DataManager has been created.Count:2"});
    // Removing the extra object must not clear the instance, which still belongs to the first.
    second->node()->Destroy();
    app().Step(kDt);
    EXPECT_EQ(DataManager::Instance(), first);
    first->node()->Destroy();
    app().Step(kDt);
    EXPECT_EQ(DataManager::Instance(), nullptr);
    EXPECT_EQ(DataManager::LiveCount(), 0);
    // Once the last object is gone the place is free again, and the next one created becomes the
    // instance.
    auto* third = app().Root()->CreateChild("m3")->AddComponent<DataManager>();
    EXPECT_EQ(DataManager::Instance(), third);
    // Resetting the app must also clear the instance, or it would point to a destroyed object in
    // the next test.
    App::Reset();
    EXPECT_EQ(DataManager::Instance(), nullptr);
}

// What a sleeping window waits for: the nearest timer or routine wait, and nothing at all while
// work is due in the next frame.
TEST_F(AppTest, TheLoopKnowsWhenWorkIsNextDue) {
    // With nothing pending the answer is a very large number, so callers can take a minimum
    // without a special case.
    EXPECT_GE(app().SecondsUntilDue(), 1e6) << "nothing to do";
    Recorder* a = Make("A");
    uint64_t timer = app().After(8 * kDt, [] {});
    EXPECT_FLOAT_EQ(app().SecondsUntilDue(), 8 * kDt);
    RoutineId waiting = a->StartRoutine([]() -> Routine { co_await WaitSeconds{3 * kDt}; }());
    // The routine's wait is shorter than the timer's 8 steps, so it now decides the result.
    EXPECT_FLOAT_EQ(app().SecondsUntilDue(), 3 * kDt);
    app().Step(kDt);
    EXPECT_FLOAT_EQ(app().SecondsUntilDue(), 2 * kDt) << "the wait counts down with game time";
    a->node()->SetActive(false);
    // The timer belongs to the app and is not affected by hiding the node: one of its 8 steps has
    // passed, so 7 remain.
    EXPECT_FLOAT_EQ(app().SecondsUntilDue(), 7 * kDt) << "a routine of a hidden node does not run";
    a->node()->SetActive(true);
    a->StopRoutine(waiting);
    app().Cancel(timer);
    EXPECT_GE(app().SecondsUntilDue(), 1e6);

    struct Case {
        const char* what;
        std::function<void()> start;
    };
    // Each of these needs the very next frame, so the loop has to report 0 and must not sleep.
    Case cases[] = {
        {"a routine waiting for the next frame",
         [&] { a->StartRoutine([]() -> Routine { co_await NextFrame{}; }()); }},
        {"a routine polling a condition",
         [&] { a->StartRoutine([]() -> Routine { co_await Until{[] { return false; }}; }()); }},
        {"a running tween",
         [&] {
             app().tweens().MoveLocal(a->node(), {10, 0}, 1);
         }},
        {"work posted from another thread", [&] { app().Post([] {}); }},
    };
    for (auto& c : cases) {
        c.start();
        EXPECT_EQ(app().SecondsUntilDue(), 0) << c.what;
        // Together these three calls end whichever kind of work was started: routines are stopped,
        // tweens cleared, and the step runs posted work. The next case then begins idle, which the
        // last check confirms.
        a->StopAllRoutines();
        app().tweens().Clear();
        app().Step(kDt);
        EXPECT_GE(app().SecondsUntilDue(), 1e6) << "after " << c.what;
    }
}
