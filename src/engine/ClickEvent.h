#pragma once
// Listeners of a click. Listeners added or removed while the event runs take effect from the next
// click; the running list is a copy.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace eng {

class ClickEvent {
  public:
    using Listener = std::function<void()>;
    uint64_t AddListener(Listener fn) {
        _listeners.emplace_back(++_next, std::move(fn));
        return _next;
    }
    void RemoveListener(uint64_t id) {
        std::erase_if(_listeners, [&](const auto& l) { return l.first == id; });
    }
    void RemoveAllListeners() { _listeners.clear(); }
    size_t listenerCount() const { return _listeners.size(); }
    void Invoke() const {
        auto copy = _listeners;
        for (auto& l : copy)
            if (l.second) l.second();
    }

  private:
    std::vector<std::pair<uint64_t, Listener>> _listeners;
    uint64_t _next = 0;
};

}  // namespace eng
