/*
 * Shows one tile of the picture and keeps the marker in step with it. Awake() collects the child
 * nodes, fit() sizes them for the current grid, and setCell() or changeIndex() records the tile
 * and shows the marker only when tile and index match. clear() hides the node but keeps it for the
 * next deal.
 */
#include "puzzle/PuzzleCell.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/Resources.h"
#include "engine/Text.h"

namespace {
constexpr float kLineWidth = 2;
}

void PuzzleCell::Awake() {
    cell = node()->GetComponent<eng::Image>();
    lines.clear();
    imgRight = nullptr;
    // Only direct children are looked at. rfind() with position 0 can match only at the start, so
    // it is a prefix test on the name.
    for (auto& c : node()->children()) {
        if (c->name == "imgRight")
            imgRight = c.get();
        else if (c->name.rfind("line", 0) == 0)
            lines.push_back(c.get());
    }
}

// The body runs once, from the first fit(), and leaves _markerFrame to tell fit() which of the two
// marker layouts to use.
void PuzzleCell::dressMarker() {
    if (_dressed) return;
    _dressed = true;
    // With the atlas's marker art the marker frames the whole cell; without it, the template's
    // flat badge in the corner stands in. (The template's widgets are attached after Awake.)
    eng::Image* img = imgRight ? imgRight->GetComponent<eng::Image>() : nullptr;
    if (!img || !eng::Resources::HasAtlasSprite(kMarkerSprite)) return;
    img->SetSprite(eng::Resources::AtlasSprite(kMarkerSprite));
    img->color = eng::Color::White();
    _markerFrame = true;
    for (auto& c : imgRight->children()) c->SetActive(false);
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

// Hides the marker too, so the picture shows without overlays; showLine() does not bring it back,
// changeIndex() does.
void PuzzleCell::hideLine() {
    for (eng::Node* l : lines) l->SetActive(false);
    if (imgRight) imgRight->SetActive(false);
}

namespace {
bool endsWith(const std::string& s, std::string_view tail) {
    // The size is tested first because the unsigned subtraction would wrap for a name shorter than
    // the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

void PuzzleCell::fitEdges(const std::vector<eng::Node*>& edges, eng::Vec2 size, float width) {
    for (eng::Node* l : edges) {
        bool top = endsWith(l->name, "Top"), bottom = endsWith(l->name, "Bottom");
        bool left = endsWith(l->name, "Left"), right = endsWith(l->name, "Right");
        if (top || bottom) {
            l->size = {size.x, width};
            // Half a strip is taken off so that it lies inside the edge: height 130 and width 2
            // put the top strip's centre at y = 64.
            l->localPosition = {0, (top ? 1 : -1) * (size.y - width) * 0.5f};
        } else if (left || right) {
            l->size = {width, size.y};
            l->localPosition = {(right ? 1 : -1) * (size.x - width) * 0.5f, 0};
        }
    }
}

void PuzzleCell::fit(eng::Vec2 size) {
    dressMarker();
    node()->size = size;
    fitEdges(lines, size, kLineWidth);
    if (imgRight && _markerFrame) {
        imgRight->size = size;
        imgRight->localPosition = {0, 0};
    } else if (imgRight) {
        // A badge in the lower-right corner, a quarter of the shorter side.
        float badge = std::clamp(std::min(size.x, size.y) * 0.26f, 14.f, 48.f);
        imgRight->size = {badge, badge};
        // In a 130 x 130 cell the badge is 33.8 wide and centred at (44.1, -44.1), which leaves 4
        // units to each edge.
        imgRight->localPosition = {size.x * 0.5f - badge * 0.5f - 4, -size.y * 0.5f + badge * 0.5f + 4};
        for (auto& c : imgRight->children()) {
            c->size = imgRight->size;
            if (auto* t = c->GetComponent<eng::Text>()) t->fontSize = static_cast<int>(badge * 0.7f);
        }
    }
}

void PuzzleCell::DumpProps(nlohmann::json& props) const {
    props["index"] = index;
    props["spriteCell"] = spriteCell;
}
