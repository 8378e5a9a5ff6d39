#include "ui/ViewCatalog.h"

#include "engine/Layouts.h"
#include "features/settings/NoticeView.h"
#include "features/settings/SettingView.h"
#include "puzzle/ExitGameView.h"
#include "puzzle/GameFailView.h"
#include "puzzle/GameSuccessView.h"
#include "puzzle/PuzzleCell.h"
#include "puzzle/PuzzleControl.h"
#include "tables/UILocalize.h"
#include "ui/AttentionPulse.h"
#include "ui/GameQuitView.h"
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
    eng::Layouts::RegisterComponent("AttentionPulse", make<AttentionPulse>);
    // {"type":"UILocalize","key":"common_sure"}: the node's text from the string table.
    eng::Layouts::RegisterComponent("UILocalize", [](eng::Node* n, const nlohmann::json& desc) {
        n->AddComponent<UILocalize>(desc.value("key", std::string()));
    });
    eng::Layouts::RegisterComponent("GameQuitView", make<GameQuitView>);
    // The board and its stage dialogs.
    eng::Layouts::RegisterComponent("PuzzleControl", make<PuzzleControl>);
    eng::Layouts::RegisterComponent("PuzzleCell", make<PuzzleCell>);
    eng::Layouts::RegisterComponent("GameSuccessView", make<GameSuccessView>);
    eng::Layouts::RegisterComponent("GameFailView", make<GameFailView>);
    eng::Layouts::RegisterComponent("ExitGameView", make<ExitGameView>);
    // Feature views and top dialogs.
    eng::Layouts::RegisterComponent("SettingView", make<SettingView>);
    eng::Layouts::RegisterComponent("NoticeView", make<NoticeView>);
}
