#pragma once
// A board built from its real layout on the headless engine, with small stage and settings tables,
// driven through the pointer queue the window uses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/App.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Layouts.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "puzzle/PuzzleCell.h"
#include "puzzle/PuzzleControl.h"
#include "tables/TableManager.h"

class BoardTest : public ::testing::Test {
  protected:
    // Stage 1 is 4 x 4, stage 2 is 2 x 2, stage 3 is 1 x 1; past the table the settings give 6 x 5.
    static constexpr const char* kStages = R"([
        {"ID":1,"BookID":4,"StageName":"a","Horizontal":4,"Vertical":4},
        {"ID":2,"BookID":5,"StageName":"b","Horizontal":2,"Vertical":2},
        {"ID":3,"BookID":6,"StageName":"c","Horizontal":1,"Vertical":1}])";
    static constexpr const char* kSettings = R"([
        {"key":"StageHorizontal","value":"6"},{"key":"StageVertical","value":"5"}])";

    void SetUp() override {
        eng::App::Reset();
        eng::Engine::Install();
        eng::Resources::SetRoot(PINTU_ASSETS);
        eng::Layouts::ClearCache();
        eng::Random::Seed(20260310);
        TableManager::allDics.clear();
        TableManager::RefreshTbl("Stage", kStages);
        TableManager::RefreshTbl("Config", kSettings);
        board = PuzzleControl::Create(eng::App::Get().Root());
        ASSERT_NE(board, nullptr);
    }
    void TearDown() override {
        eng::Input::Reset();
        eng::App::Reset();
        TableManager::allDics.clear();
        eng::Random::Unseed();
    }

    void deal(int stage) {
        board->stage().stageLv = stage;
        board->initSprites();
        board->createImages();
    }
    void step() { eng::App::Get().Step(1.0f / 60); }
    void wait(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) step();
    }
    eng::Vec2 centreOf(const eng::Node* n) { return eng::Input::WorldToDesign(n->WorldPosition()); }
    eng::Vec2 centreOf(int cell) { return centreOf(board->cells()[static_cast<size_t>(cell)]->node()); }
    void inject(eng::PointerAction a, eng::Vec2 p) {
        eng::Input::Inject(a, p);
        step();
    }
    // Press at from, nudge just past the drag threshold (the gesture begins over the pressed
    // object, as a finger's does), move in steps to to, release there.
    void dragPoints(eng::Vec2 from, eng::Vec2 to) {
        inject(eng::PointerAction::Down, from);
        eng::Vec2 d = to - from;
        float len = std::sqrt(d.x * d.x + d.y * d.y);
        eng::Vec2 nudge = len > 0 ? d * ((eng::Input::dragThreshold + 2) / len) : eng::Vec2{};
        inject(eng::PointerAction::Move, from + nudge);
        for (int i = 1; i <= 4; ++i) inject(eng::PointerAction::Move, from + d * (i / 4.0f));
        inject(eng::PointerAction::Up, to);
    }
    void drag(int from, int to) { dragPoints(centreOf(from), centreOf(to)); }
    // Press on a cell and wiggle across it, so the gesture begins and ends over the same cell.
    void wiggle(int cell) { dragPoints(centreOf(cell), centreOf(cell) + eng::Vec2{20, 0}); }

    int tileAt(int cell) const { return board->cells()[static_cast<size_t>(cell)]->spriteCell; }
    int cellHolding(int tile) const {
        for (int k = 0; k < board->board().shownCount(); ++k)
            if (tileAt(k) == tile) return k;
        return -1;
    }
    bool marker(int cell) const { return board->cells()[static_cast<size_t>(cell)]->imgRight->activeSelf(); }
    // Two cells, both out of place.
    std::pair<int, int> twoMisplaced() const {
        int a = -1;
        for (int k = 0; k < board->board().shownCount(); ++k) {
            if (board->cells()[static_cast<size_t>(k)]->isRight()) continue;
            if (a < 0)
                a = k;
            else
                return {a, k};
        }
        return {-1, -1};
    }
    // Every cell shows the tile the rules say it holds, and its marker agrees.
    void expectMirrored() {
        for (int k = 0; k < board->board().shownCount(); ++k) {
            PuzzleCell* c = board->cells()[static_cast<size_t>(k)];
            ASSERT_EQ(c->spriteCell, board->board().cell(k).spriteCell) << k;
            ASSERT_EQ(c->GetItemSprite(), board->sprites()[static_cast<size_t>(c->spriteCell)]) << k;
            ASSERT_EQ(marker(k), c->isRight()) << k;
        }
    }

    PuzzleControl* board = nullptr;
};
