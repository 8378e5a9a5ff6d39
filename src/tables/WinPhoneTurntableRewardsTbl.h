#pragma once
// Win-a-phone turntable pools, by round: the weighted draw with its per-round caps and chip
// ceilings, and the advance from one round to the next.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/TableClass.h"
#include "tables/WinPhoneTurntableRewardsConfig.h"

class WinPhoneData;
class WinPhoneMiscTbl;

class WinPhoneTurntableRewardsTbl : public TableClass<WinPhoneTurntableRewardsConfig> {
  public:
    static constexpr const char* kClassName = "WinPhoneTurntableRewardsTbl";
    const char* ClassName() const override { return kClassName; }

    // Round -> that round's records in table order, filled on first use.
    std::map<int, std::vector<WinPhoneTurntableRewardsConfig>> TurntableRewardsMap;

    const std::map<int, std::vector<WinPhoneTurntableRewardsConfig>>& GetTurntableRewardsMap();
    // The pool of one round; empty (logged) when the table has none for it.
    const std::vector<WinPhoneTurntableRewardsConfig>& GetPool(int round);

    // Whether granting this chip reward would bring its count to the ceiling or above. Only chips
    // won on the turntable count against the phone-chip ceiling.
    bool ChipIsFull(const WinPhoneTurntableRewardsConfig& reward, const WinPhoneData& winPhoneData) const;
    // One record of the current round's pool, each eligible record with a chance proportional to
    // its weight; none when no record can be drawn (full, capped, or of weight 0).
    std::optional<WinPhoneTurntableRewardsConfig> RandomTurntableReward(const WinPhoneData& winPhoneData);
    // Moves to the next round once every record that can still be drawn this round has been drawn
    // up to its cap (uncapped ones at least once). True when it advanced.
    bool UpdateTurntableRewardPoolRound(WinPhoneData& winPhoneData);

    // Uniform in [from, to], both included, from the game's random source (--seed fixes it).
    static int RandomRange(int from, int to);

    bool Parse(std::string_view wrapped, bool* malformed, std::string* error) override;

  private:
    // The ceilings read once per call instead of once per record.
    struct Ceilings {
        int phoneMax = 0;
        int rmbMax = 0;
        int signedPhoneChips = 0;
    };
    static Ceilings ceilingsFor(const WinPhoneData& data);
    static bool chipIsFull(const WinPhoneTurntableRewardsConfig& reward, const WinPhoneData& data,
                           const Ceilings& c);
    static int drawnCount(const WinPhoneData& data, int rewardIndex);
};
