#include "puzzle/PuzzleCell.h"

#include <algorithm>

namespace {
constexpr float kLineWidth = 2;
}

void PuzzleCell::Awake() {
    cell = node()->GetComponent<eng::Image>();
    lines.clear();
    imgRight = nullptr;
    for (auto& c : node()->children()) {
        if (c->name == "imgRight")
            imgRight = c.get();
        else if (c->name.rfind("line", 0) == 0)
            lines.push_back(c.get());
    }
}

void PuzzleCell::changeIndex(int i) {
    spriteCell = i;
    if (imgRight) imgRight->SetActive(i == index);
}

void PuzzleCell::setCell(const eng::SpritePtr& sp, int nowIndex) {
    changeIndex(nowIndex);
    if (cell) cell->SetSprite(sp);
    node()->SetActive(true);
    showLine();
}

void PuzzleCell::clear() {
    if (cell) cell->SetSprite(nullptr);
    spriteCell = -1;
    node()->SetActive(false);
}

eng::SpritePtr PuzzleCell::GetItemSprite() const {
    return cell ? cell->sprite : nullptr;
}

void PuzzleCell::showLine() {
    for (eng::Node* l : lines) l->SetActive(true);
}

void PuzzleCell::hideLine() {
    for (eng::Node* l : lines) l->SetActive(false);
    if (imgRight) imgRight->SetActive(false);
}

void PuzzleCell::fit(eng::Vec2 size) {
    node()->size = size;
    // Lines named after the edge they draw; anything else is left where the template put it.
    for (eng::Node* l : lines) {
        if (l->name == "lineTop" || l->name == "lineBottom") {
            l->size = {size.x, kLineWidth};
            l->localPosition = {0, (l->name == "lineTop" ? 1 : -1) * (size.y - kLineWidth) * 0.5f};
        } else if (l->name == "lineLeft" || l->name == "lineRight") {
            l->size = {kLineWidth, size.y};
            l->localPosition = {(l->name == "lineRight" ? 1 : -1) * (size.x - kLineWidth) * 0.5f, 0};
        }
    }
    if (imgRight) {
        // A badge in the lower-right corner, a quarter of the shorter side.
        float badge = std::clamp(std::min(size.x, size.y) * 0.26f, 14.f, 48.f);
        imgRight->size = {badge, badge};
        imgRight->localPosition = {size.x * 0.5f - badge * 0.5f - 4, -size.y * 0.5f + badge * 0.5f + 4};
        for (auto& c : imgRight->children()) c->size = imgRight->size;
    }
}

void PuzzleCell::DumpProps(nlohmann::json& props) const {
    props["index"] = index;
    props["spriteCell"] = spriteCell;
}
