#pragma once
// The win-a-phone screen, its reward dialog and the picture book set up under a view manager on
// the shipped tables, texts and art, with a recording host, a fixed clock and a seeded draw.
#include <filesystem>
#include <string>

#include "WinPhoneFixture.h"
#include "data/DataManager.h"
#include "engine/Button.h"
#include "engine/Display.h"
#include "engine/Engine.h"
#include "engine/Layouts.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "host/DesktopHost.h"
#include "host/HostTestSupport.h"
#include "tables/LocalizationManager.h"
#include "tables/TableManager.h"
#include "tables/WinPhoneMiscTbl.h"
#include "ui/AtlasManager.h"
#include "ui/TipsView.h"
#include "ui/UIManager.h"
#include "ui/ViewCatalog.h"

class WinPhoneScene : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        eng::Random::Seed(14);
        WinPhoneMiscTbl::MAX_ROUND = 3;
        eng::Resources::SetRoot(PINTU_ASSETS);
        eng::Resources::ClearCache();
        eng::Layouts::ClearCache();
        eng::Engine::Install();
        RegisterViewComponents();
        eng::Node* root = eng::App::Get().Root();
        if (HostActivity* other = hostForScene()) HostActivity::SetCurrent(other);
        sdk = makeBridge();
        eng::Node* managers = root->CreateChild("Managers");
        managers->AddComponent<LocalizationManager>();
        TableManager::Init();
        managers->AddComponent<AtlasManager>();
        eng::Node* dataNode = root->CreateChild("DataManager");
        data = dataNode->AddComponent<DataManager>();
        data->Init();
        eng::Node* mgr = root->CreateChild("UIManager");
        mgr->size = {750, 1334};
        ui = mgr->AddComponent<UIManager>();
        for (const char* name : {"ui_winPhone", "ui_book"}) ui->AllUI.push_back(view(mgr, name));
        for (const char* name : {"ui_reward", "ui_saveBook"}) ui->TopUI.push_back(view(mgr, name));
        ui->Setup();
        eng::Layouts::Instantiate("tips", root);
        photos = dir / "photos";
        eng::Settings::Set("photoFolder", photos.string());
    }
    void TearDown() override {
        eng::Random::Unseed();
        TableManager::allDics.clear();
        WinPhoneMiscTbl::MAX_ROUND = 3;
        HostFixture::TearDown();
    }
    // The host the bridge talks to: the recording host unless a fixture brings its own.
    virtual HostActivity* hostForScene() { return nullptr; }
    UIBase* view(eng::Node* parent, const char* name) {
        eng::Node* n = eng::Layouts::Instantiate(name, parent);
        EXPECT_TRUE(n) << name;
        if (!n) return nullptr;
        n->SetActive(false);
        return n->GetComponent<UIBase>();
    }
    PlayerData& player() { return *data->PlayerData(); }
    // The first shown node of that name, depth-first, else the first of that name; "view/name"
    // looks below that view only.
    eng::Node* find(const std::string& path) {
        eng::Node* under = eng::App::Get().Root();
        std::string name = path;
        if (size_t slash = path.find('/'); slash != std::string::npos) {
            under = find(path.substr(0, slash));
            name = path.substr(slash + 1);
            if (!under) return nullptr;
        }
        eng::Node* first = nullptr;
        eng::Node* firstShown = nullptr;
        under->Traverse([&](eng::Node* n) {
            if (n->name != name) return;
            if (!first) first = n;
            if (!firstShown && n->activeInHierarchy()) firstShown = n;
        });
        return firstShown ? firstShown : first;
    }
    bool shown(const std::string& name) {
        eng::Node* n = find(name);
        return n && n->activeInHierarchy();
    }
    std::string text(const std::string& name) {
        eng::Node* n = find(name);
        auto* t = n ? n->GetComponent<eng::Text>() : nullptr;
        return t ? t->text : "(no label " + name + ")";
    }
    // Presses a shown button as the player would.
    bool click(const std::string& name) {
        eng::Node* n = find(name);
        auto* b = n ? n->GetComponent<eng::Button>() : nullptr;
        return b && b->Click();
    }
    // The host finishes the requested rewarded video.
    void watchVideo() {
        ASSERT_TRUE(sdk->hasPendingVideo()) << "no video was requested";
        sdk->HandleHostMessage("PlayVideoCallBack", DesktopHost({}, "").MakeAdInfo(static_cast<int>(sdk->pendingAdType())));
    }
    void run(float seconds, float dt = 1.0f / 60) {
        for (float t = 0; t < seconds; t += dt) eng::App::Get().Step(dt);
    }
    std::string tipText() { return text("TipsText"); }
    // A picture of the frame (the display is open only for it: drawing every frame is slow).
    void shot(const std::string& name) {
        eng::Display::Open(true);
        eng::App::Get().Step(1.0f / 60);
        std::filesystem::path out = std::filesystem::path(PINTU_BINARY_DIR) / "shots";
        std::filesystem::create_directories(out);
        std::string error;
        EXPECT_TRUE(eng::Display::SaveShot((out / name).string(), &error)) << error;
        eng::Display::Close();
    }

    SDKManager* sdk = nullptr;
    DataManager* data = nullptr;
    UIManager* ui = nullptr;
    std::filesystem::path photos;
};
