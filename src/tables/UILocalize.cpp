/*
 * Looks up the component's key and puts the text on the label of the same node; without label, key
 * or manager the label stays unchanged.
 */
#include "tables/UILocalize.h"

#include <string_view>

#include "engine/Text.h"
#include "tables/LocalizationManager.h"

namespace {
bool blank(std::string_view s) {
    return s.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
}
}  // namespace

void UILocalize::Start() {
    eng::Text* label = GetComponent<eng::Text>();
    if (!label || blank(LanguageKey)) return;
    auto* lang = LocalizationManager::Instance();
    if (!lang) return;
    label->SetText(lang->GetString(LanguageKey));
}
