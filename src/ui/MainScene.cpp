#include "ui/MainScene.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scenes.h"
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
    if (MainPage* page = MainPage::Instance())
        page->initScene();
    else
        eng::Log::Error("main scene: the layout has no MainPage under " + sceneRoot->name);
}
