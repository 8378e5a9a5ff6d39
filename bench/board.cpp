// Board costs on a 7 x 7 grid (the largest the stages deal) and a 20 x 20 one: the deal with the cut, and one
// drag-and-swap gesture; for the rules alone and for the whole board view on the headless engine (cells,
// sprites, pointer events).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Layouts.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "puzzle/PuzzleBoard.h"
#include "puzzle/PuzzleCell.h"
#include "puzzle/PuzzleControl.h"
#include "tables/TableManager.h"

namespace {

int range(int lo, int hi) {
    return eng::Random::Range(lo, hi);
}

void BM_RulesDealAndCut20x20(benchmark::State& state) {
    eng::Random::Seed(1);
    PuzzleBoard board;
    board.Horizontal = board.Vertical = 20;
    std::vector<PuzzleTileRect> rects(400);
    for (auto _ : state) {
        board.clear();
        for (int k = 0; k < 400; ++k) rects[static_cast<size_t>(k)] = PuzzleBoard::tileRect(k, 20, 20);
        board.deal(range);
        benchmark::DoNotOptimize(rects.data());
        benchmark::DoNotOptimize(board.cells().data());
    }
}
BENCHMARK(BM_RulesDealAndCut20x20);

void BM_RulesDragAndSwap20x20(benchmark::State& state) {
    eng::Log::SetQuiet(true);
    eng::Random::Seed(2);
    PuzzleBoard board;
    board.Horizontal = board.Vertical = 20;
    board.deal(range);
    int a = 0;
    for (auto _ : state) {
        // Two cells that are both out of place (any such pair will do).
        while (board.cell(a).isRight()) a = (a + 1) % 400;
        int b = (a + 1) % 400;
        while (b == a || board.cell(b).isRight()) b = (b + 1) % 400;
        board.tick(1);
        board.beginDrag(PuzzleBoard::Hit::OnCell(a));
        benchmark::DoNotOptimize(board.endDrag(PuzzleBoard::Hit::OnCell(b)));
        if (board.checkSuccess()) {
            state.PauseTiming();
            board.clear();
            board.deal(range);
            state.ResumeTiming();
        }
    }
    eng::Log::SetQuiet(false);
}
BENCHMARK(BM_RulesDragAndSwap20x20);

// The board view on a 20 x 20 stage, laid out from its real layout.
PuzzleControl* makeBoard(int side) {
    eng::Log::SetQuiet(true);
    eng::App::Reset();
    eng::Engine::Install();
    eng::Resources::SetRoot(PINTU_ASSETS);
    TableManager::allDics.clear();
    TableManager::RefreshTbl("Stage", R"([{"ID":1,"BookID":1,"StageName":"a","Horizontal":)" +
                                          std::to_string(side) + R"(,"Vertical":)" + std::to_string(side) +
                                          "}]");
    PuzzleControl* board = PuzzleControl::Create(eng::App::Get().Root());
    board->stage().stageLv = 1;
    return board;
}

void endBoard() {
    eng::Input::Reset();
    eng::App::Reset();
    TableManager::allDics.clear();
    eng::Log::SetQuiet(false);
}

void BM_ViewDealAndCut(benchmark::State& state) {
    eng::Random::Seed(3);
    PuzzleControl* board = makeBoard(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        board->initSprites();
        board->createImages();
        benchmark::DoNotOptimize(board->cells().data());
    }
    endBoard();
}
BENCHMARK(BM_ViewDealAndCut)->Arg(7)->Arg(20)->Unit(benchmark::kMicrosecond);

// One frame that ends a drag: the pointer's release over another cell, the swap mirrored into both
// cells, the success test, then the frame's updates, timers and tweens.
void BM_ViewDragAndSwapFrame(benchmark::State& state) {
    eng::Random::Seed(4);
    const int side = static_cast<int>(state.range(0)), cells = side * side;
    PuzzleControl* board = makeBoard(side);
    board->initSprites();
    board->createImages();
    eng::App& app = eng::App::Get();
    auto centre = [&](int k) {
        return eng::Input::WorldToDesign(board->cells()[static_cast<size_t>(k)]->node()->WorldPosition());
    };
    int a = 0;
    for (auto _ : state) {
        state.PauseTiming();
        while (board->cells()[static_cast<size_t>(a)]->isRight()) a = (a + 1) % cells;
        int b = (a + 1) % cells;
        while (b == a || board->cells()[static_cast<size_t>(b)]->isRight()) b = (b + 1) % cells;
        for (int i = 0; i < 40; ++i) app.Step(1.0f / 60);  // past the cool-down
        eng::Vec2 from = centre(a), to = centre(b);
        eng::Input::Inject(eng::PointerAction::Down, from);
        app.Step(1.0f / 60);
        eng::Input::Inject(eng::PointerAction::Move, from + eng::Vec2{eng::Input::dragThreshold + 2, 0});
        app.Step(1.0f / 60);
        eng::Input::Inject(eng::PointerAction::Move, to);
        app.Step(1.0f / 60);
        eng::Input::Inject(eng::PointerAction::Up, to);
        state.ResumeTiming();
        app.Step(1.0f / 60);
        if (board->solved()) {
            state.PauseTiming();
            board->initSprites();
            board->createImages();
            state.ResumeTiming();
        }
    }
    endBoard();
}
BENCHMARK(BM_ViewDragAndSwapFrame)->Arg(7)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
