#pragma once
// One static instance per manager type: the first object created becomes the instance, destroying
// it clears the instance, and a second live object is reported (it still works, but is not the
// instance).
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/Log.h"
#include "engine/Node.h"

namespace eng {

template <class T>
std::string TypeNameOf() {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                             std::free);
    std::string n = status == 0 && d ? d.get() : typeid(T).name();
    size_t colon = n.rfind("::");
    return colon == std::string::npos ? n : n.substr(colon + 2);
}

template <class T>
class SingletonBehaviour : public Behaviour {
  public:
    static T* Instance() { return static_cast<T*>(_instance); }
    static int LiveCount() { return _count; }

  protected:
    SingletonBehaviour() {
        ++_count;
        // Kept as the base: T is not constructed yet, so a cast to T* here would be undefined.
        if (!_instance) _instance = this;
        if (_count > 1) {
            Log::Error("Multi objects of singleton behaviour type " + TypeNameOf<T>() +
                       " has been created.Count:" + std::to_string(_count));
        }
    }
    ~SingletonBehaviour() override {
        --_count;
        if (_instance == this) _instance = nullptr;
    }

  private:
    static inline SingletonBehaviour* _instance = nullptr;
    static inline int _count = 0;
};

}  // namespace eng
