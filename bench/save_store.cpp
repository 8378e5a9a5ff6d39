// One save of a full-sized player record (20 withdrawal tiers, 20 daily-video bars, 100 books)
// against a bare preference-store set of the same encrypted text, and one load.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "data/DataManager.h"
#include "engine/App.h"
#include "engine/DateTime.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "tables/TableManager.h"

namespace {

// A store of its own for each benchmark: a fresh file in a folder of its own, the full-sized
// record saved into it kWarmSaves times before the clock starts. Every benchmark so meets the store
// in the same state whatever order they run in (its write-ahead log grown to its working size and
// checkpointed back into the file a few times, SQLite's page cache filled): sharing one store, the
// benchmark that ran first paid for growing the log and the file, and the ratio followed the order.
struct Store {
    static constexpr int kWarmSaves = 3000;
    std::string dir;
    DataManager* dm = nullptr;

    Store() {
        eng::Log::SetQuiet(true);
        char tmpl[] = "/tmp/pintu-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        eng::Prefs::Open(dir);
        // A clock of our own, moved on before every save, so that every save (and every bare set)
        // writes fresh text: a value set to what the store already holds costs less than a real
        // change.
        eng::Clock::Set(eng::Clock::Now());
        std::string tiers = "[", videos = "[";
        for (int i = 1; i <= 20; ++i) {
            if (i > 1) tiers += ",", videos += ",";
            tiers += "{\"id\":" + std::to_string(i) + ",\"condStage\":" + std::to_string(i * 3) +
                     ",\"needCoin\":" + std::to_string(i * 10) + ",\"rmb\":1.5,\"withDrawFlag\":0}";
            videos += "{\"id\":" + std::to_string(i) +
                      ",\"amount\":2,\"firstDegree\":0.1,\"secondDegree\":0.05,\"thirdDegree\":0.02,"
                      "\"fourthDegree\":0.01,\"maxProgress\":1}";
        }
        TableManager::RefreshTbl(
            "Config", R"([{"key":"MaxEnergy","value":"30"},{"key":"CreateEnergyTime","value":"300"}])");
        TableManager::RefreshTbl("WithDraw", tiers + "]");
        TableManager::RefreshTbl("WithDrawVideo", videos + "]");
        dm = eng::App::Get().Root()->CreateChild("DataManager")->AddComponent<DataManager>();
        dm->Init();
        for (int i = 1; i <= 100; ++i) dm->PlayerData()->unLockBook(i);
        dm->AddVideoProgress();
        for (int i = 0; i < kWarmSaves; ++i) Save();
    }
    ~Store() {
        eng::App::Reset();
        eng::Prefs::Close();
        std::filesystem::remove_all(dir);
    }
    void Save() {
        eng::Clock::Advance(0.001);
        dm->SavePlayerData();
    }
    // Texts of saves a millisecond apart: of the same size, each different from the one before.
    std::vector<std::string> SavedTexts(size_t n) {
        std::vector<std::string> texts(n);
        for (auto& t : texts) {
            Save();
            t = eng::Prefs::GetString(DataManager::PlayerKey);
        }
        return texts;
    }
};

void BM_SavePlayerData(benchmark::State& state) {
    Store store;
    for (auto _ : state) store.Save();
    state.counters["bytes"] = static_cast<double>(eng::Prefs::GetString(DataManager::PlayerKey).size());
}
// Five runs each and their median: a run now and then meets the disk flushing the store's log
// (a checkpoint's sync, the machine's other writers) and would decide the ratio alone.
BENCHMARK(BM_SavePlayerData)->Repetitions(5)->ReportAggregatesOnly(true);

// The baseline: storing the text a save produces, without making it: saves made beforehand, set
// in turn, each different from the one before it, as every real save is.
void BM_BarePrefsSetOfTheSameText(benchmark::State& state) {
    Store store;
    std::vector<std::string> texts = store.SavedTexts(256);
    size_t i = 0;
    for (auto _ : state) {
        eng::Clock::Advance(0.001);  // as the save does, so the two loops differ only in the save
        eng::Prefs::SetString(DataManager::PlayerKey, texts[i++ % texts.size()]);
    }
}
BENCHMARK(BM_BarePrefsSetOfTheSameText)->Repetitions(5)->ReportAggregatesOnly(true);

// The two above side by side on one store, a save and a bare set in turn, so that both meet the
// same store and the same load on a shared machine: the ratio of their medians is the figure to
// watch.
void BM_SaveOverBareSet(benchmark::State& state) {
    Store store;
    std::vector<std::string> texts = store.SavedTexts(256);
    std::vector<double> save, bare;
    size_t i = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto t0 = Clock::now();
        store.Save();
        auto t1 = Clock::now();
        eng::Clock::Advance(0.001);
        eng::Prefs::SetString(DataManager::PlayerKey, texts[i++ % texts.size()]);
        auto t2 = Clock::now();
        save.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        bare.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    double s = median(save), b = median(bare);
    state.counters["save_us"] = s;
    state.counters["bare_us"] = b;
    state.counters["ratio"] = s / b;
}
BENCHMARK(BM_SaveOverBareSet);

// The parts of a save, to see where its time goes.
void BM_RecordToJson(benchmark::State& state) {
    Store store;
    const PlayerData& record = *store.dm->PlayerData();
    for (auto _ : state) benchmark::DoNotOptimize(eng::ToJson(record));
}
BENCHMARK(BM_RecordToJson);

// What a save writes: the record's text with the parts that did not change kept from the last.
void BM_RecordTextKeptParts(benchmark::State& state) {
    Store store;
    PlayerData& record = *store.dm->PlayerData();
    record_text::RecordText<PlayerData> writer;
    std::string text;
    for (auto _ : state) {
        ++record.EndTime;
        text.clear();
        writer.Write(text, record);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_RecordTextKeptParts);

void BM_EncryptRecordText(benchmark::State& state) {
    Store store;
    // Two texts of saves a millisecond apart, in turn, as the cipher meets them in a save.
    PlayerData& record = *store.dm->PlayerData();
    std::string texts[2] = {eng::ToJson(record), (++record.EndTime, eng::ToJson(record))};
    DataManager::SaveCipher cipher(DataManager::DefaultSaveKey);
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(cipher.EncryptKept(texts[i++ & 1]));
}
BENCHMARK(BM_EncryptRecordText);

// Init of a fresh manager: read, decrypt, parse, refresh the lists and save once.
void BM_LoadPlayerData(benchmark::State& state) {
    Store store;
    eng::Node* holder = eng::App::Get().Root()->CreateChild("bench");
    for (auto _ : state) {
        state.PauseTiming();
        eng::Node* node = holder->CreateChild("DataManager");
        state.ResumeTiming();
        DataManager* m = node->AddComponent<DataManager>();
        m->Init();
        benchmark::DoNotOptimize(m->PlayerData()->books.size());
        state.PauseTiming();
        node->Detach();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadPlayerData);

}  // namespace

BENCHMARK_MAIN();
