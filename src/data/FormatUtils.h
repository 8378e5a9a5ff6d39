#pragma once
// Number and money texts of the reward screens.
#include <cstdint>
#include <string>

class FormatUtils {
  public:
    // Plain below 100 000, else tenths of 万 truncated: 123456 -> "12.3万".
    static std::string Money(float money);
    // Truncated to one decimal, no percent sign.
    static std::string Percent(float percent);
    // Money truncated to whole cents (as Utils::Rmb).
    static std::string Rmb(float rmb);
    // Ten-thousandths of a yuan to yuan with two decimals.
    static std::string GetRmb(int64_t money);
};
