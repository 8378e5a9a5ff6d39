// The game binary as a player starts it: the time from exec to its first frame, headless and in
// a window, on a machine whatever its sound device (none here: the device is looked for once the
// first frame is up); and the share of one core, the peak memory and the threads of the windowed
// game left alone on the home page for ten seconds, against the reference server on loopback.
// A window is a real one on the display (scripts/bench starts Xvfb where there is none) or on SDL's
// offscreen driver; either way it must load no GL library where there is no GPU.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "lib/GameServer.h"
#include "lib/SqliteStorage.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

fs::path GameBinary() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "pintu";
}

// How the game is run: headless, in a window on the display, in a window on SDL's offscreen driver.
enum Mode { kHeadless = 0, kDisplay = 1, kOffscreen = 2 };

// Why the mode cannot be measured here, or empty.
std::string Unavailable(int mode) {
    if (mode == kDisplay && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return "no display (scripts/bench starts Xvfb)";
    return {};
}

// A game process with its stderr on a pipe.
struct Game {
    pid_t pid = -1;
    int err = -1;
    std::string seen;

    Game(const std::vector<std::string>& args, int mode) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], 2);
            int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, 1);
            close(fds[0]);
            setenv("PINTU_LOG", "debug", 1);
            if (mode == kOffscreen) setenv("SDL_VIDEODRIVER", "offscreen", 1);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        err = fds[0];
    }
    ~Game() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
        if (err >= 0) close(err);
    }
    // Reads stderr until the text comes (at or after from); false at its end or after the time-out.
    bool WaitFor(const std::string& text, double seconds, size_t from = 0) {
        auto until = Clock::now() + std::chrono::duration<double>(seconds);
        char buf[4096];
        while (seen.find(text, from) == std::string::npos) {
            if (Clock::now() > until) return false;
            fd_set set;
            FD_ZERO(&set);
            FD_SET(err, &set);
            timeval tv{0, 20000};
            if (select(err + 1, &set, nullptr, nullptr, &tv) <= 0) continue;
            ssize_t n = read(err, buf, sizeof buf);
            if (n <= 0) return false;
            seen.append(buf, static_cast<size_t>(n));
        }
        return true;
    }
    // A field of /proc/PID/status (VmHWM in kB, Threads), or -1.
    double Status(const std::string& field) const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        std::string key;
        while (in >> key) {
            if (key == field + ":") {
                double v = -1;
                in >> v;
                return v;
            }
            std::getline(in, key);
        }
        return -1;
    }
    // Libraries of GL or LLVM mapped into the process.
    int GlLibraries() const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
        std::string line, last;
        int n = 0;
        while (std::getline(in, line)) {
            size_t slash = line.rfind('/');
            if (slash == std::string::npos) continue;
            std::string lib = line.substr(slash + 1);
            bool gl = lib.rfind("libGL", 0) == 0 || lib.rfind("libEGL", 0) == 0 ||
                      lib.rfind("libLLVM", 0) == 0 || lib.find("_dri.so") != std::string::npos ||
                      lib.rfind("libgallium", 0) == 0;
            if (gl && lib != last) ++n;
            last = lib;
        }
        return n;
    }
    // User and system time so far, in seconds.
    double CpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string s((std::istreambuf_iterator<char>(in)), {});
        size_t close = s.rfind(')');
        if (close == std::string::npos) return 0;
        std::vector<std::string> f;
        std::string cur;
        for (size_t i = close + 2; i < s.size(); ++i) {
            if (s[i] == ' ') {
                f.push_back(cur);
                cur.clear();
            } else {
                cur += s[i];
            }
        }
        if (f.size() < 13) return 0;
        return (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
};

std::string TempDir(const char* what) {
    fs::path d =
        fs::temp_directory_path() / ("pintu-bench-" + std::string(what) + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d.string();
}

void BM_ExecToFirstFrame(benchmark::State& state) {
    int mode = static_cast<int>(state.range(0));
    if (std::string why = Unavailable(mode); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::string dir = TempDir("exec");
    std::ofstream(dir + "/one.txt") << "frames 1\nquit\n";
    std::vector<double> ms, cpu;
    for (auto _ : state) {
        // A fresh data folder each time, as on a first start.
        fs::remove_all(dir + "/data");
        std::vector<std::string> args{GameBinary().string(), "--assets", PINTU_ASSETS,    "--data-dir",
                                      dir + "/data",         "--script", dir + "/one.txt"};
        if (mode == kHeadless) args.push_back("--headless");
        auto t0 = Clock::now();
        Game game(args, mode);
        if (!game.WaitFor("start-up: first frame", 20)) {
            state.SkipWithError(("no first frame: " + game.seen.substr(0, 300)).c_str());
            break;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        // What it cost the processor up to that frame, which a loaded machine does not stretch as
        // it does the wait: the game's own figure in its stage line (all threads since exec, to the
        // microsecond). Reading /proc here instead would add whatever ran between the frame and
        // the read, in steps of 10 ms.
        size_t at = game.seen.find("start-up: first frame");
        if (!game.WaitFor("\n", 1, at) || game.seen.find(" ms processor)", at) > game.seen.find('\n', at)) {
            state.SkipWithError("the first-frame line names no processor time");
            break;
        }
        size_t end = game.seen.find(" ms processor)", at);
        size_t begin = game.seen.rfind(", ", end);
        cpu.push_back(std::stod(game.seen.substr(begin + 2, end - begin - 2)));
    }
    if (!ms.empty()) {
        std::sort(ms.begin(), ms.end());
        std::sort(cpu.begin(), cpu.end());
        state.counters["first_frame_ms"] = ms[ms.size() / 2];
        state.counters["cpu_to_first_frame_ms"] = cpu[cpu.size() / 2];
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_ExecToFirstFrame)
    ->ArgName("window")  // 0 headless, 1 on the display, 2 on SDL's offscreen driver
    ->Arg(kHeadless)
    ->Arg(kDisplay)
    ->Arg(kOffscreen)
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

void BM_HomePageLeftAlone(benchmark::State& state) {
    int mode = static_cast<int>(state.range(0));
    if (std::string why = Unavailable(mode); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::string dir = TempDir("idle");
    srv::ServerOptions o;
    o.port = 0;
    o.db = dir + "/server.sqlite3";
    o.tables = std::string(PINTU_ASSETS) + "/Config";
    o.keepAliveSeconds = 0;
    srv::GameServer server(o, srv::GameTables::Load(o.tables), std::make_unique<srv::SqliteStorage>(o.db));
    if (server.Start() <= 0) {
        state.SkipWithError("no loopback server");
        return;
    }
    std::string address = "http://127.0.0.1:" + std::to_string(server.port());
    std::ifstream hostIn(std::string(PINTU_ASSETS) + "/host.json");
    auto host = nlohmann::json::parse(hostIn, nullptr, false);
    host["versionURL"] = address + "/version.json";
    std::ofstream(dir + "/host.json") << host.dump();
    std::vector<double> shares, peaks, threads;
    int gl = 0;
    for (auto _ : state) {
        Game game({GameBinary().string(), "--assets", PINTU_ASSETS, "--data-dir", dir + "/data",
                   "--host-config", dir + "/host.json", "--Url", address + "/", "--geoUrl", address},
                  mode);
        if (!game.WaitFor("scene loaded: main", 30)) {
            state.SkipWithError(("the home page did not come: " + game.seen.substr(0, 300)).c_str());
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));  // the page settles
        double c0 = game.CpuSeconds();
        auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        double c1 = game.CpuSeconds();
        shares.push_back((c1 - c0) / std::chrono::duration<double>(Clock::now() - t0).count() * 100);
        peaks.push_back(game.Status("VmHWM") / 1024);
        threads.push_back(game.Status("Threads"));
        gl = std::max(gl, game.GlLibraries());
    }
    // Medians of the runs.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    };
    state.counters["cpu_percent"] = median(shares);
    state.counters["peak_rss_MiB"] = median(peaks);
    state.counters["threads"] = median(threads);
    state.counters["gl_libraries"] = gl;
    server.Stop();
    fs::remove_all(dir);
}
BENCHMARK(BM_HomePageLeftAlone)
    ->ArgName("window")
    ->Arg(kDisplay)
    ->Arg(kOffscreen)
    ->Iterations(3)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
