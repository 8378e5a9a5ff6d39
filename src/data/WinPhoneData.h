#pragma once
#include <string>
#include <vector>

#include "data/WinPhoneDrawCount.h"
#include "engine/DateTime.h"
#include "engine/Json.h"

class PlayerData;
struct WinPhoneTurntableRewardsConfig;

// The player's win-a-phone state: sign-in chips, turntable spins, chip counts and the round.
// Nothing here saves: the caller saves the player record.
class WinPhoneData {
  public:
    static constexpr const char* kTimePattern = "yyyy-MM-dd HH:mm:ss";
    static constexpr int kChipLimit = 99;
    static constexpr int kLevelsPerSpin = 5;

    std::string LastSignTime;  // "yyyy-MM-dd HH:mm:ss"
    int HasSignCount = 0;
    int PlayCount = 0;
    int PhoneChipCount = 0;
    int RMBChipCount = 0;
    int CurrentRound = 0;
    std::vector<WinPhoneDrawCount> DrawCountList;

    // A new record: round 1, nothing drawn, and a last sign-in of yesterday so today can be signed.
    void Init();

    // The last sign-in; the earliest date-time (logged) when the stored text cannot be read, so that
    // a damaged record still offers today's sign-in.
    eng::DateTime GetLastSignTime() const;
    void SetLastSignTime(eng::DateTime time);
    // Records today's sign-in paying chip phone chips. The caller checks the day and the calendar.
    void Sign(int chip);
    // Spins still available at that stage number: one per five stages cleared, less those used.
    int GetRemainPlayCount(int curItemLevel) const;
    // Counts the spin, adds the chips of a chip reward, and counts the draw of its cell.
    void DoPlay(const WinPhoneTurntableRewardsConfig& reward, PlayerData* playerInfo = nullptr);
    void ChangeWinPhoneDrawCount(int id, int count);
    // Next round, when there is one: the draw counts start over. True when it moved.
    bool UpdateRewardPool();

    PINTU_JSON(WinPhoneData, LastSignTime, HasSignCount, PlayCount, PhoneChipCount, RMBChipCount,
               CurrentRound, DrawCountList)
};
