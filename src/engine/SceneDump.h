#pragma once
// The scene dump: one JSON object per shown node, depth-first, with its path, name, tag, rect in
// design units from the canvas's top-left (y down), and the widget state that applies.
#include <nlohmann/json.hpp>
#include <string>

namespace eng {

class Node;

class SceneDump {
  public:
    static nlohmann::ordered_json Build(Node* root);
    static bool Write(const std::string& path, std::string* error = nullptr);
};

}  // namespace eng
