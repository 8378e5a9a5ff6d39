// A frame of the busiest screen, built from the game's own layouts: the board of stage 1 mid-drag
// (a tile following the pointer, which moves every frame), the countdown under 15 s with its
// warning animation, the labels and buttons of the stage, and the home page hidden beneath. Reports
// the p50 and p99 of the frame and the run's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/DataManager.h"
#include "engine/App.h"
#include "engine/DateTime.h"
#include "engine/Display.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scenes.h"
#include "host/DesktopHost.h"
#include "net/SDKManager.h"
#include "puzzle/PuzzleCell.h"
#include "puzzle/PuzzleControl.h"
#include "tables/LocalizationManager.h"
#include "tables/ResManager.h"
#include "tables/TableManager.h"
#include "ui/AtlasManager.h"
#include "ui/AudioManager.h"
#include "ui/MainPage.h"
#include "ui/MainScene.h"

namespace {

using namespace eng;

void BM_BoardMidDragFrame(benchmark::State& state) {
    Log::SetQuiet(true);
    App::Reset();
    Resources::SetRoot(PINTU_ASSETS);
    Engine::Install();
    if (!Display::Open(true)) {
        state.SkipWithError("no software renderer");
        return;
    }
    Random::Seed(7);
    Clock::Set(*DateTime::ParseExact("2026-03-10 12:00:00", "yyyy-MM-dd HH:mm:ss"));
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pintu-bench-main-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Prefs::Open(dir.string());
    auto host = std::make_unique<DesktopHost>(DesktopHost::Config{}, (dir / "events.jsonl").string());
    HostActivity::SetCurrent(host.get());
    Node* root = App::Get().Root();
    Node* bridge = root->CreateChild(SDKManager::kBridgeObjectName);
    bridge->keepOnLoad = true;
    bridge->AddComponent<SDKManager>();
    Node* managers = root->CreateChild("Managers");
    managers->keepOnLoad = true;
    managers->AddComponent<ResManager>();
    managers->AddComponent<LocalizationManager>();
    TableManager::Init();
    Node* dataNode = root->CreateChild("DataManager");
    dataNode->keepOnLoad = true;
    dataNode->AddComponent<DataManager>()->Init();
    managers->AddComponent<AtlasManager>();
    managers->AddComponent<AudioManager>();
    MainScene::Register();
    Scenes::Load(MainScene::kName);
    App& app = App::Get();
    app.Step(1.0f / 60);

    PuzzleControl* board = PuzzleControl::Instance();
    MainPage::Instance()->ClickGame();
    app.Step(1.0f / 60);
    board->stage().clock.remainTime = 14.9f;  // the warning plays and the seconds tick
    // Press on the first cell out of place and start dragging it.
    PuzzleCell* picked = nullptr;
    for (PuzzleCell* c : board->cells())
        if (c->node()->activeInHierarchy() && !board->board().cell(c->index).isRight()) {
            picked = c;
            break;
        }
    if (!picked) {
        state.SkipWithError("stage 1 was dealt solved");
        return;
    }
    Vec2 from = Input::WorldToDesign(picked->node()->WorldPosition());
    Input::Inject(PointerAction::Down, from);
    app.Step(1.0f / 60);
    for (int i = 0; i < 10; ++i) {
        Input::Inject(PointerAction::Move, {from.x + 4.f * i, from.y + 3.f * i});
        app.Step(1.0f / 60);  // first-use costs (glyphs, caches) out of the way
    }
    std::vector<double> ms;
    int frame = 0;
    for (auto _ : state) {
        // Round and round over the board, as a finger looking for the tile's place.
        float t = static_cast<float>(frame++ % 120) / 120 * 6.2831853f;
        Input::Inject(PointerAction::Move, {375 + 250 * std::cos(t), 640 + 250 * std::sin(t)});
        if (board->stage().clock.remainTime < 1) board->stage().clock.remainTime = 14.9f;
        auto t0 = std::chrono::steady_clock::now();
        app.Step(1.0f / 60);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024;
    state.counters["dragging"] = board->parts().DragImg && board->parts().DragImg->node()->activeSelf() ? 1 : 0;

    Input::Reset();
    App::Reset();
    HostActivity::SetCurrent(nullptr);
    host.reset();
    TableManager::allDics.clear();
    Prefs::Close();
    Display::Close();
    Clock::Reset();
    Random::Unseed();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BoardMidDragFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
