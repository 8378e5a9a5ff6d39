/*
 * Sorts a node's shown children into a grid whose positions are worked out afresh from the node's
 * size at each Apply, so a change of width can change the column count. Coordinates start at the
 * node's centre with y upwards, hence the half-size offsets. FitToRows changes only the node's own
 * height and place and leaves the children to the next Apply.
 */
#include "engine/GridLayout.h"

#include <algorithm>
#include <cmath>

namespace eng {

int GridLayout::Columns() const {
    if (constraintCount > 0) return constraintCount;
    if (!node() || cellSize.x <= 0) return 1;
    // A little slack so 650 / (650 / 7) still fits seven cells despite rounding.
    float per = (node()->size.x + spacing.x + 0.01f) / (cellSize.x + spacing.x);
    // The last cell needs no gap after it, so one spacing is added to the width: 320 wide with
    // cells of 100 and spacing 10 gives 330.01 / 110, three columns.
    return std::max(1, static_cast<int>(std::floor(per)));
}

void GridLayout::FitToRows(size_t shown) {
    Node* view = node() ? node()->parent() : nullptr;
    if (!view) return;
    size_t columns = static_cast<size_t>(Columns());
    size_t rows = (shown + columns - 1) / columns;
    float height = static_cast<float>(rows) * (cellSize.y + spacing.y);
    node()->size.y = std::max(height, view->size.y);
    // Lines up both top edges: a 1000 tall node in a 400 tall view goes to -300, and -300 + 500 is
    // the view's top at 200.
    node()->localPosition.y = (view->size.y - node()->size.y) * 0.5f;
}

void GridLayout::Apply() {
    Node* n = node();
    if (!n) return;
    int cols = Columns();
    float left = -n->size.x * 0.5f, top = n->size.y * 0.5f;
    int k = 0;
    for (auto& c : n->children()) {
        // A hidden child takes no cell; later ones close the gap.
        if (!c->activeSelf()) continue;
        int row = k / cols, col = k % cols;
        c->size = cellSize;
        c->localPosition = {left + col * (cellSize.x + spacing.x) + cellSize.x * 0.5f,
                            top - row * (cellSize.y + spacing.y) - cellSize.y * 0.5f};
        ++k;
    }
}

void GridLayout::ApplyAll(Node* root) {
    if (!root) return;
    root->Traverse([](Node* n) {
        if (!n->activeInHierarchy()) return;
        if (auto g = n->GetComponent<GridLayout>(); g && g->enabled()) g->Apply();
    });
}

std::unique_ptr<Component> GridLayout::Clone() const {
    auto g = std::make_unique<GridLayout>();
    g->cellSize = cellSize;
    g->spacing = spacing;
    g->constraintCount = constraintCount;
    g->SetEnabled(enabled());
    return g;
}

}  // namespace eng
