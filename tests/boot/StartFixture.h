#pragma once
// The start scene on a clean frame loop: the managers the game keeps across scenes, a recording
// host, its own preference store, the start page's layout, and the reference server on a loopback
// port of its own. Frames are zero-length so that loopback answers never race a frame-time
// time-out; the start page's bar moves by frames, not by time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "boot/SceneLoader.h"
#include "boot/StartPage.h"
#include "data/DataManager.h"
#include "engine/App.h"
#include "engine/DateTime.h"
#include "engine/Http.h"
#include "engine/Layouts.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scenes.h"
#include "engine/Settings.h"
#include "features/ads/VideoPayout.h"
#include "host/HostTestSupport.h"
#include "net/NetWork.h"
#include "net/SDKManager.h"
#include "server/ServerFixture.h"
#include "tables/LocalizationManager.h"
#include "tables/ResManager.h"
#include "tables/TableManager.h"

namespace boottest {

inline std::string Address(int port) {
    return "http://127.0.0.1:" + std::to_string(port);
}

// A loopback port that refuses connections until it is handed to a server: bound, not listening.
class ClosedPort {
  public:
    ClosedPort() {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&a), &len);
        _port = ntohs(a.sin_port);
    }
    ~ClosedPort() { Release(); }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    int port() const { return _port; }
    // Frees the port for a server to bind.
    void Release() {
        if (_fd >= 0) ::close(_fd);
        _fd = -1;
    }

  private:
    int _fd = -1;
    int _port = 0;
};

// The reference server over the shipped tables with a database in folder, on port (0: a free one).
inline std::unique_ptr<srv::GameServer> StartReferenceServer(const std::filesystem::path& folder,
                                                             srv::ServerOptions o, int port) {
    o.port = port;
    o.db = (folder / "server.sqlite3").string();
    o.tables = servertest::AssetTables();
    o.threads = 8;
    // Each connection closes after its answer, so stopping never waits on the game's idle ones.
    o.keepAliveSeconds = 0;
    auto server = std::make_unique<srv::GameServer>(o, srv::GameTables::Load(o.tables),
                                                    std::make_unique<srv::SqliteStorage>(o.db));
    if (server->Start() <= 0) return nullptr;
    return server;
}

class StartFixture : public ::testing::Test {
  protected:
    // What the game does with a paid video (RunGame keeps one for the run).
    VideoPayout payout;
    void SetUp() override {
        eng::App::Reset();
        eng::Settings::Clear();
        SDKManager::SetInAudit(false);
        TableManager::allDics.clear();
        eng::Scenes::Reset();
        eng::Clock::Set(*eng::DateTime::ParseExact("2026-03-10 12:00:00", "yyyy-MM-dd HH:mm:ss"));
        eng::Random::Seed(7);
        eng::Resources::SetRoot(PINTU_ASSETS);
        static std::atomic<int> n{0};
        dir = std::filesystem::temp_directory_path() /
              ("pintu-boot-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        eng::Prefs::Open(dir.string());
        HostActivity::SetCurrent(&host);
        host.bools["checkUpdate"] = true;
        host.bools["checkAudit"] = true;
        host.strings["auditTime"] = "2020-01-01";
        host.ints["getVersion"] = 1;
        log = std::make_unique<eng::LogCapture>();
    }
    void TearDown() override {
        log.reset();
        eng::App::Reset();
        eng::Http::Shutdown();
        server.reset();
        HostActivity::SetCurrent(nullptr);
        eng::Prefs::Close();
        eng::Clock::Reset();
        eng::Random::Unseed();
        eng::Settings::Clear();
        SDKManager::SetInAudit(false);
        TableManager::allDics.clear();
        eng::Scenes::Reset();
        std::filesystem::remove_all(dir);
    }

    // The reference server (on port, or a free one); the version document, the geolocation answer
    // and the game server's address point at it.
    void StartServer(srv::ServerOptions o = {}, int port = 0) {
        server = StartReferenceServer(dir, std::move(o), port);
        ASSERT_NE(server, nullptr);
        UseServer(server->port());
    }
    void UseServer(int port) {
        host.strings["getVersionURL"] = Address(port) + "/version.json";
        eng::Settings::Set("Url", Address(port) + "/");
        eng::Settings::Set("geoUrl", Address(port));
    }

    // The managers of the run and the start page, as the game sets them up.
    StartPage* Boot() {
        eng::Node* root = eng::App::Get().Root();
        root->CreateChild(SDKManager::kBridgeObjectName)->AddComponent<SDKManager>();
        eng::Node* managers = root->CreateChild("Managers");
        managers->AddComponent<SceneLoader>();
        managers->AddComponent<ResManager>();
        managers->AddComponent<LocalizationManager>();
        dm = root->CreateChild("DataManager")->AddComponent<DataManager>();
        net = root->CreateChild("NetWork")->AddComponent<NetWork>();
        StartPage::RegisterComponents();
        eng::Node* page = eng::Layouts::Instantiate(StartPage::kLayout, root);
        return page ? page->GetComponent<StartPage>() : nullptr;
    }

    // Runs zero-length frames until pred holds; false if it never did.
    bool Run(const std::function<bool()>& pred, int maxFrames = 400000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            eng::App::Get().Step(0);
            std::this_thread::yield();
        }
        return pred();
    }
    // Until the page asks for the main scene, or settles in a message panel.
    bool RunToEnd(StartPage* page) {
        return Run([&] { return eng::Scenes::Pending() || (page->TipsObj && page->TipsObj->activeSelf()); });
    }

    RecordingHost host;
    std::unique_ptr<srv::GameServer> server;
    std::filesystem::path dir;
    std::unique_ptr<eng::LogCapture> log;
    DataManager* dm = nullptr;
    NetWork* net = nullptr;
};

}  // namespace boottest
