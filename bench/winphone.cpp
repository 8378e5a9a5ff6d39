// The turntable draw and the round advance over a pool of a thousand records.
#include <benchmark/benchmark.h>

#include <string>

#include "data/WinPhoneData.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "tables/TableManager.h"
#include "tables/WinPhoneMiscTbl.h"
#include "tables/WinPhoneTurntableRewardsTbl.h"

namespace {

constexpr int kRecords = 1000;

// Round 1 of a thousand cells of mixed kinds, weights and caps; round 2 so that round 1 can end.
std::shared_ptr<WinPhoneTurntableRewardsTbl> bigPool() {
    eng::Log::SetQuiet(true);
    eng::Random::Seed(1);
    TableManager::RefreshTbl("WinPhoneMisc",
                             R"([{"huaWeiChipMax":95,"RMBChipMax":98,"signPhoneChipStr":"10,5,5,3,3,2,2"}])");
    std::string text = "[";
    for (int k = 0; k < kRecords; ++k) {
        int type = 1 + k % 3;
        text += std::string(k ? "," : "") + "{\"round\":1,\"rewardIndex\":" + std::to_string(k) +
                ",\"rewardType\":" + std::to_string(type) +
                ",\"rewardName\":\"r\",\"count\":1,\"weight\":" + std::to_string(1 + k % 17) +
                ",\"maxDrawCount\":" + std::to_string(k % 5 == 0 ? -1 : 3) + "}";
    }
    text +=
        R"(,{"round":2,"rewardIndex":0,"rewardType":3,"rewardName":"r","count":1,"weight":1,"maxDrawCount":-1}])";
    TableManager::RefreshTbl("WinPhoneTurntableRewards", text);
    WinPhoneMiscTbl::MAX_ROUND = 3;
    return TableManager::GetTable<WinPhoneTurntableRewardsTbl>();
}

// Every cell of the round drawn once (state.range(0) == 1) or not at all.
WinPhoneData player(bool everyCellDrawn) {
    WinPhoneData d;
    d.Init();
    d.PhoneChipCount = 40;
    d.RMBChipCount = 40;
    if (everyCellDrawn)
        for (int k = 0; k < kRecords; ++k) d.ChangeWinPhoneDrawCount(k, 1);
    return d;
}

void TurntableDraw(benchmark::State& state) {
    auto tbl = bigPool();
    WinPhoneData d = player(state.range(0) == 1);
    for (auto _ : state) benchmark::DoNotOptimize(tbl->RandomTurntableReward(d));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TurntableDraw)->Arg(0)->Arg(1);

// The whole round is checked and found still open at its last record (the longest walk).
void RoundAdvanceCheck(benchmark::State& state) {
    auto tbl = bigPool();
    WinPhoneData d = player(true);
    for (auto& e : d.DrawCountList)
        if (e.Id % 5 != 0) e.Count = 3;
    d.DrawCountList.back().Count = 2;
    for (auto _ : state) benchmark::DoNotOptimize(tbl->UpdateTurntableRewardPoolRound(d));
    if (d.CurrentRound != 1) state.SkipWithError("the round advanced");
}
BENCHMARK(RoundAdvanceCheck);

}  // namespace

BENCHMARK_MAIN();
