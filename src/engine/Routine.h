#pragma once
// Routines over several frames as C++20 coroutines. A routine is started on a behaviour
// (Behaviour::StartRoutine), runs at once up to its first wait, and is then resumed by the frame
// loop in game time:
//     co_await WaitSeconds{0.5f};   co_await NextFrame{};   co_await Until{[&] { return done; }};
//     co_await OtherRoutine();      // runs the inner routine to its end first
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace eng {

struct WaitSeconds {
    float seconds = 0;
};
struct NextFrame {};
struct Until {
    std::function<bool()> predicate;
};

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class Wait { None, Seconds, Frame, Until, Child };

    struct promise_type {
        Wait wait = Wait::None;
        float secondsLeft = 0;
        std::function<bool()> until;
        Handle child{};
        Handle parent{};
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(WaitSeconds w) {
            wait = Wait::Seconds;
            secondsLeft = w.seconds;
            return {};
        }
        std::suspend_always await_transform(NextFrame) {
            wait = Wait::Frame;
            return {};
        }
        std::suspend_always await_transform(Until u) {
            wait = Wait::Until;
            until = std::move(u.predicate);
            return {};
        }
        std::suspend_always await_transform(Routine&& r);
    };

    Routine() = default;
    explicit Routine(Handle h) : _h(h) {}
    Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            _h = std::exchange(o._h, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    bool valid() const { return static_cast<bool>(_h); }
    bool done() const;
    // Advances by one frame of dt seconds (resumes when the current wait is over); false once ended.
    bool Step(float dt);
    // Runs up to the first wait (called by StartRoutine).
    bool Begin();
    // Game time until it next wants to run: 0 when it waits for the next frame or polls a
    // condition, the time left when it waits a while.
    float SecondsToWake() const;

  private:
    void Destroy();
    static bool Resume(Handle leaf);
    Handle Leaf() const;
    Handle _h{};
};

}  // namespace eng
