// Loading the shipped tables and string table, and the lookups the frame code makes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "tables/ByteReader.h"
#include "tables/Config.h"
#include "tables/StageTbl.h"
#include "tables/TableManager.h"

namespace {

// Shared fixture of the benchmarks: preferences live in a fresh temporary directory, and closing
// them comes before that directory is removed.
struct Setup {
    Setup() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "pintu_bench_XXXXXX").string();
        // mkdtemp writes the unique name over the six X's in the buffer, hence the mutable
        // tmpl.data(); dir takes its own copy, which the destructor needs.
        dir = mkdtemp(tmpl.data());
        eng::Prefs::Open(dir);
        eng::Resources::SetRoot(PINTU_ASSETS);
        eng::Log::SetQuiet(true);
    }
    ~Setup() {
        eng::Prefs::Close();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
};
Setup& setup() {
    // Built by whichever benchmark calls first and kept until exit; later calls, including a
    // benchmark's own repeated runs, get the same object.
    static Setup s;
    return s;
}

void LoadShippedTables(benchmark::State& state) {
    setup();
    for (auto _ : state) {
        TableManager::Init();
        benchmark::DoNotOptimize(TableManager::allDics.size());
    }
}
BENCHMARK(LoadShippedTables)->Unit(benchmark::kMicrosecond);

void ParseStringTable(benchmark::State& state) {
    setup();
    // Read outside the loop so that only parsing is timed; text has to outlive the views made on
    // it.
    std::string text = *eng::Resources::ReadText("Config/zhhans.txt");
    for (auto _ : state) {
        auto dic = ByteReader(std::string_view(text)).ReadDictionary();
        benchmark::DoNotOptimize(dic.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseStringTable)->Unit(benchmark::kMicrosecond);

void StageLookup(benchmark::State& state) {
    setup();
    TableManager::Init();
    int id = 0;
    for (auto _ : state) {
        // Cycles through ids 1 to 40: id 0 asks for 1, 39 for 40, and 40 for 1 again.
        auto s = TableManager::GetConfig<StageTbl, StageConfig>(id++ % 40 + 1);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(StageLookup);

void SettingLookup(benchmark::State& state) {
    setup();
    TableManager::Init();
    for (auto _ : state) benchmark::DoNotOptimize(Config::Get<float>("FeedAdDelaySeconds", 1.2f));
}
BENCHMARK(SettingLookup);

}  // namespace

BENCHMARK_MAIN();
