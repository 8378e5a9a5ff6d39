/*
 * Turns JSON layout descriptions into node trees under a parent, and copies existing trees. Both
 * work in two passes: the bare nodes are made first and listed children before parents, then the
 * tree is hung under its parent and the list is walked backwards to add components. By the second
 * pass a component can look up another node of the tree, though that node's own components may not
 * be there yet. Parsed layouts and the factories for custom components sit in one shared state, so
 * a factory has to be registered before a layout naming its type is built.
 */
#include "engine/Layouts.h"

#include <map>
#include <set>
#include <vector>

#include "engine/Button.h"
#include "engine/GridLayout.h"
#include "engine/Image.h"
#include "engine/RectMask.h"
#include "engine/Resources.h"
#include "engine/ScrollRect.h"
#include "engine/SkeletonAnimation.h"
#include "engine/Slider.h"
#include "engine/Text.h"

namespace eng {
namespace {

using json = nlohmann::json;
using Factory = Layouts::Factory;

// The transparent comparator lets the maps be searched with a string_view, without building a
// std::string for the lookup.
struct State {
    std::map<std::string, Factory, std::less<>> factories;
    std::map<std::string, json, std::less<>> cache;
    std::set<std::string> reported;
};

// Built on first use, so a factory can be registered even from another file's static initialiser,
// whatever order those run in.
State& St() {
    static State s;
    return s;
}

// A missing key or anything but a two-element array gives def. Two elements that are not numbers
// make get<float> throw, which the callers rely on to report a malformed layout.
Vec2 ReadVec(const json& d, const char* key, Vec2 def) {
    auto it = d.find(key);
    if (it == d.end() || !it->is_array() || it->size() != 2) return def;
    return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

// The short names left, center and right mean the middle row. An unknown name is logged and
// centred, so a typo does not cost the node its text.
TextAnchor ParseAnchor(const std::string& s) {
    static const std::map<std::string, TextAnchor> names = {
        {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
        {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
        {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
        {"LowerRight", TextAnchor::LowerRight},     {"left", TextAnchor::MiddleLeft},
        {"center", TextAnchor::MiddleCenter},       {"right", TextAnchor::MiddleRight}};
    auto it = names.find(s);
    if (it == names.end()) {
        Log::Error("layout: unknown text alignment " + s);
        return TextAnchor::MiddleCenter;
    }
    return it->second;
}

// Only a good parse is cached, so a missing or broken file is read and logged again on each
// request. The cached form still has its includes unresolved, and callers get a copy they may
// change.
std::optional<json> LoadLayout(std::string_view name) {
    auto& st = St();
    if (auto it = st.cache.find(name); it != st.cache.end()) return it->second;
    auto text = Resources::ReadText("layouts/" + std::string(name) + ".json");
    if (!text) {
        Log::Error("layout missing: " + Resources::PathOf("layouts/" + std::string(name) + ".json"));
        return std::nullopt;
    }
    json j = json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error("layout is not a JSON object: " + std::string(name));
        return std::nullopt;
    }
    st.cache.emplace(std::string(name), j);
    return j;
}

// Resolves "layout" includes (a chain of at most a few levels; cycles are cut).
json Resolve(const json& d, int depth = 0) {
    auto it = d.find("layout");
    // When the chain is cut here, d comes back with its "layout" key still in place and is built
    // from its own keys.
    if (it == d.end() || !it->is_string() || depth > 8) return d;
    auto base = LoadLayout(it->get<std::string>());
    if (!base) return d;
    json merged = Resolve(*base, depth + 1);
    // The including description wins key by key, and nested objects are replaced whole, not
    // merged. If the base has "text": {"text": "Hi", "size": 40} and d has "text": {"text":
    // "Bye"}, the size is lost and falls back to 28. "children" is replaced in the same way.
    for (auto& [k, v] : d.items())
        if (k != "layout") merged[k] = v;
    return merged;
}

// The node is borrowed from the tree being built; moving the tree's unique_ptr leaves the address
// valid. desc is the description after its includes were merged.
struct Pending {
    Node* node;
    json desc;
};

// Sets only names, geometry and the active flag; components wait for Place. A throw at any level
// destroys the nodes made so far, as only unique_ptrs on the stack hold them.
std::unique_ptr<Node> BuildNode(const json& raw, std::vector<Pending>& pending, int depth = 0) {
    // A layout whose child includes the layout itself would nest for ever.
    constexpr int kMaxDepth = 64;
    if (depth > kMaxDepth) throw std::runtime_error("nodes nest too deeply (a layout includes itself?)");
    // The include depth starts again from 0 for each node, so Resolve cannot notice a layout that
    // contains itself as a child. The nesting limit above catches that case.
    json d = Resolve(raw);
    auto n = std::make_unique<Node>(d.value("name", std::string("Node")));
    n->tag = d.value("tag", std::string());
    n->localPosition = ReadVec(d, "pos", {});
    n->size = ReadVec(d, "size", n->size);
    n->scale = ReadVec(d, "scale", {1, 1});
    n->SetActive(d.value("active", true));
    if (auto it = d.find("children"); it != d.end() && it->is_array())
        for (auto& c : *it) {
            if (!c.is_object()) throw std::runtime_error("a child of " + n->name + " is not an object");
            n->AddChild(BuildNode(c, pending, depth + 1));
        }
    // Pushed after the children, which makes the list post-order. d is moved away here, so nothing
    // may read it afterwards.
    pending.push_back({n.get(), std::move(d)});
    return n;
}

// Throws on a value of the wrong type. Parts attached before the throw stay on the node, and those
// further down are skipped: a bad "text" keeps the image but loses the button.
void AttachComponents(Node* n, const json& d) {
    if (auto it = d.find("image"); it != d.end() && it->is_object()) {
        auto& j = *it;
        auto* img = n->AddComponent<Image>();
        if (j.contains("sprite")) img->sprite = Resources::AtlasSprite(j["sprite"].get<std::string>());
        // Assigned second, so "texture" wins when both keys are given.
        if (j.contains("texture")) img->sprite = Resources::LoadSprite(j["texture"].get<std::string>());
        img->color = ParseColor(j.value("color", json()), Color::White());
        img->gray = j.value("gray", false);
        img->raycastTarget = j.value("raycast", true);
        img->preserveAspect = j.value("preserveAspect", false);
        if (j.contains("fill")) {
            img->type = Image::Type::Filled;
            img->fillAmount = j["fill"].get<float>();
            img->fillOrigin = j.value("fillOrigin", std::string("left")) == "bottom"
                                  ? Image::FillOrigin::Bottom
                                  : Image::FillOrigin::Left;
        }
        if (j.value("native", false)) img->SetNativeSize();
    }
    if (auto it = d.find("text"); it != d.end() && it->is_object()) {
        auto& j = *it;
        auto* t = n->AddComponent<Text>();
        t->text = j.value("text", std::string());
        t->fontSize = j.value("size", 28);
        t->color = ParseColor(j.value("color", json()), Color::Black());
        t->alignment = ParseAnchor(j.value("align", std::string("MiddleCenter")));
        t->wrap = j.value("wrap", true);
        t->lineSpacing = j.value("lineSpacing", 1.0f);
        t->bestFit = j.value("bestFit", false);
        t->minSize = j.value("minSize", t->minSize);
        t->raycastTarget = j.value("raycast", false);
    }
    // Accepts an object or a plain true. Since an including layout replaces whole keys, "button":
    // false there removes the button its base declares.
    if (auto it = d.find("button"); it != d.end() && (it->is_object() || it->is_boolean())) {
        if (!it->is_boolean() || it->get<bool>()) {
            auto* b = n->AddComponent<Button>();
            if (it->is_object()) b->interactable = it->value("interactable", true);
        }
    }
    if (auto it = d.find("slider"); it != d.end() && it->is_object()) {
        auto* s = n->AddComponent<Slider>();
        s->vertical = it->value("vertical", false);
        // The fill is named in the layout and searched for below n, which works because the whole
        // tree was built before components are attached.
        if (it->contains("fill")) s->SetFill(Layouts::BindNode(n, (*it)["fill"].get<std::string>()));
        s->SetValue(it->value("value", 0.0f));
    }
    if (auto it = d.find("grid"); it != d.end() && it->is_object()) {
        auto* g = n->AddComponent<GridLayout>();
        g->cellSize = ReadVec(*it, "cell", g->cellSize);
        g->spacing = ReadVec(*it, "spacing", {});
        g->constraintCount = it->value("columns", 0);
    }
    if (auto it = d.find("scroll"); it != d.end() && it->is_object()) {
        auto* s = n->AddComponent<ScrollRect>();
        s->horizontal = it->value("horizontal", false);
        s->vertical = it->value("vertical", true);
        if (it->contains("content")) s->SetContent(Layouts::BindNode(n, (*it)["content"].get<std::string>()));
    }
    if (d.value("mask", false)) n->AddComponent<RectMask>();
    if (auto it = d.find("skeleton"); it != d.end() && it->is_object()) {
        auto* sk = n->AddComponent<SkeletonAnimation>();
        sk->startingAnimation = it->value("animation", std::string());
        sk->startingLoop = it->value("loop", true);
        sk->color = ParseColor(it->value("color", json()), Color::White());
        sk->raycastTarget = it->value("raycast", false);
        sk->SetData(it->value("data", std::string()));
    }
    if (auto it = d.find("components"); it != d.end() && it->is_array()) {
        for (auto& c : *it) {
            // An entry is either a bare type name or an object with "type"; any other kind makes
            // value() throw.
            std::string type = c.is_string() ? c.get<std::string>() : c.value("type", std::string());
            auto f = St().factories.find(type);
            if (f == St().factories.end()) {
                Log::Error("layout: no component type " + type + " (on " + n->Path() + ")");
                continue;
            }
            // The factory is handed an object in both cases, an empty one for a bare name, so it
            // can read its settings without checking the kind.
            f->second(n, c.is_object() ? c : json::object());
        }
    }
}

// Without a parent the result is null and the tree is destroyed on return, since nothing else owns
// it. For a root with children A and B the list is A, B, root, so components go on in the order
// root, B, A: siblings run last to first.
Node* Place(std::unique_ptr<Node> tree, std::vector<Pending>& pending, Node* parent) {
    Node* root = parent ? parent->AddChild(std::move(tree)) : nullptr;
    if (!root) return nullptr;
    // Pending is post-order; attach parents first so a child's Awake can see its parents' parts.
    // The tree is in the scene by now: a part that cannot be read is left out, not the whole tree
    // (failing here used to leave a half-built tree behind while reporting none).
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        try {
            AttachComponents(it->node, it->desc);
        } catch (const std::exception& e) {
            Log::Error("layout: a part of " + it->node->Path() + " is malformed (left out): " + e.what());
        }
    }
    return root;
}

// Path of n below root ("a/b"), for rebinding references inside a copy.
std::string RelativePath(const Node* root, const Node* n) {
    std::string p;
    // Builds the path from the bottom up: for b inside a inside root, p is "b" and then "a/b".
    // Root's own name is left out, so renaming a copy's root does not change the paths.
    for (const Node* c = n; c && c != root; c = c->parent()) p = p.empty() ? c->name : c->name + "/" + p;
    return p;
}

// The root counts as below itself, and a null n gives false.
bool IsBelow(const Node* n, const Node* root) {
    for (; n; n = n->parent())
        if (n == root) return true;
    return false;
}

// Copies names, geometry and each node's own active flag, without components. Children already
// marked destroyed are left out. pairs records original and copy, children before parents.
std::unique_ptr<Node> CopyTree(const Node* o, std::vector<std::pair<const Node*, Node*>>& pairs) {
    auto n = std::make_unique<Node>(o->name);
    n->tag = o->tag;
    n->localPosition = o->localPosition;
    n->size = o->size;
    n->scale = o->scale;
    n->SetActive(o->activeSelf());
    for (auto& c : o->children())
        if (!c->destroyed()) n->AddChild(CopyTree(c.get(), pairs));
    pairs.emplace_back(o, n.get());
    return n;
}

}  // namespace

// Returns null when the layout is missing or malformed, with the reason in the log.
Node* Layouts::Instantiate(std::string_view name, Node* parent) {
    auto d = LoadLayout(name);
    if (!d) return nullptr;
    try {
        return Build(*d, parent);
    } catch (const std::exception& e) {
        Log::Error("layout " + std::string(name) + " is malformed: " + e.what());
        return nullptr;
    }
}

Node* Layouts::Build(const json& desc, Node* parent) {
    if (!desc.is_object()) {
        Log::Error("layout description is not an object");
        return nullptr;
    }
    std::vector<Pending> pending;
    std::unique_ptr<Node> tree;
    try {
        // The parent has not been touched yet, so a failure here leaves the scene as it was.
        tree = BuildNode(desc, pending);
    } catch (const std::exception& e) {
        Log::Error(std::string("layout description is malformed: ") + e.what());
        return nullptr;
    }
    return Place(std::move(tree), pending, parent);
}

Node* Layouts::Clone(const Node* original, Node* parent) {
    if (!original) return nullptr;
    // By default the copy becomes a sibling of the original. A root without a parent needs one
    // passed in.
    if (!parent) parent = original->parent();
    if (!parent) {
        Log::Error("clone of " + original->name + " has no parent to go under");
        return nullptr;
    }
    std::vector<std::pair<const Node*, Node*>> pairs;
    auto tree = CopyTree(original, pairs);
    tree->name += "(Clone)";
    Node* root = parent->AddChild(std::move(tree));
    // Backwards means parents first, as in Place. All nodes of the copy exist by now, so a
    // reference can be rebound to a node whose components are still to come.
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
        auto [from, to] = *it;
        for (auto& c : from->components()) {
            auto copy = c->Clone();
            if (!copy) {
                // insert reports true only for a new name, so each type is logged once until
                // ClearCache, however many nodes carry it.
                if (St().reported.insert(c->TypeName()).second)
                    Log::Error(std::string("clone: component ") + c->TypeName() +
                               " cannot be copied (left out)");
                continue;
            }
            to->AttachComponent(std::move(copy));
        }
        // References inside the copied tree point at the copy's own nodes.
        if (auto s = from->GetComponent<Slider>(); s && s->fill() && IsBelow(s->fill(), original))
            if (auto cs = to->GetComponent<Slider>())
                cs->RebindFill(root->Find(RelativePath(original, s->fill())));
        if (auto s = from->GetComponent<ScrollRect>(); s && s->content() && IsBelow(s->content(), original))
            if (auto cs = to->GetComponent<ScrollRect>())
                cs->SetContent(root->Find(RelativePath(original, s->content())));
    }
    return root;
}

// Registering a type again replaces its earlier factory.
void Layouts::RegisterComponent(const std::string& type, Factory factory) {
    St().factories[type] = std::move(factory);
}

// Layouts are read from their files again on next use. Factories are kept, as layouts loaded later
// still need them.
void Layouts::ClearCache() {
    St().cache.clear();
    St().reported.clear();
}

Node* Layouts::BindNode(const Node* root, std::string_view childName) {
    Node* n = root ? root->FindDeep(childName) : nullptr;
    if (!n)
        Log::Error("layout binding missing: " + std::string(childName) + " under " +
                   (root ? root->Path() : "(none)"));
    return n;
}

// Takes an array of 3 or 4 floats, or 6 or 8 hex digits with an optional #. A bad string is
// logged; null, which callers pass for a missing key, gives the fallback silently, as do other
// kinds and array lengths.
Color ParseColor(const json& v, Color fallback) {
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        Color c{v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
                v.size() == 4 ? v[3].get<float>() : 1.f};
        return c;
    }
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
        if (s.size() == 6 || s.size() == 8) {
            char* end = nullptr;
            unsigned long x = std::strtoul(s.c_str(), &end, 16);
            // Parsing must have reached the end of the string, which rejects text such as
            // "12345G".
            if (end && !*end) {
                if (s.size() == 6) return Color::Hex(static_cast<unsigned>(x));
                // The last two digits are alpha: "FF800080" splits into the colour FF8000 and
                // 0x80, and 128 / 255 is about 0.5.
                return Color::Hex(static_cast<unsigned>(x >> 8), (x & 255) / 255.f);
            }
        }
        Log::Error("layout: bad colour " + v.get<std::string>());
    }
    return fallback;
}

}  // namespace eng
