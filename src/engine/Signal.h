#pragma once
// A change told to whoever listens: a record or a service emits, the screens that show it connect.
// Connect hands back a Connection that disconnects when it is destroyed, so a view that is gone is
// never called. Listeners run in the order they connected; one that disconnects during an emit
// (its view destroyed by an earlier listener) is skipped, and one that connects during an emit
// first hears the next one. Main thread only, like the rest of the game.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

class Connection {
  public:
    Connection() = default;
    explicit Connection(std::function<void()> disconnect) : _disconnect(std::move(disconnect)) {}
    Connection(Connection&& other) noexcept : _disconnect(std::exchange(other._disconnect, nullptr)) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            _disconnect = std::exchange(other._disconnect, nullptr);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    void Disconnect() {
        if (auto d = std::exchange(_disconnect, nullptr)) d();
    }
    bool connected() const { return static_cast<bool>(_disconnect); }

  private:
    std::function<void()> _disconnect;
};

template <class... Args>
class Signal {
  public:
    using Slot = std::function<void(Args...)>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() {
        // Connections that outlive the signal find it gone and do nothing.
        for (auto& l : _state->listeners) l->slot = nullptr;
    }

    [[nodiscard]] Connection Connect(Slot slot) {
        auto listener = std::make_shared<Listener>(Listener{std::move(slot)});
        _state->listeners.push_back(listener);
        std::weak_ptr<State> state = _state;
        std::weak_ptr<Listener> weak = listener;
        return Connection([state, weak] {
            auto s = state.lock();
            auto l = weak.lock();
            if (!l) return;
            l->slot = nullptr;
            if (!s) return;
            auto& v = s->listeners;
            for (auto it = v.begin(); it != v.end(); ++it)
                if (*it == l) {
                    v.erase(it);
                    break;
                }
        });
    }

    // Calls every listener; returns how many were called (0: nobody shows this change).
    size_t Emit(Args... args) {
        // A copy: listeners may connect or disconnect while it runs.
        std::vector<std::shared_ptr<Listener>> now = _state->listeners;
        size_t called = 0;
        for (auto& l : now) {
            if (!l->slot) continue;
            // Held for the call: a listener that disconnects itself finishes its call.
            Slot slot = l->slot;
            slot(args...);
            ++called;
        }
        return called;
    }

    bool connected() const { return !_state->listeners.empty(); }

  private:
    struct Listener {
        Slot slot;
    };
    struct State {
        std::vector<std::shared_ptr<Listener>> listeners;
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace eng
