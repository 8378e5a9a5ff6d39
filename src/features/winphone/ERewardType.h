#pragma once

// What the reward dialog shows a gain as.
enum class ERewardType {
    Energy = 0,
    Money = 1,
    MaxLevel = 2,
    WinPhone_PhoneChip = 3,
    WinPhone_MoneyChip = 4,
};
