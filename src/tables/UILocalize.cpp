#include "tables/UILocalize.h"

#include <string_view>

#include "tables/LocalizationManager.h"

namespace {

bool blank(std::string_view s) {
    return s.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
}

// The label seam: the engine's text widget is not in yet, so no node carries a label.
bool hasLabel(eng::Node* node) {
    return false;
}
void setLabelText(eng::Node* node, const std::string& text) {}

}  // namespace

void UILocalize::Start() {
    if (!node() || !hasLabel(node()) || blank(LanguageKey)) return;
    auto* lang = LocalizationManager::Instance();
    if (!lang) return;
    setLabelText(node(), lang->GetString(LanguageKey));
}
