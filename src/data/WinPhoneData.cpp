/*
 * Keeps the sign-in, spin and chip counters of one player record. Sign and DoPlay both pay chips
 * through one capped helper, and DoPlay also records which cell was drawn. Those draw counts last
 * until UpdateRewardPool opens the next round; chips and used spins carry over.
 */
#include "data/WinPhoneData.h"

#include <algorithm>
#include <cstdint>

#include "data/MyMath.h"
#include "engine/Log.h"
#include "tables/WinPhoneMiscTbl.h"
#include "tables/WinPhoneTurntableRewardsConfig.h"

namespace {
// Chip counts stay within 0 to 99 whatever a table pays.
int addChips(int have, int add) {
    // The sum is made in 64 bits so it cannot overflow before the clamp: 98 + 5 gives 103, stored
    // as 99.
    return static_cast<int>(std::clamp<int64_t>(int64_t{have} + add, 0, WinPhoneData::kChipLimit));
}
}  // namespace

void WinPhoneData::Init() {
    CurrentRound = 1;
    DrawCountList.clear();
    SetLastSignTime(eng::Clock::Now().AddDays(-1));
}

eng::DateTime WinPhoneData::GetLastSignTime() const {
    if (auto t = eng::DateTime::ParseExact(LastSignTime, kTimePattern)) return *t;
    eng::Log::Error("WinPhoneData: LastSignTime \"" + LastSignTime + "\" is not a date; today can be signed");
    return eng::DateTime::MinValue();
}

void WinPhoneData::SetLastSignTime(eng::DateTime time) {
    LastSignTime = time.Format(kTimePattern);
}

void WinPhoneData::Sign(int chip) {
    SetLastSignTime(eng::Clock::Now());
    HasSignCount = MyMath::AddClamped(HasSignCount, 1);
    PhoneChipCount = addChips(PhoneChipCount, chip);
}

int WinPhoneData::GetRemainPlayCount(int curItemLevel) const {
    // The current stage is not yet cleared, hence the minus one: stage 11 gives 10 / 5 = 2 spins,
    // and stage 5 gives none.
    int64_t left = (int64_t{curItemLevel} - 1) / kLevelsPerSpin - PlayCount;
    return static_cast<int>(std::clamp<int64_t>(left, 0, INT32_MAX));
}

void WinPhoneData::DoPlay(const WinPhoneTurntableRewardsConfig& reward, PlayerData*) {
    PlayCount = MyMath::AddClamped(PlayCount, 1);
    if (reward.rewardType == WinPhoneMiscTbl::RMB_CHIP) {
        RMBChipCount = addChips(RMBChipCount, reward.count);
    } else if (reward.rewardType == WinPhoneMiscTbl::HUAWEI_CHIP) {
        PhoneChipCount = addChips(PhoneChipCount, reward.count);
    }
    // Counted for every reward type, including those that pay no chips here.
    ChangeWinPhoneDrawCount(reward.rewardIndex, 1);
}

void WinPhoneData::ChangeWinPhoneDrawCount(int id, int count) {
    for (auto& e : DrawCountList)
        if (e.Id == id) {
            e.Count = MyMath::AddClamped(e.Count, count);
            return;
        }
    DrawCountList.emplace_back(id, count);
}

bool WinPhoneData::UpdateRewardPool() {
    // In the last round the draw counts stay untouched.
    if (CurrentRound >= WinPhoneMiscTbl::MAX_ROUND) return false;
    ++CurrentRound;
    DrawCountList.clear();
    return true;
}
