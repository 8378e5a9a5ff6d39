/*
 * Tracks which tile each cell shows; the board is solved once every shown cell holds the tile with
 * its own index. deal() fills the grid, beginDrag() notes the origin cell, and endDrag() swaps it
 * with the target and tests for the win. hint() goes through the same swap and test.
 */
#include "puzzle/PuzzleBoard.h"

#include <string>
#include <utility>

#include "engine/Log.h"

void PuzzleBoard::clear() {
    for (auto& c : _cells) {
        c.spriteCell = -1;
        c.shown = false;
    }
    // A drag still under the finger belongs to the old grid; its drop must not swap into the new one.
    _isDraging = false;
    _orgCell = -1;
}

// Cells are appended with index equal to their position, which hint() relies on when it uses index
// to address the pool.
int PuzzleBoard::getCell(int num) {
    while (static_cast<int>(_cells.size()) <= num) {
        Cell c;
        c.index = static_cast<int>(_cells.size());
        _cells.push_back(c);
    }
    return num;
}

void PuzzleBoard::changeIndex(int k, int t) {
    _cells[static_cast<size_t>(k)].spriteCell = t;
}

void PuzzleBoard::setCell(int k, int t) {
    changeIndex(k, t);
    _cells[static_cast<size_t>(k)].shown = true;
}

// Both ends of the range must be reachable: if n - 1 were never drawn, the last cell would redraw
// forever. _used marks the tiles already dealt, so the result is a permutation.
void PuzzleBoard::deal(const std::function<int(int, int)>& randomRange) {
    int n = shownCount();
    _used.assign(static_cast<size_t>(n), 0);
    for (int k = 0; k < n; ++k) {
        getCell(k);
        int t = randomRange(0, n - 1);
        while (_used[static_cast<size_t>(t)]) t = randomRange(0, n - 1);
        _used[static_cast<size_t>(t)] = 1;
        setCell(k, t);
    }
}

void PuzzleBoard::tick(float dt) {
    if (_dragTime > 0) _dragTime -= dt;
}

bool PuzzleBoard::beginDrag(Hit hit) {
    if (_dragTime > 0) return false;
    if (!hit.isCell) return false;
    // The cool-down starts with any press on a cell, even one that picks nothing up.
    _dragTime = kDragCoolDown;
    _orgCell = -1;
    int i = hit.index;
    if (i < 0 || i >= static_cast<int>(_cells.size())) return false;
    if (_cells[static_cast<size_t>(i)].isRight()) {
        _isDraging = false;
        return false;
    }
    eng::Log::Info("拖拉的是：" + std::to_string(i));
    _orgCell = i;
    _isDraging = true;
    return true;
}

PuzzleBoard::DropResult PuzzleBoard::endDrag(Hit hit) {
    DropResult r;
    if (!hit.isCell || hit.index < 0 || hit.index >= static_cast<int>(_cells.size())) {
        _isDraging = false;
        return r;
    }
    // A release on a cell with no drag under way skips the swap but still runs the win test below.
    if (_isDraging) {
        int j = hit.index;
        if (j == _orgCell || _cells[static_cast<size_t>(j)].isRight()) {
            _isDraging = false;
            return r;
        }
        eng::Log::Info("交换双方是：" + std::to_string(j) + "," + std::to_string(_orgCell));
        swap(_orgCell, j);
        r.swapped = true;
        r.a = _orgCell;
        r.b = j;
    }
    _isDraging = false;
    r.checked = true;
    r.solved = checkSuccess();
    return r;
}

void PuzzleBoard::swap(int a, int b) {
    int s1 = _cells[static_cast<size_t>(a)].spriteCell;
    int s2 = _cells[static_cast<size_t>(b)].spriteCell;
    changeIndex(a, s2);
    changeIndex(b, s1);
}

bool PuzzleBoard::checkSuccess() const {
    for (const auto& c : _cells) {
        if (!c.shown) continue;
        if (!c.isRight()) {
            eng::Log::Info("Not Success, Continue Game");
            return false;
        }
    }
    return true;
}

// Tile t belongs in cell t, so the swap partner is the cell numbered by the misplaced tile: with
// tile 3 in cell 0 and tile 1 in cell 3, cell 3 gets tile 3 and cell 0 gets tile 1.
PuzzleBoard::DropResult PuzzleBoard::hint() {
    DropResult r;
    for (const auto& c : _cells) {
        if (!c.shown || c.isRight()) continue;
        r.a = c.index;
        r.b = c.spriteCell;
        swap(r.a, r.b);
        r.swapped = true;
        r.checked = true;
        r.solved = checkSuccess();
        break;
    }
    return r;
}

// On a 5 x 5 grid tiles are 130 square; k = 7 is row 1, column 2, so x = 260 and y = 130 * 3 =
// 390.
PuzzleTileRect PuzzleBoard::tileRect(int k, int horizontal, int vertical) {
    float w = kPictureSize / static_cast<float>(horizontal);
    float h = kPictureSize / static_cast<float>(vertical);
    int r = k / horizontal, c = k % horizontal;
    return {w * static_cast<float>(c), h * static_cast<float>(vertical - 1 - r), w, h};
}
