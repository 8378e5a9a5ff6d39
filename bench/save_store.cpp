// One save of a full-sized player record (20 withdrawal tiers, 20 daily-video bars, 100 books)
// against a bare preference-store set of the same encrypted text, and one load.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "data/DataManager.h"
#include "engine/App.h"
#include "engine/DateTime.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "tables/TableManager.h"

namespace {

struct Store {
    std::string dir;
    DataManager* dm = nullptr;

    Store() {
        eng::Log::SetQuiet(true);
        char tmpl[] = "/tmp/pintu-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        eng::Prefs::Open(dir);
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
        dm = MakeManager();
        for (int i = 1; i <= 100; ++i) dm->PlayerData()->unLockBook(i);
        dm->AddVideoProgress();
    }
    ~Store() {
        eng::App::Reset();
        eng::Prefs::Close();
        std::filesystem::remove_all(dir);
    }
    static DataManager* MakeManager() {
        DataManager* m = eng::App::Get().Root()->CreateChild("DataManager")->AddComponent<DataManager>();
        m->Init();
        return m;
    }
};

Store& TheStore() {
    static Store s;
    return s;
}

void BM_SavePlayerData(benchmark::State& state) {
    DataManager* dm = TheStore().dm;
    for (auto _ : state) dm->SavePlayerData();
    state.counters["bytes"] = static_cast<double>(eng::Prefs::GetString(DataManager::PlayerKey).size());
}
BENCHMARK(BM_SavePlayerData);

// The baseline: storing the text a save produces, without making it. Two saves a second apart
// give two texts of the same size, set in turn, because the store skips the disk when a value is
// set to what it already holds and every real save changes the text (EndTime moves).
void BM_BarePrefsSetOfTheSameText(benchmark::State& state) {
    DataManager* dm = TheStore().dm;
    std::string texts[2];
    for (auto& t : texts) {
        eng::Clock::Advance(1);
        dm->SavePlayerData();
        t = eng::Prefs::GetString(DataManager::PlayerKey);
    }
    size_t i = 0;
    for (auto _ : state) eng::Prefs::SetString(DataManager::PlayerKey, texts[i++ & 1]);
}
BENCHMARK(BM_BarePrefsSetOfTheSameText);

// The parts of a save, to see where its time goes.
void BM_RecordToJson(benchmark::State& state) {
    const PlayerData& record = *TheStore().dm->PlayerData();
    for (auto _ : state) benchmark::DoNotOptimize(eng::ToJson(record));
}
BENCHMARK(BM_RecordToJson);

void BM_EncryptRecordText(benchmark::State& state) {
    std::string text = eng::ToJson(*TheStore().dm->PlayerData());
    DataManager::SaveCipher cipher(DataManager::DefaultSaveKey);
    for (auto _ : state) benchmark::DoNotOptimize(cipher.Encrypt(text));
}
BENCHMARK(BM_EncryptRecordText);

// Init of a fresh manager: read, decrypt, parse, refresh the lists and save once.
void BM_LoadPlayerData(benchmark::State& state) {
    TheStore();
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
