#pragma once
// Win-a-phone settings (first record only): the chip ceilings and the sign-in calendar.
#include <string>
#include <string_view>
#include <vector>

#include "tables/TableClass.h"
#include "tables/WinPhoneMiscConfig.h"

class WinPhoneMiscTbl : public TableClass<WinPhoneMiscConfig> {
  public:
    static constexpr const char* kClassName = "WinPhoneMiscTbl";
    const char* ClassName() const override { return kClassName; }

    // Reward types of the turntable records.
    static constexpr int HUAWEI_CHIP = 1;
    static constexpr int RMB_CHIP = 2;
    static constexpr int ENERGY = 3;
    // The last turntable round; raised to the highest round of the reward table when its pools are
    // first built, never lowered. Process-wide.
    static inline int MAX_ROUND = 3;

    // The parsed calendar (phone chips per sign-in day, day 1 first), filled on first use.
    std::vector<int> SignPhoneChipList;

    // The first record, or null (logged) when the table is empty.
    const WinPhoneMiscConfig* First() const;
    const std::vector<int>& GetSignPhoneChipList();
    // Phone chips paid by the first hasSignCount sign-in days.
    int GetSignPhoneCount(int hasSignCount);

    bool Parse(std::string_view wrapped, bool* malformed, std::string* error) override;
};
