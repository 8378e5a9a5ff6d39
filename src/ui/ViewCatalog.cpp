#include "ui/ViewCatalog.h"

#include "engine/Layouts.h"
#include "puzzle/PuzzleCell.h"
#include "puzzle/PuzzleControl.h"
#include "ui/MainPage.h"
#include "ui/TipsView.h"
#include "ui/UIManager.h"

namespace {
template <class T>
void make(eng::Node* n, const nlohmann::json&) {
    n->AddComponent<T>();
}
}  // namespace

void RegisterViewComponents() {
    // The main scene's own parts.
    eng::Layouts::RegisterComponent("UIManager", make<UIManager>);
    eng::Layouts::RegisterComponent("MainPage", make<MainPage>);
    eng::Layouts::RegisterComponent("TipsView", make<TipsView>);
    // The board and its stage dialogs.
    eng::Layouts::RegisterComponent("PuzzleControl", make<PuzzleControl>);
    eng::Layouts::RegisterComponent("PuzzleCell", make<PuzzleCell>);
    // Feature views and top dialogs.
}
