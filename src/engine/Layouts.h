#pragma once
// Node trees described as JSON (<root>/layouts/<name>.json), built into the scene; and deep copies
// of nodes named with "(Clone)" appended. A node description:
//   {"name":"btnStart","tag":"","active":true,"pos":[x,y],"size":[w,h],"scale":[sx,sy],
//    "image":{"sprite":"ui_btn_lq"|"texture":"puzzle/pic_pt_1","color":"#rrggbbaa","gray":false,
//             "raycast":true,"fill":1,"fillOrigin":"left"|"bottom","preserveAspect":false},
//    "text":{"text":"开始","size":28,"color":"#000000","align":"MiddleCenter","wrap":true},
//    "button":{"interactable":true}, "slider":{"value":0.5,"fill":"Fill","vertical":false},
//    "grid":{"cell":[w,h],"spacing":[x,y],"columns":0}, "scroll":{"content":"Content"},
//    "mask":true, "skeleton":{"data":"xiaoren","animation":"walk","loop":true},
//    "components":["PuzzleCell", {"type":"Other", ...}], "layout":"otherLayout",
//    "children":[...]}
// pos is the centre relative to the parent's centre, y up. "layout" builds the node from another
// layout's root with this description's keys laid over it. Components of the whole tree are
// attached once every node exists, so Awake can find children by name.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/Log.h"
#include "engine/Node.h"

namespace eng {

class Layouts {
  public:
    using Factory = std::function<void(Node* node, const nlohmann::json& desc)>;

    // Builds layout <name> as the last child of parent; null and a logged error when it is missing
    // or malformed.
    static Node* Instantiate(std::string_view name, Node* parent);
    // Builds a description (see above) as the last child of parent.
    static Node* Build(const nlohmann::json& desc, Node* parent);
    // Deep copy of original named original->name + "(Clone)", as the last child of parent (the
    // original's parent when null).
    static Node* Clone(const Node* original, Node* parent = nullptr);
    // Game components named in "components" are made by these factories.
    static void RegisterComponent(const std::string& type, Factory factory);
    static void ClearCache();

    // The component T on the child named childName (depth-first), or null with a logged error:
    // views bind their fields by child name.
    template <class T>
    static T* Bind(const Node* root, std::string_view childName) {
        Node* n = root ? root->FindDeep(childName) : nullptr;
        T* c = n ? n->GetComponent<T>() : nullptr;
        if (!c)
            Log::Error("layout binding missing: " + std::string(childName) + " under " +
                       (root ? root->Path() : std::string("(none)")));
        return c;
    }
    static Node* BindNode(const Node* root, std::string_view childName);
};

// "#rrggbb", "#rrggbbaa" or [r,g,b,a] in 0..1.
Color ParseColor(const nlohmann::json& v, Color fallback = Color::White());

}  // namespace eng
