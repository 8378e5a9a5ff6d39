// The start screen's frames, drawn headless on the software renderer, through whole start-ups
// against the reference server on loopback: version document, region check, save store, connect,
// and the bar filling to the switch. Reports the p50 and p99 of a frame, the frames of one start-up
// (the bar alone needs a hundred) and the run's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "boot/SceneLoader.h"
#include "boot/StartPage.h"
#include "data/DataManager.h"
#include "engine/App.h"
#include "engine/Display.h"
#include "engine/Http.h"
#include "engine/Layouts.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Scenes.h"
#include "engine/Settings.h"
#include "host/DesktopHost.h"
#include "lib/GameServer.h"
#include "lib/SqliteStorage.h"
#include "net/NetWork.h"
#include "net/SDKManager.h"
#include "tables/LocalizationManager.h"
#include "tables/ResManager.h"
#include "ui/AtlasManager.h"

namespace {

namespace fs = std::filesystem;

void BM_StartSceneFrames(benchmark::State& state) {
    eng::Log::SetQuiet(true);
    fs::path dir = fs::temp_directory_path() / ("pintu-bench-start-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    eng::Resources::SetRoot(PINTU_ASSETS);

    srv::ServerOptions o;
    o.port = 0;
    o.db = (dir / "server.sqlite3").string();
    o.tables = std::string(PINTU_ASSETS) + "/Config";
    o.keepAliveSeconds = 0;
    srv::GameServer server(o, srv::GameTables::Load(o.tables), std::make_unique<srv::SqliteStorage>(o.db));
    if (server.Start() <= 0) {
        state.SkipWithError("no loopback server");
        return;
    }
    std::string address = "http://127.0.0.1:" + std::to_string(server.port());
    eng::Settings::Set("Url", address + "/");
    eng::Settings::Set("geoUrl", address);
    DesktopHost::Config config;
    config.versionURL = address + "/version.json";

    eng::App::Reset();
    if (!eng::Display::Open(true)) {
        state.SkipWithError("no software renderer");
        return;
    }
    eng::App& app = eng::App::Get();
    // Drawing only: the scene switch the full bar asks for is not taken, the screen is built anew.
    app.AddDrawHook([](float) { eng::Display::Render(); });
    std::vector<double> ms;
    std::vector<int> framesPerStart;
    for (auto _ : state) {
        state.PauseTiming();
        // Each start-up from a first start: a fresh store, a fresh scene.
        eng::Prefs::Close();
        fs::remove_all(dir / "data");
        eng::Prefs::Open((dir / "data").string());
        DesktopHost host(config, (dir / "events.jsonl").string());
        HostActivity::SetCurrent(&host);
        eng::Scenes::Reset();
        eng::Node* root = app.Root();
        root->CreateChild(SDKManager::kBridgeObjectName)->AddComponent<SDKManager>();
        eng::Node* managers = root->CreateChild("Managers");
        managers->AddComponent<SceneLoader>();
        managers->AddComponent<ResManager>();
        managers->AddComponent<LocalizationManager>();
        managers->AddComponent<AtlasManager>();
        root->CreateChild("DataManager")->AddComponent<DataManager>();
        root->CreateChild("NetWork")->AddComponent<NetWork>();
        StartPage::RegisterComponents();
        eng::Layouts::Instantiate(StartPage::kLayout, root);
        state.ResumeTiming();
        int frames = 0;
        while (!eng::Scenes::Pending() && frames < 10000) {
            auto t0 = std::chrono::steady_clock::now();
            app.Step(1.0f / 60);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            ++frames;
        }
        framesPerStart.push_back(frames);
        state.PauseTiming();
        std::vector<eng::Node*> leaving;
        for (auto& c : root->children()) leaving.push_back(c.get());
        for (eng::Node* n : leaving) n->Destroy();
        app.FlushDestroyed();
        eng::Http::Shutdown();
        HostActivity::SetCurrent(nullptr);
        state.ResumeTiming();
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
    state.counters["frame_p50_ms"] = at(0.50);
    state.counters["frame_p99_ms"] = at(0.99);
    std::sort(framesPerStart.begin(), framesPerStart.end());
    state.counters["frames_per_start"] = framesPerStart[framesPerStart.size() / 2];
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024;
    eng::Display::Close();
    eng::App::Reset();
    eng::Prefs::Close();
    eng::Settings::Clear();
    server.Stop();
    fs::remove_all(dir);
}
BENCHMARK(BM_StartSceneFrames)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
