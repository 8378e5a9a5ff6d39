// Forty stages played in the windowed game: the game's own start-up and scenes (RunGame) against
// the reference server on loopback, in a window (SDL's dummy video driver when there is no display)
// on the software renderer, stepped at the fixed time step as fast as it goes. A driver on the
// frame plays as a player would: the play button, every tile home by the hint, the success
// dialog's button. Reports the peak memory, the memory after the fifth stage and after the last,
// and the growth between them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

void BM_FortyStagesWindowed(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    eng::Log::SetQuiet(true);
    fs::path dir = fs::temp_directory_path() / ("pintu-bench-stages-" + std::to_string(::getpid()));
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
    auto host = nlohmann::json::parse(*eng::Resources::ReadText("host.json"));
    host["versionURL"] = address + "/version.json";
    std::ofstream(dir / "host.json") << host.dump();
    std::ofstream(dir / "play.txt") << "wait 100000\nquit\n";

    eng::AppOptions options;
    options.assets = PINTU_ASSETS;
    options.settings = std::string(PINTU_ASSETS) + "/settings.json";
    options.hostConfig = (dir / "host.json").string();
    options.dataDir = (dir / "data").string();
    // Stepped like a headless run (fixed time step, no waiting for the clock), drawn in a window.
    options.headless = true;
    options.seed = 7;
    options.clock = eng::DateTime::ParseExact("2026-03-10 12:00:00", "yyyy-MM-dd HH:mm:ss");
    options.script = (dir / "play.txt").string();
    eng::Random::Seed(*options.seed);
    eng::Clock::Set(*options.clock);
    eng::Prefs::Open(options.dataDir);

    Driver driver;
    eng::LogCapture log;
    double before = Memory("VmRSS");
    for (auto _ : state) {
        eng::App::Reset();
        if (!eng::Display::Open(false)) {
            state.SkipWithError("no window (not even SDL's dummy video driver)");
            break;
        }
        state.counters["rss_window_open_MiB"] = Memory("VmRSS");
        eng::Engine::Install();
        eng::App::Get().AddInputHook([&driver](float) { driver.Frame(); });
        RunGame(options);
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
    server.Stop();
    eng::Prefs::Close();
    eng::Clock::Reset();
    fs::remove_all(dir);
}
BENCHMARK(BM_FortyStagesWindowed)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
