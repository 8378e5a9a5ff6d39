#pragma once

// Spins left and chip counts as the win-a-phone screen shows them.
class WinPhoneBaseInfo {
  public:
    int remainPlayCount = 0;
    int huaWeiChipCount = 0;
    int RMBChipCount = 0;

    WinPhoneBaseInfo() = default;
    WinPhoneBaseInfo(int remain, int phoneChips, int rmbChips)
        : remainPlayCount(remain), huaWeiChipCount(phoneChips), RMBChipCount(rmbChips) {}
};
