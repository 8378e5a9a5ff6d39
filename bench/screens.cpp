// The game's busiest screens, built from their own layouts in the real main scene (shipped tables
// and texts, a player record in a temporary store, the desktop host), drawn headless on the
// software renderer at the design size: the home page with its walking figures; the 7 x 7 board
// of stage 40 mid-drag with the countdown under 15 s; the exit dialog over that board. Each frame
// is drawn whole (what a window draws when everything changes) and, separately, only in the parts
// that changed (what the window does). Reports p50 and p99 of the frame (wall and processor
// time), what one frame allocates, and the pictures' bytes held by the game and by the renderer.
// The countdown is kept under 15 s without running out, so that a long run measures the same
// screen throughout. PINTU_SCREEN_SHOTS=DIR saves a PNG of each screen as it is measured.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "data/DataManager.h"
#include "engine/App.h"
#include "engine/DateTime.h"
#include "engine/Display.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Layouts.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scenes.h"
#include "engine/Settings.h"
#include "engine/Texture.h"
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
#include "ui/UIManager.h"

// Allocations counted while a frame runs, to show the hot path allocates nothing per frame.
namespace {
std::atomic<bool> gCounting{false};
std::atomic<uint64_t> gAllocations{0};
}  // namespace
void* operator new(size_t n) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60;

// The main scene as the game sets it up before its frame loop.
class Game {
  public:
    Game() {
        eng::Log::SetQuiet(true);
        eng::App::Reset();
        eng::Settings::Clear();
        eng::Resources::SetRoot(PINTU_ASSETS);
        eng::Engine::Install();
        eng::Layouts::ClearCache();
        eng::Random::Seed(7);
        eng::Clock::Set(*eng::DateTime::ParseExact("2026-03-10 12:00:00", "yyyy-MM-dd HH:mm:ss"));
        char tmpl[] = "/tmp/pintu-screens-XXXXXX";
        _dir = mkdtemp(tmpl);
        eng::Prefs::Open(_dir);
        _host = std::make_unique<DesktopHost>(DesktopHost::Config{}, _dir + "/events.jsonl");
        HostActivity::SetCurrent(_host.get());
        eng::Display::Open(true);
        eng::Node* root = eng::App::Get().Root();
        eng::Node* bridge = root->CreateChild(SDKManager::kBridgeObjectName);
        bridge->keepOnLoad = true;
        bridge->AddComponent<SDKManager>();
        eng::Node* managers = root->CreateChild("Managers");
        managers->keepOnLoad = true;
        managers->AddComponent<ResManager>();
        managers->AddComponent<LocalizationManager>();
        TableManager::Init();
        eng::Node* dataNode = root->CreateChild("DataManager");
        dataNode->keepOnLoad = true;
        data = dataNode->AddComponent<DataManager>();
        data->Init();
        // The last stage of the table: the largest board.
        data->PlayerData()->GameLevel = 40;
        data->PlayerData()->Energy = 20;
        managers->AddComponent<AtlasManager>();
        managers->AddComponent<AudioManager>();
        MainScene::Register();
        eng::Scenes::Load(MainScene::kName);
        Step();
        Wait(1);
    }
    ~Game() {
        eng::Input::Reset();
        eng::App::Reset();
        eng::Display::Close();
        HostActivity::SetCurrent(nullptr);
        _host.reset();
        TableManager::allDics.clear();
        eng::Prefs::Close();
        eng::Clock::Reset();
        eng::Random::Unseed();
        eng::Settings::Clear();
        std::filesystem::remove_all(_dir);
    }
    void Step() { eng::App::Get().Step(kDt); }
    void Wait(float s) {
        for (float t = 0; t < s; t += kDt) Step();
    }
    eng::Node* Shown(const std::string& name) const {
        eng::Node* found = nullptr;
        eng::App::Get().Root()->Traverse([&](eng::Node* n) {
            if (!found && n->name == name && n->activeInHierarchy()) found = n;
        });
        return found;
    }
    bool Tap(const std::string& name) {
        eng::Node* n = Shown(name);
        if (!n) return false;
        eng::Vec2 at = eng::Input::WorldToDesign(n->WorldPosition());
        eng::Input::Inject(eng::PointerAction::Down, at);
        Step();
        eng::Input::Inject(eng::PointerAction::Up, at);
        Step();
        return true;
    }
    // Onto the board, the countdown run down to under 15 s, a tile picked up and held.
    bool BoardMidDrag() {
        if (!Tap("btnEnterGame")) return false;
        Wait(0.5f);
        PuzzleControl* board = PuzzleControl::Instance();
        if (!board || !board->shown() || board->cells().empty()) return false;
        board->stage().clock.remainTime = 14.5f;
        Wait(0.2f);
        _from = eng::Input::WorldToDesign(board->cells()[0]->node()->WorldPosition());
        eng::Input::Inject(eng::PointerAction::Down, _from);
        Step();
        eng::Input::Inject(eng::PointerAction::Move, _from + eng::Vec2{eng::Input::dragThreshold + 2, 0});
        Step();
        return board->board().isDraging();
    }
    // The pointer goes round a circle over the board: the floating tile follows it every frame.
    // The countdown stays under 15 s and never runs out (a long run would otherwise end on the
    // failure dialog and measure that).
    void MoveDrag(int frame) {
        if (PuzzleControl* board = PuzzleControl::Instance(); board && board->stage().clock.remainTime < 5)
            board->stage().clock.remainTime = 14.5f;
        float a = static_cast<float>(frame) * 0.05f;
        eng::Input::Inject(eng::PointerAction::Move,
                           _from + eng::Vec2{120 + 100 * std::cos(a), 200 + 100 * std::sin(a)});
    }

    DataManager* data = nullptr;

  private:
    std::string _dir;
    std::unique_ptr<DesktopHost> _host;
    eng::Vec2 _from;
};

enum class Screen { Home, BoardMidDrag, DialogOverBoard };

void Frames(benchmark::State& state, Screen screen) {
    bool incremental = state.range(0) != 0;
    Game game;
    bool ready = true;
    if (screen == Screen::BoardMidDrag) ready = game.BoardMidDrag();
    if (screen == Screen::DialogOverBoard) {
        ready = game.Tap("btnEnterGame");
        game.Wait(0.5f);
        ready = ready && game.Tap("btnBack");
        game.Wait(0.5f);
        ready = ready && game.Shown("ui_exitGame");
    }
    if (!ready) {
        state.SkipWithError("the screen did not come up");
        return;
    }
    eng::Display::SetIncremental(incremental);
    for (int i = 0; i < 30; ++i) {  // first-use costs (glyphs, uploads, composed panels) out of the way
        if (screen == Screen::BoardMidDrag) game.MoveDrag(i);
        game.Step();
    }
    // PINTU_SCREEN_SHOTS=DIR: a PNG of each screen as measured, to look at (before and after a
    // change to drawing).
    if (const char* shots = std::getenv("PINTU_SCREEN_SHOTS")) {
        const char* names[] = {"home", "board_mid_drag", "dialog_over_board"};
        std::string file = std::string(shots) + "/" + names[static_cast<int>(screen)] +
                           (incremental ? "_changed_only" : "_whole") + ".png";
        eng::Display::SaveShot(file);
    }
    std::vector<double> ms, cpu;
    ms.reserve(1 << 16);
    cpu.reserve(1 << 16);
    auto threadCpu = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
    };
    uint64_t allocations = 0, frames = 0;
    int frame = 30;
    for (auto _ : state) {
        if (screen == Screen::BoardMidDrag) game.MoveDrag(frame++);
        // Drawn whole each frame: as if everything on screen changed.
        if (!incremental) eng::Display::Invalidate();
        gAllocations = 0;
        gCounting = true;
        double c0 = threadCpu();
        auto t0 = Clock::now();
        game.Step();
        auto t1 = Clock::now();
        double c1 = threadCpu();
        gCounting = false;
        allocations += gAllocations;
        ++frames;
        if (ms.size() < ms.capacity()) {
            ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            // The processor time of the frame: what a shared, loaded machine does not stretch.
            cpu.push_back(c1 - c0);
        }
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    auto at = [](const std::vector<double>& v, double q) {
        return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
    };
    state.counters["p50_ms"] = at(ms, 0.50);
    state.counters["p99_ms"] = at(ms, 0.99);
    state.counters["p99_cpu_ms"] = at(cpu, 0.99);
    // Pictures held by the game, and copies of them held by the renderer (on the headless canvas
    // only what it cannot draw itself: turned pictures).
    state.counters["pictures_MiB"] = static_cast<double>(eng::Texture::PixelBytes()) / (1 << 20);
    state.counters["uploaded_MiB"] = static_cast<double>(eng::Texture::UploadedBytes()) / (1 << 20);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<uint64_t>(frames, 1));
}

void BM_HomePage(benchmark::State& state) {
    Frames(state, Screen::Home);
}
void BM_BoardMidDrag7x7(benchmark::State& state) {
    Frames(state, Screen::BoardMidDrag);
}
void BM_DialogOverBoard(benchmark::State& state) {
    Frames(state, Screen::DialogOverBoard);
}
// Arg 0: every frame drawn whole; 1: only what changed, as in a window.
BENCHMARK(BM_HomePage)->ArgName("changed_only")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BoardMidDrag7x7)
    ->ArgName("changed_only")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_DialogOverBoard)
    ->ArgName("changed_only")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
