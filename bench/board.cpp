// Board costs on a 20 x 20 grid: the deal with the cut, and one drag-and-swap gesture.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Log.h"
#include "engine/Random.h"
#include "puzzle/PuzzleBoard.h"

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

}  // namespace

BENCHMARK_MAIN();
