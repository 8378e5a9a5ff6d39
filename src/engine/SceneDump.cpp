#include "engine/SceneDump.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>

#include "engine/App.h"
#include "engine/Button.h"
#include "engine/GridLayout.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Slider.h"
#include "engine/Text.h"

namespace eng {
namespace {
// Works in double so the JSON shows 3.14 for 3.14159; a float widened afterwards would print as
// 3.140000104904175.
double Round2(float v) {
    return std::round(static_cast<double>(v) * 100.0) / 100.0;
}

// [left, top, width, height] in design units of a world rect.
nlohmann::ordered_json DesignRect(const Rect& r) {
    Vec2 tl = Input::WorldToDesign({r.center.x - r.size.x * 0.5f, r.center.y + r.size.y * 0.5f});
    return {Round2(tl.x), Round2(tl.y), Round2(r.size.x), Round2(r.size.y)};
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.center.x - a.size.x * 0.5f, b.center.x - b.size.x * 0.5f);
    float x1 = std::min(a.center.x + a.size.x * 0.5f, b.center.x + b.size.x * 0.5f);
    float y0 = std::max(a.center.y - a.size.y * 0.5f, b.center.y - b.size.y * 0.5f);
    float y1 = std::min(a.center.y + a.size.y * 0.5f, b.center.y + b.size.y * 0.5f);
    float w = std::max(0.f, x1 - x0), h = std::max(0.f, y1 - y0);
    return {{x0 + w * 0.5f, y0 + h * 0.5f}, {w, h}};
}

// clip: what the masks above n clip it to, as drawing does (the first mask of a node decides).
void DumpNode(Node* n, const std::optional<Rect>& clip, nlohmann::ordered_json& out) {
    if (!n->activeSelf() || n->destroyed()) return;
    nlohmann::ordered_json o;
    o["path"] = n->Path();
    o["name"] = n->name;
    o["tag"] = n->tag;
    Rect r = n->WorldRect();
    o["rect"] = DesignRect(r);
    auto* text = n->GetComponent<Text>();
    auto* image = n->GetComponent<Image>();
    if (text) {
        o["text"] = text->text;
        o["textRect"] = DesignRect(text->Extent());
    }
    if (clip) o["clip"] = DesignRect(*clip);
    if (image && image->sprite) o["sprite"] = image->sprite->name;
    if (image)
        o["gray"] = image->gray;
    else if (text)
        o["gray"] = text->gray;
    if (auto* b = n->GetComponent<Button>()) o["interactable"] = b->interactable;
    if (auto* s = n->GetComponent<Slider>())
        o["value"] = std::round(static_cast<double>(s->value()) * 10000.0) / 10000.0;
    nlohmann::json props = nlohmann::json::object();
    for (auto& c : n->components()) c->DumpProps(props);
    if (!props.empty()) o["props"] = props;
    out.push_back(std::move(o));
    std::optional<Rect> inner = clip;
    for (auto& c : n->components())
        if (c->ClipsChildren()) {
            if (c->enabled()) inner = clip ? Intersect(*clip, r) : r;
            break;
        }
    for (size_t i = 0; i < n->childCount(); ++i) DumpNode(n->child(i), inner, out);
}
}  // namespace

nlohmann::ordered_json SceneDump::Build(Node* root) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    GridLayout::ApplyAll(root);
    if (root) DumpNode(root, std::nullopt, out);
    return out;
}

bool SceneDump::Write(const std::string& path, std::string* error) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    // Texts come from tables, the server and the player; a broken UTF-8 sequence in one is shown
    // as U+FFFD rather than failing the whole dump.
    if (f)
        f << Build(App::Get().Root()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    f.close();  // a full disk often shows only when the last of the buffer goes out
    if (!f) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace eng
