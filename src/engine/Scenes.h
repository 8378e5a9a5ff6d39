#pragma once
// Scenes: a layout of that name (if there is one) plus the code registered for it, loaded in
// place of the current scene at the start of the next frame. Nodes under the canvas marked
// keepOnLoad stay, with their children.
#include <functional>
#include <string>

namespace eng {

class Node;

class Scenes {
  public:
    using Setup = std::function<void(Node* sceneRoot)>;
    static void Register(const std::string& name, Setup setup);
    // Takes effect at the start of the next frame (a later call in the same frame wins).
    static void Load(const std::string& name);
    static const std::string& Current();
    static bool Pending();
    // Switches now if a load is pending (the frame calls this first).
    static void Process();
    static void Reset();
};

}  // namespace eng
