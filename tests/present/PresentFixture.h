#pragma once
#include <gtest/gtest.h>

#include "engine/App.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Input.h"

// A fresh App with the presentation hooks, and helpers that drive the pointer at design
// coordinates (top-left origin, y down) through the same queue the window uses.
class PresentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::App::Reset();
        eng::Engine::Install();
    }
    void TearDown() override {
        eng::Input::Reset();
        eng::App::Reset();
    }
    eng::Node* root() { return eng::App::Get().Root(); }
    void step() { eng::App::Get().Step(1.0f / 60); }
    void press(eng::Vec2 d) {
        eng::Input::Inject(eng::PointerAction::Down, d);
        step();
    }
    void move(eng::Vec2 d) {
        eng::Input::Inject(eng::PointerAction::Move, d);
        step();
    }
    void release(eng::Vec2 d) {
        eng::Input::Inject(eng::PointerAction::Up, d);
        step();
    }
    void tap(eng::Vec2 d) {
        press(d);
        release(d);
    }
    // A node with an image, centred at a design point.
    eng::Node* box(eng::Node* parent, const std::string& name, eng::Vec2 designCentre, eng::Vec2 size,
                   bool raycast = true) {
        eng::Node* n = parent->CreateChild(name);
        n->SetWorldPosition(eng::Input::DesignToWorld(designCentre));
        n->size = size;
        n->AddComponent<eng::Image>()->raycastTarget = raycast;
        return n;
    }
};
