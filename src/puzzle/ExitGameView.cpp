/*
 * Runs the dialog that asks whether to leave the puzzle. Entering it requests a feed advert and
 * starts a lock on its three buttons, which Update lifts once the lock's tick reports the end.
 * Either answer closes the top view and then tells the stage to exit or to continue.
 */
#include "puzzle/ExitGameView.h"

#include "engine/Layouts.h"
#include "net/SDKManager.h"
#include "puzzle/PuzzleControl.h"
#include "tables/Config.h"
#include "ui/UIManager.h"

void ExitGameView::bind() {
    // Init and OnEnter both call this; whichever comes first does the lookup.
    if (_bound) return;
    _bound = true;
    btnClose = eng::Layouts::Bind<eng::Button>(node(), "btnClose");
    btnSure = eng::Layouts::Bind<eng::Button>(node(), "btnSure");
    btnCancel = eng::Layouts::Bind<eng::Button>(node(), "btnCancel");
    if (eng::Node* panel = node()->FindDeep("Pop")) Pop = panel;
}

void ExitGameView::Init() {
    UIBase::Init();
    bind();
    if (btnCancel) btnCancel->onClick.AddListener([this] { ClickCancel(); });
    // The close button counts as cancel, so the game continues.
    if (btnClose) btnClose->onClick.AddListener([this] { ClickCancel(); });
    if (btnSure) btnSure->onClick.AddListener([this] { ClickSure(); });
}

void ExitGameView::OnEnter(const UIParams& obj) {
    bind();
    UIBase::OnEnter(obj);
    if (SDKManager* sdk = SDKManager::Instance()) sdk->PlayFeedAd();
    // When start returns true the buttons are usable at once; otherwise they stay disabled until
    // Update.
    setLocked(!lock.start(Config::Get<float>("delayTime")));
}

void ExitGameView::setLocked(bool locked) {
    for (eng::Button* b : {btnSure, btnCancel, btnClose}) SetButtonEnable(b, !locked);
}

void ExitGameView::Update(float dt) {
    if (lock.tick(dt)) setLocked(false);
}

void ExitGameView::ClickSure() {
    // CloseTopUI names no view, so it runs before the stage call, while this dialog is still
    // expected on top.
    if (UIManager* ui = UIManager::Instance()) ui->CloseTopUI();
    if (PuzzleControl* board = PuzzleControl::Instance()) board->stage().exitPuzzle();
}

void ExitGameView::ClickCancel() {
    if (UIManager* ui = UIManager::Instance()) ui->CloseTopUI();
    if (PuzzleControl* board = PuzzleControl::Instance()) board->stage().continueGame();
}

void ExitGameView::DumpProps(nlohmann::json& props) const {
    UIBase::DumpProps(props);
    props["delayTime"] = lock.delayTime;
    props["locked"] = lock.locked();
}
