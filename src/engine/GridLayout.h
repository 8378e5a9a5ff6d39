#pragma once
#include "engine/Node.h"

namespace eng {

// Lays the shown children out in cells of cellSize, row-major from the top-left corner of the
// node, as many per row as fit its width (or constraintCount when above 0).
class GridLayout : public Component {
  public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    int constraintCount = 0;

    // Places the children now (the frame does this before input and drawing).
    void Apply();
    // Columns used for the current width and cell size.
    int Columns() const;
    // A scrolled list: the node as tall as `shown` cells need (at least its parent, the visible
    // part) and scrolled to its top.
    void FitToRows(size_t shown);
    // Applies every grid layout below root, outermost first.
    static void ApplyAll(Node* root);

    std::unique_ptr<Component> Clone() const override;
    const char* TypeName() const override { return "GridLayout"; }
};

}  // namespace eng
