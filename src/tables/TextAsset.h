#pragma once
// A text file of the resources: its name without extension and its whole text.
#include <string>

struct TextAsset {
    std::string name;
    std::string text;
};
