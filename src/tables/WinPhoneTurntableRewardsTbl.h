#pragma once
// Win-a-phone turntable pools, by round.
#include <string>

#include "tables/TableClass.h"
#include "tables/WinPhoneTurntableRewardsConfig.h"

class WinPhoneTurntableRewardsTbl : public TableClass<WinPhoneTurntableRewardsConfig> {
  public:
    static constexpr const char* kClassName = "WinPhoneTurntableRewardsTbl";
    const char* ClassName() const override { return kClassName; }
};
