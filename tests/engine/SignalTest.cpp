#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Signal.h"

namespace {

// Listeners run in connecting order, and a Connection that goes (a view destroyed) takes its
// listener with it.
TEST(Signal, CallsListenersInOrderUntilTheirConnectionGoes) {
    eng::Signal<int> changed;
    std::vector<std::string> calls;
    eng::Connection a = changed.Connect([&](int v) { calls.push_back("a" + std::to_string(v)); });
    std::optional<eng::Connection> b =
        changed.Connect([&](int v) { calls.push_back("b" + std::to_string(v)); });
    EXPECT_EQ(changed.Emit(1), 2u);
    b.reset();
    EXPECT_EQ(changed.Emit(2), 1u);
    a.Disconnect();
    EXPECT_FALSE(changed.connected());
    EXPECT_EQ(changed.Emit(3), 0u);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a2"}));
}

// The listener destroyed by an earlier one in the same emit is not called; one connected during
// an emit hears the next.
TEST(Signal, ChangesDuringAnEmitTakeEffectSafely) {
    eng::Signal<> changed;
    std::vector<std::string> calls;
    std::unique_ptr<eng::Connection> second;
    std::unique_ptr<eng::Connection> late;
    eng::Connection first = changed.Connect([&] {
        calls.push_back("first");
        second.reset();
        if (!late)
            late = std::make_unique<eng::Connection>(changed.Connect([&] { calls.push_back("late"); }));
    });
    second = std::make_unique<eng::Connection>(changed.Connect([&] { calls.push_back("second"); }));
    EXPECT_EQ(changed.Emit(), 1u);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    changed.Emit();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "late"}));
}

// A listener may drop its own connection while it runs; moving a connection keeps one listener.
TEST(Signal, SelfDisconnectAndMovedConnections) {
    eng::Signal<> changed;
    int calls = 0;
    eng::Connection self;
    self = changed.Connect([&] {
        ++calls;
        self.Disconnect();
    });
    changed.Emit();
    changed.Emit();
    EXPECT_EQ(calls, 1);

    int moved = 0;
    eng::Connection c = changed.Connect([&] { ++moved; });
    eng::Connection d = std::move(c);
    EXPECT_FALSE(c.connected());
    changed.Emit();
    EXPECT_EQ(moved, 1);
    d = eng::Connection();
    changed.Emit();
    EXPECT_EQ(moved, 1);
}

// A Connection that outlives its signal (a static screen, a manager torn down first) is harmless.
TEST(Signal, AConnectionOutlivesItsSignal) {
    eng::Connection kept;
    {
        eng::Signal<> gone;
        kept = gone.Connect([] { FAIL() << "called after the signal went"; });
    }
    kept.Disconnect();
    EXPECT_FALSE(kept.connected());
}

}  // namespace
