/*
 * Ties component names used in layouts to the code that attaches them to a node. Registration has
 * to run before a layout using these names is built, and each string must match the layout's
 * spelling.
 */
#include "features/winphone/WinPhoneComponents.h"

#include "engine/Layouts.h"
#include "features/book/BookCell.h"
#include "features/book/BookView.h"
#include "features/book/SaveBookView.h"
#include "features/winphone/RewardView.h"
#include "features/winphone/WinPhoneDayItem.h"
#include "features/winphone/WinPhoneTurnTableItem.h"
#include "features/winphone/WinPhoneView.h"
#include "tables/UILocalize.h"

namespace {
// Ignores the layout's description, so it suits components that need no constructor arguments.
template <class T>
void make(eng::Node* n, const nlohmann::json&) {
    n->AddComponent<T>();
}
}  // namespace

void RegisterWinPhoneComponents() {
    eng::Layouts::RegisterComponent("WinPhoneView", make<WinPhoneView>);
    eng::Layouts::RegisterComponent("WinPhoneDayItem", make<WinPhoneDayItem>);
    eng::Layouts::RegisterComponent("WinPhoneTurnTableItem", make<WinPhoneTurnTableItem>);
    eng::Layouts::RegisterComponent("RewardView", make<RewardView>);
    eng::Layouts::RegisterComponent("BookView", make<BookView>);
    eng::Layouts::RegisterComponent("BookCell", make<BookCell>);
    eng::Layouts::RegisterComponent("SaveBookView", make<SaveBookView>);
    // Fixed captions: {"type":"UILocalize","key":"..."}.
    eng::Layouts::RegisterComponent("UILocalize", [](eng::Node* n, const nlohmann::json& desc) {
        // The key goes to the constructor; a description without one still gets the component,
        // built with an empty string.
        n->AddComponent<UILocalize>(desc.value("key", std::string()));
    });
}
