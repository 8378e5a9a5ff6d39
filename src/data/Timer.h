#pragma once
// A one-shot countdown its owner ticks every frame; the handler runs once when it runs out.
#include <functional>

class Timer {
  public:
    enum class State { Init = 0, Update = 1, Over = 2 };

    void Reset() {
        _state = State::Init;
        _time = 0;
    }
    void Start(float time, std::function<void()> handler) {
        _time = time;
        _state = State::Update;
        _handler = std::move(handler);
    }
    void Update(float deltaTime) {
        if (_state != State::Update) return;
        _time -= deltaTime;
        if (_time <= 0) {
            _state = State::Over;
            _time = 0;
            // A copy runs: the handler may start the timer again, which replaces _handler.
            if (auto handler = _handler) handler();
        }
    }
    State state() const { return _state; }
    float time() const { return _time; }

  private:
    State _state = State::Init;
    float _time = 0;
    std::function<void()> _handler;
};
