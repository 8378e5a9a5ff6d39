#pragma once
// What a player would call rough on a screen, read from its scene dump: a shown text that spills
// out of its label (unless a mask cuts what spills), or a shown node off the canvas with no mask
// holding it.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace layoutfit {

struct Box {
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

inline Box ToBox(const nlohmann::json& r) {
    return {r.at(0).get<double>(), r.at(1).get<double>(), r.at(2).get<double>(), r.at(3).get<double>()};
}
// a lies inside b, give or take slack units on each side.
inline bool Inside(const Box& a, const Box& b, double slack) {
    return a.left >= b.left - slack && a.top >= b.top - slack && a.right() <= b.right() + slack &&
           a.bottom() <= b.bottom() + slack;
}
inline Box Intersect(const Box& a, const Box& b) {
    double l = std::max(a.left, b.left), t = std::max(a.top, b.top);
    double r = std::min(a.right(), b.right()), bo = std::min(a.bottom(), b.bottom());
    return {l, t, std::max(0.0, r - l), std::max(0.0, bo - t)};
}
inline std::string Show(const Box& b) {
    auto n = [](double v) { return std::to_string(static_cast<int>(v + (v < 0 ? -0.5 : 0.5))); };
    return "[" + n(b.left) + "," + n(b.top) + "," + n(b.width) + "," + n(b.height) + "]";
}

constexpr double kSlack = 1.0;
constexpr Box kCanvas{0, 0, 750, 1334};

// One line per fault, naming the node's path.
inline std::vector<std::string> Faults(const nlohmann::json& dump) {
    std::vector<std::string> faults;
    for (const auto& n : dump) {
        Box rect = ToBox(n.at("rect"));
        bool clipped = n.contains("clip");
        Box clip = clipped ? ToBox(n["clip"]) : Box{};
        std::string path = n.value("path", "");
        if (n.contains("textRect") && !n.value("text", "").empty()) {
            Box text = ToBox(n["textRect"]);
            // A mask may cut what spills: then what shows of the text must lie in the label.
            Box seen = clipped ? Intersect(text, clip) : text;
            if (!Inside(seen, rect, kSlack))
                faults.push_back(path + ": text \"" + n.value("text", "") + "\" " + Show(text) +
                                 " leaves its rect " + Show(rect) +
                                 (clipped ? " (clip " + Show(clip) + ")" : ""));
        }
        if (!clipped && !Inside(rect, kCanvas, kSlack))
            faults.push_back(path + ": " + Show(rect) + " leaves the canvas");
    }
    return faults;
}

}  // namespace layoutfit
