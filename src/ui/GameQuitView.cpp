/*
 * Wires the buttons of the quit prompt: one asks the app to quit with code 0, the other two close
 * the view through UIManager. Init binds the widgets before adding listeners, because a button
 * that is still null gets none.
 */
#include "ui/GameQuitView.h"

#include "engine/App.h"
#include "engine/Layouts.h"
#include "engine/Log.h"
#include "ui/UIManager.h"

void GameQuitView::bind() {
    if (_bound) return;
    _bound = true;
    btnSure = eng::Layouts::Bind<eng::Button>(node(), "btnSure");
    btnCancel = eng::Layouts::Bind<eng::Button>(node(), "btnCancel");
    btnClose = eng::Layouts::Bind<eng::Button>(node(), "btnClose");
    // Pop is replaced only when the layout has such a node; otherwise it keeps its value.
    if (eng::Node* panel = node()->FindDeep("Pop")) Pop = panel;
}

void GameQuitView::Init() {
    UIBase::Init();
    bind();
    if (btnSure) btnSure->onClick.AddListener([this] { ClickSure(); });
    if (btnCancel) btnCancel->onClick.AddListener([this] { ClickCancel(); });
    if (btnClose) btnClose->onClick.AddListener([this] { ClickCancel(); });
}

void GameQuitView::ClickSure() {
    // Everything the player earned is already saved as it happened.
    eng::Log::Info("pintu: the player left the game");
    eng::App::Get().RequestQuit(0);
}

void GameQuitView::ClickCancel() {
    if (UIManager* ui = UIManager::Instance()) ui->CloseUI();
}
