#pragma once
// On a text label of a laid-out screen: shows the text of a fixed key once, when it starts.
#include <string>

#include "engine/Node.h"

class UILocalize : public eng::Behaviour {
  public:
    std::string LanguageKey;

    UILocalize() = default;
    explicit UILocalize(std::string key) : LanguageKey(std::move(key)) {}
    void Start() override;
    const char* TypeName() const override { return "UILocalize"; }
};
