// A 4,000 x 3,000 JPEG from the camera picked in the album of the player's own pictures: the time
// from the host's answer to the first frame of its board (decoded, cut to its centred square,
// scaled, kept as a PNG, the album refreshed, played 4 x 4), its parts on their own, and the memory
// the game holds once the album has closed again against before it opened.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "data/DataManager.h"
#include "engine/App.h"
#include "engine/DateTime.h"
#include "engine/Display.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scenes.h"
#include "engine/Texture.h"
#include "features/myphoto/MyPhotoStore.h"
#include "features/myphoto/MyPhotoView.h"
#include "host/DesktopHost.h"
#include "net/SDKManager.h"
#include "puzzle/PuzzleControl.h"
#include "tables/LocalizationManager.h"
#include "tables/ResManager.h"
#include "tables/TableManager.h"
#include "tests/features/PhotoFiles.h"
#include "ui/AtlasManager.h"
#include "ui/AudioManager.h"
#include "ui/MainScene.h"
#include "ui/UIManager.h"

namespace {

using namespace eng;
namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

double msSince(Steady::time_point t0) {
    return std::chrono::duration<double, std::milli>(Steady::now() - t0).count();
}

// A camera's picture: soft gradients with detail everywhere, as a JPEG of quality 90 (about 2 MB).
std::string cameraJpeg(const fs::path& dir) {
    std::string path = (dir / "camera.jpg").string();
    photofiles::Write(
        path, 4000, 3000,
        [](int x, int y) {
            uint32_t r = (x * 255 / 4000) ^ ((y / 3) & 31), g = (y * 255 / 3000) ^ ((x / 5) & 15),
                     b = ((x + y) / 30) & 255;
            return r << 16 | g << 8 | b;
        },
        true, 90);
    return path;
}

// The game's managers, the main scene and the desktop host, as the game sets them up.
struct Game {
    fs::path dir = fs::temp_directory_path() / ("pintu-bench-myphoto-" + std::to_string(::getpid()));
    std::unique_ptr<DesktopHost> host;
    bool ok = false;

    Game() {
        Log::SetQuiet(true);
        App::Reset();
        Resources::SetRoot(PINTU_ASSETS);
        Engine::Install();
        if (!Display::Open(true)) return;
        Random::Seed(7);
        Clock::Set(*DateTime::ParseExact("2026-03-10 12:00:00", "yyyy-MM-dd HH:mm:ss"));
        fs::create_directories(dir);
        Prefs::Open((dir / "data").string());
        host = std::make_unique<DesktopHost>(DesktopHost::Config{}, (dir / "events.jsonl").string());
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
        step();
        ok = UIManager::Instance() && PuzzleControl::Instance();
    }
    ~Game() {
        App::Reset();
        HostActivity::SetCurrent(nullptr);
        host.reset();
        TableManager::allDics.clear();
        Prefs::Close();
        Display::Close();
        Clock::Reset();
        Random::Unseed();
        fs::remove_all(dir);
    }
    static void step() { App::Get().Step(1.0f / 60); }
    static MyPhotoView* album() {
        UIBase* v = UIManager::Instance()->CurrentUI();
        return v ? v->node()->GetComponent<MyPhotoView>() : nullptr;
    }
    // The album empty and the energy full again, so that every round is the same.
    void reset() {
        std::error_code ec;
        fs::remove_all(MyPhotoStore::Folder(), ec);
        Prefs::DeleteKey(MyPhotoStore::kListKey);
        DataManager::Instance()->PlayerData()->Energy = 20;
    }
};

void BM_PickedCameraJpegToFirstBoardFrame(benchmark::State& state) {
    Game game;
    if (!game.ok) {
        state.SkipWithError("the main scene did not start");
        return;
    }
    std::string jpeg = cameraJpeg(game.dir);
    MyPhotoStore::SetGrid(4);
    std::vector<double> pick, play;
    for (auto _ : state) {
        game.reset();
        UIManager::Instance()->ShowUI(MyPhotoView::kViewName);
        Game::step();
        MyPhotoView* view = Game::album();
        if (!view) {
            state.SkipWithError("the album did not open");
            return;
        }
        view->clickPick();
        auto t0 = Steady::now();
        game.host->AnswerPhoto(jpeg);
        Game::step();  // the answer arrives: decoded, cut, kept, the album refreshed (and drawn)
        pick.push_back(msSince(t0));
        std::vector<MyPhoto> photos = MyPhotoStore::List();
        if (photos.empty()) {
            state.SkipWithError("the photo was not kept");
            return;
        }
        auto t1 = Steady::now();
        view->play(photos.back().id);
        Game::step();  // the board's first frame
        play.push_back(msSince(t1));
        state.PauseTiming();
        PuzzleControl::Instance()->stage().exitPuzzle();
        Game::step();
        state.ResumeTiming();
    }
    std::sort(pick.begin(), pick.end());
    std::sort(play.begin(), play.end());
    state.counters["pick_ms_median"] = pick[pick.size() / 2];
    state.counters["play_ms_median"] = play[play.size() / 2];
}
BENCHMARK(BM_PickedCameraJpegToFirstBoardFrame)->Unit(benchmark::kMillisecond)->Iterations(9);

// The decode, cut and scale alone (no scene).
void BM_PrepareCameraJpeg(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("pintu-bench-prepare-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string jpeg = cameraJpeg(dir);
    for (auto _ : state) {
        std::string why;
        TexturePtr t = MyPhotoStore::Prepare(jpeg, &why);
        if (!t) state.SkipWithError(why.c_str());
        benchmark::DoNotOptimize(t);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_PrepareCameraJpeg)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeping a prepared photo (PNG encoding and the write) and reading it back as a thumbnail.
void BM_KeepAndThumbnail(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("pintu-bench-keep-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Prefs::Open((dir / "data").string());
    std::string why;
    TexturePtr t = MyPhotoStore::Prepare(cameraJpeg(dir), &why);
    double keep = 0, thumb = 0;
    for (auto _ : state) {
        auto t0 = Steady::now();
        std::optional<MyPhoto> p = MyPhotoStore::Keep(*t);
        keep += msSince(t0);
        auto t1 = Steady::now();
        benchmark::DoNotOptimize(MyPhotoStore::Picture(p->id, 192));
        thumb += msSince(t1);
        std::error_code ec;
        fs::remove_all(MyPhotoStore::Folder(), ec);
        Prefs::DeleteKey(MyPhotoStore::kListKey);
    }
    state.counters["keep_ms"] = keep / state.iterations();
    state.counters["thumb_ms"] = thumb / state.iterations();
    Prefs::Close();
    fs::remove_all(dir);
}
BENCHMARK(BM_KeepAndThumbnail)->Unit(benchmark::kMillisecond)->Iterations(5);

// Memory held with the album closed again, against the home page before it opened: the heap in
// use, the pictures' pixels and the resident set.
void BM_MemoryBackAfterTheAlbumCloses(benchmark::State& state) {
    Game game;
    if (!game.ok) {
        state.SkipWithError("the main scene did not start");
        return;
    }
    std::string jpeg = cameraJpeg(game.dir);
    auto heap = [] { return static_cast<double>(mallinfo2().uordblks) / (1 << 20); };
    auto pixels = [] { return static_cast<double>(Texture::PixelBytes()) / (1 << 20); };
    auto rss = [] {
        long pages = 0, resident = 0;
        std::ifstream("/proc/self/statm") >> pages >> resident;
        return static_cast<double>(resident) * ::sysconf(_SC_PAGESIZE) / (1 << 20);
    };
    auto round = [&](int photos) {
        UIManager::Instance()->ShowUI(MyPhotoView::kViewName);
        Game::step();
        for (int k = 0; k < photos; ++k) {
            Game::album()->clickPick();
            game.host->AnswerPhoto(jpeg);
            Game::step();
        }
        Game::step();
        Game::album()->hideMe();
        for (int k = 0; k < 3; ++k) Game::step();
    };
    // First showings out of the way (glyphs, layouts, the album's own art), then one photo kept.
    round(1);
    double heap0 = heap(), pixels0 = pixels(), rss0 = rss(), peak = 0;
    for (auto _ : state) {
        round(3);  // three more camera pictures picked while it is open
        peak = std::max(peak, rss());
    }
    state.counters["heap_growth_MiB"] = heap() - heap0;
    state.counters["pixels_growth_MiB"] = pixels() - pixels0;
    state.counters["rss_growth_MiB"] = rss() - rss0;
    state.counters["album_photos"] = static_cast<double>(MyPhotoStore::List().size());
}
BENCHMARK(BM_MemoryBackAfterTheAlbumCloses)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
