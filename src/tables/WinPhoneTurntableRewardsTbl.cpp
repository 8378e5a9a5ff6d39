#include "tables/WinPhoneTurntableRewardsTbl.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_map>

#include "data/WinPhoneData.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "tables/TableManager.h"
#include "tables/WinPhoneMiscTbl.h"

namespace {

// The draw counts of the current round by cell: a plain scan for the usual eight cells, a table by
// cell number for long lists (or a hash for cell numbers far apart).
class DrawCounts {
  public:
    static constexpr int kNone = -1;
    explicit DrawCounts(const std::vector<WinPhoneDrawCount>& list) : _list(list) {
        if (list.size() <= 16) return;
        int top = 0;
        bool dense = true;
        for (const auto& e : list) {
            if (e.Id < 0 || e.Id > 65535) dense = false;
            top = std::max(top, e.Id);
        }
        if (dense) {
            _dense.assign(static_cast<size_t>(top) + 1, kNone);
            for (size_t i = 0; i < list.size(); ++i)
                if (_dense[list[i].Id] == kNone) _dense[list[i].Id] = static_cast<int>(i);
        } else {
            for (const auto& e : list) _index.emplace(e.Id, &e);
        }
    }
    const WinPhoneDrawCount* find(int id) const {
        if (!_dense.empty()) {
            if (id < 0 || id >= static_cast<int>(_dense.size()) || _dense[id] == kNone) return nullptr;
            return &_list[_dense[id]];
        }
        if (!_index.empty()) {
            auto it = _index.find(id);
            return it == _index.end() ? nullptr : it->second;
        }
        for (const auto& e : _list)
            if (e.Id == id) return &e;
        return nullptr;
    }

  private:
    const std::vector<WinPhoneDrawCount>& _list;
    std::vector<int> _dense;  // position in the list by cell number
    std::unordered_map<int, const WinPhoneDrawCount*> _index;
};

}  // namespace

const std::map<int, std::vector<WinPhoneTurntableRewardsConfig>>&
WinPhoneTurntableRewardsTbl::GetTurntableRewardsMap() {
    if (!TurntableRewardsMap.empty()) return TurntableRewardsMap;
    for (const auto& r : list) {
        TurntableRewardsMap[r.round].push_back(r);
        if (r.round > WinPhoneMiscTbl::MAX_ROUND) WinPhoneMiscTbl::MAX_ROUND = r.round;
    }
    return TurntableRewardsMap;
}

const std::vector<WinPhoneTurntableRewardsConfig>& WinPhoneTurntableRewardsTbl::GetPool(int round) {
    static const std::vector<WinPhoneTurntableRewardsConfig> kNone;
    const auto& pools = GetTurntableRewardsMap();
    auto it = pools.find(round);
    if (it == pools.end()) {
        eng::Log::Error("WinPhoneTurntableRewardsTbl: no turntable pool for round " + std::to_string(round));
        return kNone;
    }
    return it->second;
}

WinPhoneTurntableRewardsTbl::Ceilings WinPhoneTurntableRewardsTbl::ceilingsFor(const WinPhoneData& data) {
    Ceilings c;
    auto misc = TableManager::GetTable<WinPhoneMiscTbl>();
    if (!misc) return c;  // ceilings of 0: every chip reward is withheld, energy still pays
    if (const WinPhoneMiscConfig* cfg = misc->First()) {
        c.phoneMax = cfg->huaWeiChipMax;
        c.rmbMax = cfg->RMBChipMax;
    }
    c.signedPhoneChips = misc->GetSignPhoneCount(data.HasSignCount);
    return c;
}

bool WinPhoneTurntableRewardsTbl::chipIsFull(const WinPhoneTurntableRewardsConfig& reward,
                                             const WinPhoneData& data, const Ceilings& c) {
    // In 64 bits: odd counts in a table must not wrap a sum round to "not full".
    switch (reward.rewardType) {
        case WinPhoneMiscTbl::HUAWEI_CHIP:
            return int64_t{data.PhoneChipCount} - c.signedPhoneChips + reward.count >= c.phoneMax;
        case WinPhoneMiscTbl::RMB_CHIP:
            return int64_t{data.RMBChipCount} + reward.count >= c.rmbMax;
        default:
            return false;
    }
}

bool WinPhoneTurntableRewardsTbl::ChipIsFull(const WinPhoneTurntableRewardsConfig& reward,
                                             const WinPhoneData& winPhoneData) const {
    return chipIsFull(reward, winPhoneData, ceilingsFor(winPhoneData));
}

std::optional<WinPhoneTurntableRewardsConfig> WinPhoneTurntableRewardsTbl::RandomTurntableReward(
    const WinPhoneData& winPhoneData) {
    const auto& pool = GetPool(winPhoneData.CurrentRound);
    const Ceilings c = ceilingsFor(winPhoneData);
    const DrawCounts counts(winPhoneData.DrawCountList);
    // Each eligible record owns the stretch (total before it, total with it] of the sum of weights;
    // a record of weight 0 owns nothing and is never drawn.
    std::vector<std::pair<int64_t, const WinPhoneTurntableRewardsConfig*>> ends;
    int64_t total = 0;
    for (const auto& r : pool) {
        if (r.weight <= 0) continue;
        if (chipIsFull(r, winPhoneData, c)) continue;
        const WinPhoneDrawCount* drawn = counts.find(r.rewardIndex);
        if (r.maxDrawCount >= 0 && (drawn ? drawn->Count : 0) >= r.maxDrawCount) continue;
        total += r.weight;
        ends.emplace_back(total, &r);
    }
    if (ends.empty()) return std::nullopt;
    // The sum of a pool's int weights may pass the range of one RandomRange call.
    int64_t pick;
    if (total <= INT32_MAX) {
        pick = RandomRange(1, static_cast<int>(total));
    } else {
        pick = std::uniform_int_distribution<int64_t>(1, total)(eng::Random::Engine());
    }
    auto it = std::lower_bound(ends.begin(), ends.end(), pick,
                               [](const auto& e, int64_t v) { return e.first < v; });
    return *it->second;
}

bool WinPhoneTurntableRewardsTbl::UpdateTurntableRewardPoolRound(WinPhoneData& winPhoneData) {
    if (winPhoneData.CurrentRound >= WinPhoneMiscTbl::MAX_ROUND) return false;
    if (winPhoneData.DrawCountList.empty()) return false;
    const auto& pool = GetPool(winPhoneData.CurrentRound);
    const Ceilings c = ceilingsFor(winPhoneData);
    const DrawCounts counts(winPhoneData.DrawCountList);
    for (const auto& r : pool) {
        // Records that can no longer be drawn hold nothing open: capped at 0, of weight 0, or full.
        if (r.maxDrawCount == 0 || r.weight <= 0) continue;
        if (chipIsFull(r, winPhoneData, c)) continue;
        const WinPhoneDrawCount* drawn = counts.find(r.rewardIndex);
        if (!drawn) return false;
        if (drawn->Count < r.maxDrawCount) return false;
    }
    return winPhoneData.UpdateRewardPool();
}

int WinPhoneTurntableRewardsTbl::RandomRange(int from, int to) {
    return eng::Random::Range(from, to);
}

bool WinPhoneTurntableRewardsTbl::Parse(std::string_view wrapped, bool* malformed, std::string* error) {
    TurntableRewardsMap.clear();
    return TableClass::Parse(wrapped, malformed, error);
}
