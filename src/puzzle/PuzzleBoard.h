#pragma once
// The rules of the board, with no drawing: the cell pool, the deal, the drag cool-down and the drag
// gesture, the swap, the success test and the hint. PuzzleControl drives one of these and mirrors
// every change into its cell widgets; tests, the solver and the benchmark use it directly.
#include <functional>
#include <vector>

struct PuzzleTileRect {
    float x = 0, y = 0, w = 0, h = 0;
};

class PuzzleBoard {
  public:
    static constexpr float kPictureSize = 650;
    static constexpr float kDragCoolDown = 0.6f;

    struct Cell {
        int index = 0;
        int spriteCell = -1;  // tile shown, -1 when cleared
        bool shown = false;
        bool isRight() const { return index == spriteCell; }
    };

    // What the pointer is over when a gesture begins or ends.
    struct Hit {
        bool isCell = false;  // an object tagged "Cell" is under the pointer
        int index = -1;       // its cell index (-1 when the tagged object carries no cell)
        static Hit None() { return {}; }
        static Hit OnCell(int i) { return {true, i}; }
    };

    struct DropResult {
        bool swapped = false;
        int a = -1, b = -1;  // the two cells exchanged (origin, target)
        bool checked = false;
        bool solved = false;
    };

    int Horizontal = 5;
    int Vertical = 5;

    int shownCount() const { return Horizontal * Vertical; }
    const std::vector<Cell>& cells() const { return _cells; }
    const Cell& cell(int i) const { return _cells[static_cast<size_t>(i)]; }
    float dragTime() const { return _dragTime; }
    bool isDraging() const { return _isDraging; }
    int orgCell() const { return _orgCell; }

    // Hides every cell and forgets its tile (and any drag in progress); the pool keeps its size.
    void clear();
    // Grows the pool up to num and returns the cell's index.
    int getCell(int num);
    // Shows cell k with tile t (the deal and the mirror of PuzzleCell::setCell).
    void setCell(int k, int t);
    void changeIndex(int k, int t);
    // Deals the tiles of a Horizontal x Vertical grid: every cell draws a tile uniformly from
    // 0 .. n-1 and redraws while it is taken.
    void deal(const std::function<int(int, int)>& randomRange);

    // The cool-down runs every frame while the board is shown.
    void tick(float dt);
    // True when a drag was picked up (the floating tile is to be shown for orgCell()).
    bool beginDrag(Hit hit);
    DropResult endDrag(Hit hit);
    void swap(int a, int b);
    // Logs and answers false at the first shown cell out of place.
    bool checkSuccess() const;
    // Moves the first misplaced tile home; answers the two cells exchanged (none when solved).
    DropResult hint();

    // Source rectangle of tile k in the picture, in pixels from its bottom-left corner (y up). The
    // picture is cut as 650 x 650 whatever its size, so row 0 is the strip at y = 650 - h.
    static PuzzleTileRect tileRect(int k, int horizontal, int vertical);

  private:
    std::vector<Cell> _cells;
    std::vector<char> _used;
    float _dragTime = 0;
    bool _isDraging = false;
    int _orgCell = -1;
};
