// The windowed game in a real window (on the display: scripts/bench starts Xvfb where there is
// none; or on SDL's offscreen driver): the game's own start-up and scenes (RunGame) against the
// reference server on loopback, a driver on the frame playing as a player would.
// Forty stages, stepped at the fixed time step as fast as it goes: the play button, every tile home
// by the hint, the success dialog's button. Reports the peak memory, the memory after the fifth
// stage and after the last, and the growth between them.
// A drag, at the window's own pace: a tile held and moved in circles for five seconds. Reports the
// processor time a frame, all threads of the process (the server on loopback idles meanwhile).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "boot/Game.h"
#include "data/DataManager.h"
#include "engine/App.h"
#include "engine/Button.h"
#include "engine/DateTime.h"
#include "engine/Display.h"
#include "engine/Engine.h"
#include "engine/Fonts.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/Texture.h"
#include "lib/GameServer.h"
#include "lib/SqliteStorage.h"
#include "puzzle/PuzzleControl.h"
#include "tables/TableManager.h"

namespace fs = std::filesystem;

namespace {

// VmRSS or VmHWM of this process, in MiB.
double Memory(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == std::string(field) + ":") {
            double kb = 0;
            in >> kb;
            return kb / 1024;
        }
        std::getline(in, key);
    }
    return 0;
}

// Libraries of GL or LLVM mapped into this process.
int GlLibraries() {
    std::ifstream in("/proc/self/maps");
    std::string line, last;
    int n = 0;
    while (std::getline(in, line)) {
        size_t slash = line.rfind('/');
        if (slash == std::string::npos) continue;
        std::string lib = line.substr(slash + 1);
        bool gl = lib.rfind("libGL", 0) == 0 || lib.rfind("libEGL", 0) == 0 || lib.rfind("libLLVM", 0) == 0 ||
                  lib.find("_dri.so") != std::string::npos || lib.rfind("libgallium", 0) == 0;
        if (gl && lib != last) ++n;
        last = lib;
    }
    return n;
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

eng::Node* Shown(const std::string& name) {
    eng::Node* found = nullptr;
    eng::App::Get().Root()->Traverse([&](eng::Node* n) {
        if (!found && n->name == name && n->activeInHierarchy()) found = n;
    });
    return found;
}

struct Driver {
    int stages = 40;
    int played = 0;
    int startLevel = 0;
    bool configured = false;
    bool upDue = false;
    eng::Vec2 tapAt;
    int wait = 0;
    int frames = 0;
    double afterFifth = 0, afterLast = 0, fontLinesAfterFifth = 0, pixelsAfterFifth = 0,
           uploadsAfterFifth = 0, fontSizes = 0;

    void Tap(eng::Node* n) {
        tapAt = eng::Input::WorldToDesign(n->WorldPosition());
        eng::Input::Inject(eng::PointerAction::Down, tapAt);
        upDue = true;
        wait = 20;
    }
    // Short waits: the dialogs open at once and nothing pays out by chance.
    void Configure() {
        auto text = eng::Resources::ReadText("Config/Config.json");
        auto table = nlohmann::json::parse(text ? *text : "[]", nullptr, false);
        if (!table.is_array()) return;
        for (auto& row : table) {
            std::string key = row.value("key", "");
            if (key == "delayTime") row["value"] = "0";
            if (key == "FullAdProp") row["value"] = "0";
            if (key == "GameTime") row["value"] = "100000";
        }
        TableManager::RefreshTbl("Config", table.dump());
        configured = true;
    }
    void Frame() {
        // Ten minutes of game time is far more than forty stages take: something is in the way.
        if (++frames > 60 * 600) {
            eng::App::Get().RequestQuit(0);
            return;
        }
        if (upDue) {
            eng::Input::Inject(eng::PointerAction::Up, tapAt);
            upDue = false;
            return;
        }
        if (wait > 0 && --wait > 0) return;
        DataManager* dm = DataManager::Instance();
        if (!dm || !dm->PlayerData()) return;
        PuzzleControl* board = PuzzleControl::Instance();
        if (!board) return;  // the start screen
        if (!configured) {
            Configure();
            startLevel = dm->PlayerData()->GameLevel;
        }
        int level = dm->PlayerData()->GameLevel;
        if (level - startLevel > played) {
            played = level - startLevel;
            if (played == 5) {
                afterFifth = Memory("VmRSS");
                fontLinesAfterFifth = eng::Fonts::CachedLineBytes() / 1048576.0;
                fontSizes = static_cast<double>(eng::Fonts::OpenSizes());
                pixelsAfterFifth = eng::Texture::PixelBytes() / 1048576.0;
                uploadsAfterFifth = eng::Texture::UploadedBytes() / 1048576.0;
            }
            if (played >= stages) {
                afterLast = Memory("VmRSS");
                eng::App::Get().RequestQuit(0);
                return;
            }
        }
        if (eng::Node* sure = Shown("btnSure")) {
            auto* b = sure->GetComponent<eng::Button>();
            if (!b || b->interactable) Tap(sure);
            return;
        }
        if (board->shown() && !board->solved()) {
            board->AutoChangeCell();
            return;
        }
        if (!board->shown()) {
            if (eng::Node* play = Shown("btnEnterGame")) {
                dm->PlayerData()->Energy = 20;  // energy is not what is measured
                Tap(play);
            }
        }
    }
};

// The window's driver: the display, or SDL's offscreen one. Empty when it can be used.
std::string UseDriver(int mode) {
    if (mode == 1) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        return {};
    }
    unsetenv("SDL_VIDEODRIVER");
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return "no display (scripts/bench starts Xvfb)";
    return {};
}

// The game against a reference server on loopback, as RunGame starts it, with a hook on each frame.
struct WindowedGame {
    fs::path dir = fs::temp_directory_path() / ("pintu-bench-window-" + std::to_string(::getpid()));
    std::unique_ptr<srv::GameServer> server;
    eng::AppOptions options;
    std::string error;

    explicit WindowedGame(bool stepped) {
        eng::Log::SetQuiet(true);
        fs::remove_all(dir);
        fs::create_directories(dir);
        eng::Resources::SetRoot(PINTU_ASSETS);
        srv::ServerOptions o;
        o.port = 0;
        o.db = (dir / "server.sqlite3").string();
        o.tables = std::string(PINTU_ASSETS) + "/Config";
        o.keepAliveSeconds = 0;
        server = std::make_unique<srv::GameServer>(o, srv::GameTables::Load(o.tables),
                                                   std::make_unique<srv::SqliteStorage>(o.db));
        if (server->Start() <= 0) {
            error = "no loopback server";
            return;
        }
        std::string address = "http://127.0.0.1:" + std::to_string(server->port());
        eng::Settings::Set("Url", address + "/");
        eng::Settings::Set("geoUrl", address);
        // Stepped frames run far faster than the clock, and a request's time-out is counted in
        // frames' time: on a loaded machine the server's answer could come "late".
        if (stepped) eng::Settings::Set("Timeout", "600");
        auto host = nlohmann::json::parse(*eng::Resources::ReadText("host.json"));
        host["versionURL"] = address + "/version.json";
        std::ofstream(dir / "host.json") << host.dump();
        std::ofstream(dir / "play.txt") << "wait 100000\nquit\n";
        options.assets = PINTU_ASSETS;
        options.settings = std::string(PINTU_ASSETS) + "/settings.json";
        options.hostConfig = (dir / "host.json").string();
        options.dataDir = (dir / "data").string();
        // Stepped: like a headless run (fixed time step, no waiting for the clock), drawn in a
        // window; else the window's own frame loop.
        options.headless = stepped;
        options.seed = 7;
        options.clock = eng::DateTime::ParseExact("2026-03-10 12:00:00", "yyyy-MM-dd HH:mm:ss");
        if (stepped) options.script = (dir / "play.txt").string();
        eng::Random::Seed(*options.seed);
        eng::Clock::Set(*options.clock);
        eng::Prefs::Open(options.dataDir);
    }
    ~WindowedGame() {
        if (server) server->Stop();
        eng::Prefs::Close();
        eng::Clock::Reset();
        fs::remove_all(dir);
    }
    // Runs the game to its end with the hook called at the start of each frame.
    bool Run(std::function<void()> frame) {
        eng::App::Reset();
        if (options.headless && !eng::Display::Open(false, &error)) return false;
        eng::Engine::Install();
        eng::App::Get().AddInputHook([frame](float) { frame(); });
        RunGame(options);
        return true;
    }
};

void BM_FortyStagesWindowed(benchmark::State& state) {
    if (std::string why = UseDriver(static_cast<int>(state.range(0))); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    double before = Memory("VmRSS");
    WindowedGame game(true);
    if (!game.error.empty()) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    Driver driver;
    eng::LogCapture log;
    for (auto _ : state) {
        if (!game.Run([&driver] { driver.Frame(); })) {
            state.SkipWithError(("no window: " + game.error).c_str());
            return;
        }
    }
    if (driver.played < driver.stages) {
        auto errors = log.errors();
        std::string why = "only " + std::to_string(driver.played) + " stages played after " +
                          std::to_string(driver.frames) + " frames";
        if (!errors.empty()) why += "; last error: " + errors.back();
        state.SkipWithError(why.c_str());
    }
    state.counters["stages"] = driver.played;
    state.counters["rss_before_game_MiB"] = before;
    state.counters["text_cache_MiB"] = driver.fontLinesAfterFifth;
    state.counters["font_sizes"] = driver.fontSizes;
    state.counters["pictures_MiB"] = driver.pixelsAfterFifth;
    state.counters["uploads_MiB"] = driver.uploadsAfterFifth;
    state.counters["peak_rss_MiB"] = Memory("VmHWM");
    state.counters["rss_after_stage5_MiB"] = driver.afterFifth;
    state.counters["rss_after_last_MiB"] = driver.afterLast;
    state.counters["growth_after_stage5_MiB"] = driver.afterLast - driver.afterFifth;
    state.counters["gl_libraries"] = GlLibraries();
}
// 0: on the display, 1: on SDL's offscreen driver. Each in a process of its own (peak memory is
// the process's): scripts/bench runs them one by one.
BENCHMARK(BM_FortyStagesWindowed)
    ->ArgName("offscreen")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Holds a tile of the board and moves it in circles at the window's pace.
struct DragDriver {
    static constexpr int kSettle = 60, kWarm = 30, kMeasured = 240;
    int frames = 0, dragFrame = -1, waited = 0;
    double cpu0 = 0, cpu1 = 0;
    eng::Vec2 centre, tapAt;
    bool tapped = false, upDue = false;

    void Frame() {
        if (++frames > 60 * 120) {  // two minutes: the board never came
            eng::App::Get().RequestQuit(0);
            return;
        }
        if (upDue) {
            eng::Input::Inject(eng::PointerAction::Up, tapAt);
            upDue = false;
            return;
        }
        PuzzleControl* board = PuzzleControl::Instance();
        if (dragFrame < 0) {
            if (!board || !board->shown()) {
                eng::Node* play = Shown("btnEnterGame");
                if (play && !tapped && ++waited > kSettle) {
                    tapAt = eng::Input::WorldToDesign(play->WorldPosition());
                    eng::Input::Inject(eng::PointerAction::Down, tapAt);
                    tapped = upDue = true;
                    waited = 0;
                }
                return;
            }
            eng::Node* cell = Shown("PuzzleCell");
            if (!cell || ++waited < kSettle) return;
            centre = eng::Input::WorldToDesign(cell->WorldPosition());
            eng::Input::Inject(eng::PointerAction::Down, centre);
            dragFrame = 0;
            return;
        }
        ++dragFrame;
        float a = static_cast<float>(dragFrame) * 0.1f, r = 120;
        eng::Input::Inject(eng::PointerAction::Move,
                           {centre.x + r * (std::cos(a) - 1), centre.y + r * std::sin(a)});
        if (dragFrame == kWarm) cpu0 = CpuSeconds();
        if (dragFrame == kWarm + kMeasured) {
            cpu1 = CpuSeconds();
            eng::Input::Inject(eng::PointerAction::Up, centre);
            eng::App::Get().RequestQuit(0);
        }
    }
};

void BM_DragInWindow(benchmark::State& state) {
    if (std::string why = UseDriver(static_cast<int>(state.range(0))); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    WindowedGame game(false);
    if (!game.error.empty()) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    DragDriver driver;
    for (auto _ : state) game.Run([&driver] { driver.Frame(); });
    if (driver.cpu1 <= 0) {
        state.SkipWithError("the board never came");
        return;
    }
    state.counters["cpu_ms_per_frame"] = (driver.cpu1 - driver.cpu0) * 1000 / DragDriver::kMeasured;
    state.counters["gl_libraries"] = GlLibraries();
}
BENCHMARK(BM_DragInWindow)->ArgName("offscreen")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
