/*
 * Keeps the registered set-up functions and one pending scene name, and swaps scenes in Process.
 * Load only records the name, so a scene may ask for another while its own nodes are still
 * running. Process frees the old nodes, builds the layout or an empty node, then runs the set-up
 * code on it.
 */
#include "engine/Scenes.h"

#include <map>
#include <vector>

#include "engine/App.h"
#include "engine/Layouts.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace eng {
namespace {
struct SceneState {
    std::map<std::string, Scenes::Setup> setups;
    std::string current, pending;
    bool hasPending = false;
};
SceneState& S() {
    static SceneState s;
    return s;
}
}  // namespace

void Scenes::Register(const std::string& name, Setup setup) {
    S().setups[name] = std::move(setup);
}

void Scenes::Load(const std::string& name) {
    S().pending = name;
    S().hasPending = true;
}

const std::string& Scenes::Current() {
    return S().current;
}
bool Scenes::Pending() {
    return S().hasPending;
}

void Scenes::Process() {
    auto& s = S();
    if (!s.hasPending) return;
    // Cleared before the set-up code runs, so a Load made there stays pending for the next
    // Process.
    s.hasPending = false;
    // A copy, because that same Load would overwrite s.pending while the name is still in use.
    std::string name = s.pending;
    App& app = App::Get();
    Node* root = app.Root();
    // Nothing runs a node callback at the start of the frame, so the old scene is freed now.
    std::vector<Node*> leaving;
    for (auto& c : root->children())
        if (!c->keepOnLoad) leaving.push_back(c.get());
    for (Node* n : leaving) n->Destroy();
    app.FlushDestroyed();
    s.current = name;
    Node* sceneRoot = nullptr;
    auto setup = s.setups.find(name);
    if (Resources::ReadText("layouts/" + name + ".json"))
        sceneRoot = Layouts::Instantiate(name, root);
    else if (setup == s.setups.end())
        Log::Error("scene " + name + " has neither a layout nor set-up code");
    if (!sceneRoot) sceneRoot = root->CreateChild(name);
    if (setup != s.setups.end() && setup->second) {
        try {
            setup->second(sceneRoot);
        } catch (const std::exception& e) {
            Log::Error("scene " + name + " set-up failed: " + e.what());
        }
    }
    Log::Info("scene loaded: " + name);
}

// Forgets the current and pending scenes but keeps the registrations.
void Scenes::Reset() {
    auto setups = std::move(S().setups);
    S() = SceneState{};
    S().setups = std::move(setups);
}

}  // namespace eng
