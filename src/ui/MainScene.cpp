#include "ui/MainScene.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scenes.h"
#include "engine/Settings.h"
#include "puzzle/PuzzleControl.h"
#include "ui/MainPage.h"
#include "ui/UIManager.h"
#include "ui/ViewCatalog.h"

void MainScene::Register() {
    RegisterViewComponents();
    eng::Scenes::Register(kName, Setup);
}

void MainScene::Setup(eng::Node* sceneRoot) {
    UIManager* ui = UIManager::Instance();
    if (!ui) {
        eng::Log::Error("main scene: the layout has no UIManager");
    } else {
        ui->CollectViews();
        if (MainPage* page = MainPage::Instance()) ui->MainView = page->node();
        ui->Setup();
    }
    if (MainPage* page = MainPage::Instance()) {
        page->initScene();
        // A stage a killed run left in progress opens again where it was.
        if (PuzzleControl* board = PuzzleControl::Instance()) board->stage().ResumeSavedStage();
    } else
        eng::Log::Error("main scene: the layout has no MainPage under " + sceneRoot->name);
    // A developer's shortcut (`--openView ui_sign`): one view or top dialog opened by name
    // as the scene starts, for screens whose home-page button is not there yet.
    if (std::string first = eng::Settings::GetString("openView", ""); ui && !first.empty()) {
        ui->ShowTopUi(first);
        if (!ui->ShowingTopUi()) ui->ShowUI(first);
        if (!ui->ShowingTopUi() && !ui->ShowingUI()) eng::Log::Error("main scene: no view named " + first);
    }
}
