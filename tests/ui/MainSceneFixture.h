#pragma once
// The real main scene from its layouts, with the shipped tables and texts, a player record in a
// temporary store, the desktop host behind the bridge and a fixed clock: what the game sets up
// before its frame loop, driven frame by frame and through the pointer queue.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "data/DataManager.h"
#include "engine/App.h"
#include "engine/Button.h"
#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/GridLayout.h"
#include "engine/Input.h"
#include "engine/Layouts.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scenes.h"
#include "engine/Settings.h"
#include "engine/Text.h"
#include "features/ads/VideoPayout.h"
#include "host/DesktopHost.h"
#include "net/SDKManager.h"
#include "puzzle/PuzzleControl.h"
#include "tables/LocalizationManager.h"
#include "tables/ResManager.h"
#include "tables/TableManager.h"
#include "ui/AtlasManager.h"
#include "ui/AudioManager.h"
#include "ui/MainPage.h"
#include "ui/MainScene.h"
#include "ui/UIManager.h"

class MainSceneTest : public ::testing::Test {
  protected:
    // What the game does with a paid video (RunGame keeps one for the run).
    VideoPayout payout;
    static constexpr float kDt = 1.0f / 60;

    void SetUp() override {
        eng::App::Reset();
        eng::Settings::Clear();
        SDKManager::SetInAudit(false);
        eng::Resources::SetRoot(PINTU_ASSETS);
        eng::Engine::Install();
        eng::Layouts::ClearCache();
        // A fixed seed makes random choices the same on each run.
        eng::Random::Seed(7);
        // Date-dependent tests count from this moment, so changing it shifts their expected days.
        eng::Clock::Set(*eng::DateTime::ParseExact("2026-03-10 12:00:00", "yyyy-MM-dd HH:mm:ss"));
        // The test name and process id keep test processes running side by side out of each
        // other's files. The removal below clears what an earlier run with the same name and id
        // may have left.
        dir = std::filesystem::temp_directory_path() /
              ("pintu-main-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        eng::Prefs::Open(dir.string());
        host = std::make_unique<DesktopHost>(DesktopHost::Config{}, (dir / "events.jsonl").string());
        HostActivity::SetCurrent(host.get());
        eng::Node* root = eng::App::Get().Root();
        eng::Node* bridge = root->CreateChild(SDKManager::kBridgeObjectName);
        // Nodes marked this way survive the scene load in loadMain. Without the mark, the bridge,
        // the managers and the player data would be gone before the page needs them.
        bridge->keepOnLoad = true;
        bridge->AddComponent<SDKManager>();
        managers = root->CreateChild("Managers");
        managers->keepOnLoad = true;
        managers->AddComponent<ResManager>();
        managers->AddComponent<LocalizationManager>();
        // Tables come before data->Init because the player data draws on them. A test that changes
        // a table afterwards calls data->Init again for the same reason.
        TableManager::Init();
        eng::Node* dataNode = root->CreateChild("DataManager");
        dataNode->keepOnLoad = true;
        data = dataNode->AddComponent<DataManager>();
        data->Init();
        managers->AddComponent<AtlasManager>();
        audio = managers->AddComponent<AudioManager>();
    }
    void TearDown() override {
        eng::Input::Reset();
        // The nodes go first, while the host, the tables and the preferences their components may
        // use still exist.
        eng::App::Reset();
        // The current host is a plain pointer to an object owned by this fixture, so it is cleared
        // before the object is destroyed.
        HostActivity::SetCurrent(nullptr);
        host.reset();
        TableManager::allDics.clear();
        eng::Prefs::Close();
        eng::Clock::Reset();
        eng::Random::Unseed();
        eng::Settings::Clear();
        SDKManager::SetInAudit(false);
        std::filesystem::remove_all(dir);
    }

    // Replaces settings of the shipped table, e.g. {"delayTime","0.5"}; earlier changes stay.
    void setConfig(std::initializer_list<std::pair<const char*, const char*>> values) {
        // The shipped text is parsed on the first call and the edited copy is kept, so later calls
        // build on earlier changes.
        if (config.is_null()) config = nlohmann::json::parse(*eng::Resources::ReadText("Config/Config.json"));
        nlohmann::json& table = config;
        for (auto& [key, value] : values) {
            bool found = false;
            for (auto& row : table)
                if (row["key"] == key) {
                    // The loop goes on after a match, so if a key occurs more than once, each of
                    // its rows gets the new value.
                    row["value"] = value;
                    found = true;
                }
            if (!found) table.push_back({{"key", key}, {"value", value}});
        }
        // RefreshTbl replaces the whole table, so the complete edited copy is passed and not just
        // the changed rows. Values that the player data took earlier need another data->Init.
        TableManager::RefreshTbl("Config", table.dump());
    }

    // Loads the main scene and runs its first frame.
    void loadMain() {
        MainScene::Register();
        eng::Scenes::Load(MainScene::kName);
        // The first frame runs before the instances are fetched, so the scene's components have
        // had a chance to start.
        step();
        page = MainPage::Instance();
        board = PuzzleControl::Instance();
        ui = UIManager::Instance();
        // A failed ASSERT returns only from this helper; the calling test carries on.
        ASSERT_NE(page, nullptr);
        ASSERT_NE(board, nullptr);
        ASSERT_NE(ui, nullptr);
    }

    void step() { eng::App::Get().Step(kDt); }
    void wait(float seconds) {
        for (float t = 0; t < seconds - kDt / 2; t += kDt) step();
    }
    // The first shown node of that name, depth-first; "ui_gameSuccess/btnBook" looks below the first
    // shown "ui_gameSuccess" only (the home page has a btnBook too).
    eng::Node* shown(const std::string& name) const {
        eng::Node* root = eng::App::Get().Root();
        std::string leaf = name;
        if (size_t slash = name.rfind('/'); slash != std::string::npos) {
            root = shown(name.substr(0, slash));
            leaf = name.substr(slash + 1);
            if (!root) return nullptr;
        }
        eng::Node* found = nullptr;
        root->Traverse([&](eng::Node* n) {
            if (!found && n->name == leaf && n->activeInHierarchy()) found = n;
        });
        return found;
    }
    // Taps a shown node as a pointer would: press and release at its centre, one frame each. The
    // grids are laid out first, as the frame does before input and drawing: a cell cloned since
    // the last frame still stands where its template was until then.
    void tap(const std::string& name) {
        eng::GridLayout::ApplyAll(eng::App::Get().Root());
        eng::Node* n = shown(name);
        ASSERT_NE(n, nullptr) << name << " is not shown";
        eng::Vec2 at = eng::Input::WorldToDesign(n->WorldRect().center);
        eng::Input::Inject(eng::PointerAction::Down, at);
        step();
        eng::Input::Inject(eng::PointerAction::Up, at);
        step();
    }
    std::string textOf(const std::string& name) const {
        eng::Node* n = shown(name);
        auto* t = n ? n->GetComponent<eng::Text>() : nullptr;
        return t ? t->text : std::string("<" + name + " not shown>");
    }
    bool interactable(const std::string& name) const {
        eng::Node* n = shown(name);
        auto* b = n ? n->GetComponent<eng::Button>() : nullptr;
        return b && b->interactable;
    }
    PlayerData& player() { return *data->PlayerData(); }

    std::filesystem::path dir;
    // Null until the first setConfig call, which uses that to tell whether the shipped table has
    // been read.
    nlohmann::json config;
    std::unique_ptr<DesktopHost> host;
    // The pointers from here on refer to components and nodes owned by the app's tree and are
    // valid only until it is reset.
    eng::Node* managers = nullptr;
    DataManager* data = nullptr;
    AudioManager* audio = nullptr;
    MainPage* page = nullptr;
    PuzzleControl* board = nullptr;
    UIManager* ui = nullptr;
};
