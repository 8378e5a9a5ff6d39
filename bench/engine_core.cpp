// Costs of the engine core the game leans on every frame or every save.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "engine/App.h"
#include "engine/Crypto.h"
#include "engine/Http.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

using namespace eng;

namespace {

// mkdtemp writes the unique suffix over the six X characters in place, so the template has to be a
// writable array rather than a string literal. The returned string is a copy that outlives it.
std::string TempDir() {
    char tmpl[] = "/tmp/pintu-bench-XXXXXX";
    return mkdtemp(tmpl) ? tmpl : "/tmp";
}

void StoreSet4K(benchmark::State& state) {
    Log::SetQuiet(true);
    std::string dir = TempDir();
    {
        // The inner block closes the store before its directory is removed below.
        PrefStore store(dir + "/prefs.sqlite3");
        std::string a(4096, 'a'), b(4096, 'b');
        bool flip = false;
        for (auto _ : state) {
            // Switching between the two 4096-byte values means no write repeats the value the key
            // already holds.
            flip = !flip;
            benchmark::DoNotOptimize(store.SetString("PlayerData", flip ? a : b));
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(StoreSet4K);

void AesBase64Of4K(benchmark::State& state) {
    const std::string key = "0123456789abcdef0123456789abcdef";
    std::string plain(4096, '\0');
    // 31 is odd, so the bytes run through all 256 values before repeating: 16 full rounds in 4096
    // bytes.
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i * 31);
    for (auto _ : state) {
        std::string text = Base64Encode(*AesEcbEncrypt(key, plain));
        auto back = AesEcbDecrypt(key, *Base64Decode(text));
        benchmark::DoNotOptimize(back);
    }
    // Counts the plaintext once per pass, so the reported rate is for the whole round trip:
    // encrypt, encode, decode and decrypt.
    state.SetBytesProcessed(state.iterations() * 4096);
}
BENCHMARK(AesBase64Of4K);

// MakeWide fills this by position, so reordering the fields changes what its braces mean.
struct Entry {
    int id = 0;
    float Progress = 0;
    std::vector<int> counts;
    PINTU_JSON(Entry, id, Progress, counts)
};

struct Wide {
    int userId = 123456;
    std::string nickName = "玩家123456";
    std::string openId = "o6_bmjrPTlm6_2sgVt7hMZOPfL2M";
    int level = 57;
    int energy = 30;
    int maxEnergy = 30;
    float money = 1234.56f;
    float progress = 0.99999f;
    bool isNew = false;
    bool signedToday = true;
    int64_t lastLogin = 639336001480000000;
    int64_t energyTime = 639336001480000000;
    std::string startTime = "2026-12-23";
    std::vector<std::string> signTimeList{"2026-12-20", "2026-12-21", "2026-12-22", "2026-12-23"};
    std::vector<Entry> videos;
    std::vector<std::vector<int>> stages;
    std::vector<float> rates{0.1f, 0.25f, 0.5f, 0.75f, 1};
    int adCount = 12;
    int adToday = 3;
    int bookCount = 40;
    std::vector<int> books;
    double totalTime = 12345.678;
    std::string channel = "desktop";
    int version = 100;
    bool audit = false;
    PINTU_JSON(Wide, userId, nickName, openId, level, energy, maxEnergy, money, progress, isNew, signedToday,
               lastLogin, energyTime, startTime, signTimeList, videos, stages, rates, adCount, adToday,
               bookCount, books, totalTime, channel, version, audit)
};

// Fills the three lists that Wide leaves empty. For i = 3 the video is {3, 0.3, {3, 4, 5}} and the
// stage {3, 9, 1}; the 40 books agree with bookCount.
Wide MakeWide() {
    Wide w;
    for (int i = 0; i < 10; ++i) w.videos.push_back({i, i * 0.1f, {i, i + 1, i + 2}});
    for (int i = 0; i < 20; ++i) w.stages.push_back({i, i * 3, 1});
    for (int i = 0; i < 40; ++i) w.books.push_back(i);
    return w;
}

void JsonWrite25Fields(benchmark::State& state) {
    Wide w = MakeWide();
    for (auto _ : state) benchmark::DoNotOptimize(ToJson(w));
    state.counters["bytes"] = static_cast<double>(ToJson(w).size());
}
BENCHMARK(JsonWrite25Fields);

void JsonRead25Fields(benchmark::State& state) {
    std::string text = ToJson(MakeWide());
    for (auto _ : state) {
        // A new object per pass keeps lists read earlier out of the next read; building its
        // defaults is part of the measured time.
        Wide w;
        benchmark::DoNotOptimize(FromJson(text, w));
    }
}
BENCHMARK(JsonRead25Fields);

class Busy : public Behaviour {
  public:
    float total = 0;
    // Summing into a member gives the update a lasting result. At x = 600, a step of 1/60 s adds
    // 10.
    void Update(float dt) override { total += dt * node()->localPosition.x; }
};

// A port that accepts connections (the kernel completes them) and never answers.
int SilentListener(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, so the kernel picks a free one and getsockname reads it back.
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    // Nothing accepts these connections, so the queue must have room for all 100 of them.
    listen(fd, 512);
    port = ntohs(a.sin_port);
    return fd;
}

void FrameWith1000BehavioursAnd100IdleTransfers(benchmark::State& state) {
    Log::SetQuiet(true);
    App::Reset();
    App& app = App::Get();
    for (int i = 0; i < 1000; ++i) {
        Node* n = app.Root()->CreateChild("b" + std::to_string(i));
        n->localPosition.x = static_cast<float>(i);
        n->AddComponent<Busy>();
    }
    int port = 0;
    int fd = SilentListener(port);
    std::vector<std::shared_ptr<HttpTransfer>> idle;
    for (int i = 0; i < state.range(0); ++i) {
        HttpRequest r;
        r.url = "http://127.0.0.1:" + std::to_string(port) + "/wait";
        // An hour's time-out keeps the unanswered transfers pending throughout the measurement.
        r.timeoutSeconds = 3600;
        idle.push_back(Http::Send(r));
    }
    for (int i = 0; i < 10; ++i) app.Step(1.f / 60);  // connect everything first
    for (auto _ : state) app.Step(1.f / 60);
    // Read before the shutdown, so the report shows how many transfers were still open after the
    // timed frames.
    state.counters["active"] = static_cast<double>(Http::ActiveCount());
    // Transfers end before the listener closes; the other way round, closing it would reset their
    // queued connections.
    Http::Shutdown();
    close(fd);
    App::Reset();
}
// The run with 0 transfers is the baseline: its difference from the run with 100 is what the idle
// transfers add to a frame.
BENCHMARK(FrameWith1000BehavioursAnd100IdleTransfers)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
