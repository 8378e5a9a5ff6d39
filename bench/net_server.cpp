// The game server under load on loopback: "addadcount" (session lookup, decryption, JSON, one
// SQLite transaction, encryption) against the static GET /version.json, each from 32 concurrent
// keep-alive connections for 10 s; and the cost of one message without HTTP.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/Json.h"
#include "lib/GameServer.h"
#include "lib/SqliteStorage.h"
#include "net/AddAdCountReq.h"
#include "net/ConnectReq.h"
#include "net/ConnectResp.h"
#include "net/Cryption.h"
#include "net/Request.h"

namespace {

constexpr int kConnections = 32;
const std::string kKey = "d5c39fa26e7b4c18";

struct Session {
    std::string token;
    std::string signKey;
};

// One server for the whole run, over a fresh database in a temporary folder.
class Fixture {
  public:
    static Fixture& Get() {
        static Fixture f;
        return f;
    }
    srv::GameServer& server() { return *_server; }
    int port() const { return _server->port(); }

    Session Connect(const std::string& playerId) {
        Cryption key(kKey);
        srv::Exchange e{"connect", "", key.ConductEncryption(eng::ToJson(ConnectReq{playerId, "bench"}))};
        Request::Response env;
        ConnectResp resp;
        eng::FromJson(key.ConductDecrypt(_server->Handle(e)), env);
        eng::FromJson(env.msg, resp);
        return {resp.token, resp.signKey};
    }
    static std::string AdView(Session& s) {
        AddAdCountReq req;
        req.adType = 1;
        req.aAdInfo.a_showId = "bench-show";
        req.aAdInfo.a_ecpm = "12.5";
        return Cryption(s.signKey).ConductEncryption(eng::ToJson(req));
    }

  private:
    Fixture() {
        _dir = std::filesystem::temp_directory_path() / ("pintu-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(_dir);
        srv::ServerOptions o;
        o.port = 0;
        o.tables = std::string(PINTU_ASSETS) + "/Config";
        o.db = (_dir / "bench.sqlite3").string();
        _server = std::make_unique<srv::GameServer>(o, srv::GameTables::Load(o.tables),
                                                    std::make_unique<srv::SqliteStorage>(o.db),
                                                    [](const std::string&) {});
        _server->Start();
    }
    ~Fixture() {
        _server.reset();
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }
    std::filesystem::path _dir;
    std::unique_ptr<srv::GameServer> _server;
};

void BM_HandleAddAdCount(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    Session s = f.Connect("direct");
    srv::Exchange e{"addadcount", s.token, Fixture::AdView(s)};
    for (auto _ : state) benchmark::DoNotOptimize(f.server().Handle(e));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandleAddAdCount);

// Every request's latency of the last run of each load, for the percentiles printed at the end.
struct Latencies {
    std::mutex mutex;
    std::vector<double> micros;
    long errors = 0;
};
std::map<std::string, Latencies> gLoads;

void Load(benchmark::State& state, const std::string& what) {
    Fixture& f = Fixture::Get();
    Latencies& all = gLoads[what];  // made before the threads start (see main)
    if (state.thread_index() == 0) {
        // Safe: the other threads touch it only after the loop, and the loop starts on a barrier.
        all.micros.clear();
        all.errors = 0;
    }
    bool ad = what == "addadcount";
    // Each connection is its own player, as on the live server.
    Session s = f.Connect("load-" + std::to_string(state.thread_index()));
    std::string body = Fixture::AdView(s);
    Cryption key(s.signKey);
    httplib::Client http("127.0.0.1", f.port());
    http.set_keep_alive(true);
    http.set_tcp_nodelay(true);  // as the game's HTTP client does
    httplib::Headers headers{{"token", s.token}};
    std::vector<double> mine;
    long errors = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        auto res = ad ? http.Post("/addadcount", headers, body, "application/json;charset=utf-8")
                      : http.Get("/version.json");
        mine.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        if (!res || res->status != 200) {
            if (errors++ == 0)
                std::fprintf(stderr, "%s: %s\n", what.c_str(),
                             res ? ("HTTP " + std::to_string(res->status)).c_str()
                                 : httplib::to_string(res.error()).c_str());
        } else if (ad) {
            // A refusal is a 200 too; only a success envelope counts.
            try {
                if (key.ConductDecrypt(res->body).rfind(R"({"status":"success")", 0) != 0) ++errors;
            } catch (const CryptionError&) {
                ++errors;
            }
        }
    }
    state.SetItemsProcessed(state.iterations());
    std::lock_guard lock(all.mutex);
    all.micros.insert(all.micros.end(), mine.begin(), mine.end());
    all.errors += errors;
}

void BM_LoadAddAdCount(benchmark::State& state) {
    Load(state, "addadcount");
}
void BM_LoadVersionJson(benchmark::State& state) {
    Load(state, "version.json");
}
BENCHMARK(BM_LoadAddAdCount)->Threads(kConnections)->UseRealTime()->MinTime(10);
BENCHMARK(BM_LoadVersionJson)->Threads(kConnections)->UseRealTime()->MinTime(10);

}  // namespace

int main(int argc, char** argv) {
    mallopt(M_TRIM_THRESHOLD, 64 << 20);  // as pintu-server does (see server/main.cpp)
    gLoads["addadcount"];
    gLoads["version.json"];
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& [what, l] : gLoads) {
        if (l.micros.empty()) continue;
        std::sort(l.micros.begin(), l.micros.end());
        auto at = [&](double q) { return l.micros[static_cast<size_t>(q * (l.micros.size() - 1))]; };
        std::printf("%-13s requests %zu  errors %ld  p50 %.0f us  p99 %.0f us  max %.0f us\n", what.c_str(),
                    l.micros.size(), l.errors, at(0.5), at(0.99), l.micros.back());
    }
    return 0;
}
