#pragma once
// One cell of the board, made from the cell template and kept for the life of the scene: the tile
// image it shows, its in-place marker and its border lines.
#include <vector>

#include "engine/Image.h"
#include "engine/Node.h"

class PuzzleCell : public eng::Behaviour {
  public:
    static constexpr const char* kMarkerSprite = "ui_cell_right";

    eng::Image* cell = nullptr;
    eng::Node* imgRight = nullptr;
    std::vector<eng::Node*> lines;
    int index = 0;
    int spriteCell = -1;

    // Binds the template's parts: the image on the cell itself, "imgRight" and the "line*" children.
    void Awake() override;

    void initIndex(int i) { index = i; }
    void changeIndex(int i);
    void setCell(const eng::SpritePtr& sp, int nowIndex);
    void clear();
    eng::SpritePtr GetItemSprite() const;
    void showLine();
    void hideLine();
    bool isRight() const { return index == spriteCell; }

    // Sizes the cell and fits its lines and marker to it (the grid places the cell itself).
    void fit(eng::Vec2 size);
    // Lays border strips along the edges of a size x size rect: a strip whose name ends in "Top",
    // "Bottom", "Left" or "Right" goes to that edge.
    static void fitEdges(const std::vector<eng::Node*>& edges, eng::Vec2 size, float width);

    const char* TypeName() const override { return "PuzzleCell"; }
    void DumpProps(nlohmann::json& props) const override;

  private:
    void dressMarker();
    bool _dressed = false;
    bool _markerFrame = false;
};
