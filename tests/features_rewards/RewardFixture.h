#pragma once
// The reward screens built from their real layouts on the headless engine, over the shipped
// tables and texts, with the player record in a real preference store, a recording host and,
// where a test asks for it, the real game server on a loopback port.
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <thread>

#include "data/DataManager.h"
#include "engine/App.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Layouts.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "host/HostTestSupport.h"
#include "net/NetWork.h"
#include "server/ServerFixture.h"
#include "tables/LocalizationManager.h"
#include "tables/TableManager.h"
#include "ui/AtlasManager.h"
#include "ui/TipsView.h"
#include "ui/UIManager.h"
#include "ui/ViewCatalog.h"

namespace rewardtest {

// Stands in for the notice dialog of the home page: remembers the text it was opened with.
class NoticeStub : public UIBase {
  public:
    std::string shown;
    void OnEnter(const UIParams& obj) override {
        shown = obj.empty() ? "" : std::any_cast<std::string>(obj[0]);
    }
};

class RewardFixture : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        eng::Engine::Install();
        eng::Resources::SetRoot(PINTU_ASSETS);
        eng::Layouts::ClearCache();
        eng::Random::Seed(20260310);
        RegisterViewComponents();
        eng::Node* root = eng::App::Get().Root();
        eng::Node* managers = root->CreateChild("Managers");
        managers->AddComponent<LocalizationManager>();
        TableManager::Init();
        managers->AddComponent<AtlasManager>();
        sdk = makeBridge();
        data = root->CreateChild("DataManager")->AddComponent<DataManager>();
        data->Init();
        player = data->PlayerData();
        // The scene: views below the manager, the tip layer above them.
        eng::Node* uiRoot = root->CreateChild("UIManager");
        uiRoot->size = {750, 1334};
        ui = uiRoot->AddComponent<UIManager>();
        for (const char* name : {"ui_dailyVideo", "ui_sign", "ui_withDraw"})
            ui->AllUI.push_back(view(uiRoot, name));
        eng::Node* noticeNode = uiRoot->CreateChild("ui_notice");
        notice = noticeNode->AddComponent<NoticeStub>();
        ui->AllUI.push_back(notice);
        ui->TopUI.push_back(view(uiRoot, "ui_getEnergy"));
        for (UIBase* v : ui->AllUI) v->node()->SetActive(false);
        for (UIBase* v : ui->TopUI) v->node()->SetActive(false);
        ui->Setup();
        tips = eng::Layouts::Instantiate("tips", root)->GetComponent<TipsView>();
        frames(1);
    }
    void TearDown() override {
        eng::App::Reset();
        eng::Http::Shutdown();
        server.reset();
        TableManager::allDics.clear();
        eng::Random::Unseed();
        HostFixture::TearDown();
    }
    UIBase* view(eng::Node* parent, const char* name) {
        eng::Node* n = eng::Layouts::Instantiate(name, parent);
        EXPECT_NE(n, nullptr) << name;
        return n ? n->GetComponent<UIBase>() : nullptr;
    }
    template <class T>
    T* open(const char* name) {
        ui->ShowUI(name);
        return find<T>(name);
    }
    template <class T>
    T* find(const char* name) {
        eng::Node* n = eng::App::Get().Root()->FindDeep(name);
        return n ? n->GetComponent<T>() : nullptr;
    }
    eng::Node* node(const std::string& path) const { return eng::App::Get().Root()->FindDeep(path); }
    std::string text(const eng::Node* n) const {
        auto* t = n ? n->GetComponent<eng::Text>() : nullptr;
        return t ? t->text : "(no text)";
    }
    // Presses a button as the pointer would; false when it is not shown or not usable.
    bool press(eng::Button* b) { return b && b->Click(); }
    // The tip on screen now ("" when none).
    std::string tip() const { return tips && tips->showing() ? tips->TipsText->text : ""; }
    std::string T(const std::string& key) const { return LocalizationManager::Instance()->GetString(key); }

    // The host's answer to the pending rewarded video: paid out with a plausible advert info.
    void payVideo() {
        sdk->HandleHostMessage("PlayVideoCallBack", R"({"a_showId":"show-1","a_networkFirmId":8})");
        // Past the advert cooldown, so the next request goes through.
        data->SetADCDTimes(0);
    }
    size_t videoRequests(int adType) const {
        size_t n = 0;
        for (auto& c : host.calls)
            n += c.method == "playVideoAd" && !c.args.empty() && std::get<int>(c.args[0]) == adType;
        return n;
    }

    // The real server on a free port, the game's transport pointed at it and connected.
    void connectToServer() {
        server = servertest::StartServer(serverDir.file("server.sqlite3"));
        ASSERT_TRUE(server);
        eng::Settings::Set("Url", "http://127.0.0.1:" + std::to_string(server->port()) + "/");
        net = eng::App::Get().Root()->CreateChild("NetWork")->AddComponent<NetWork>();
        std::optional<bool> ok;
        net->Connect(player->GUID, [&](bool b) { ok = b; });
        ASSERT_TRUE(pump([&] { return ok.has_value(); }));
        ASSERT_TRUE(*ok);
    }
    // Runs zero-length frames until the transport has nothing in flight.
    bool settle() {
        return pump([&] { return !net || net->requestCount() == 0; });
    }
    bool pump(const std::function<bool()>& pred) {
        for (int i = 0; i < 400000; ++i) {
            if (pred()) return true;
            eng::App::Get().Step(0);
            std::this_thread::yield();
        }
        return pred();
    }

    SDKManager* sdk = nullptr;
    DataManager* data = nullptr;
    PlayerData* player = nullptr;
    UIManager* ui = nullptr;
    NoticeStub* notice = nullptr;
    TipsView* tips = nullptr;
    NetWork* net = nullptr;
    servertest::TempDir serverDir;
    std::unique_ptr<srv::GameServer> server;
};

}  // namespace rewardtest
