#pragma once
// The main scene: the home page, the board, the view manager with its feature views and top
// dialogs, and the tips, all built from layouts/main.json.

namespace eng {
class Node;
}

class MainScene {
  public:
    static constexpr const char* kName = "main";
    // Registers the layout components and the scene's set-up (once per run, before it loads).
    static void Register();
    // The set-up once the layout is built: the view manager collects and sets up its views, then
    // the home page starts.
    static void Setup(eng::Node* sceneRoot);
};
