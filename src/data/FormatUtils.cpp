/*
 * Turns amounts into display text, flooring some first because the formatter rounds.
 */
#include "data/FormatUtils.h"

#include <cmath>

#include "data/Utils.h"
#include "engine/Format.h"

std::string FormatUtils::Money(float money) {
    if (money < 100000.0f) return eng::ToText(money);
    float m = std::floor(money / 10000.0f * 10.0f) / 10.0f;
    return eng::Format("{0:0.0}万", m);
}

std::string FormatUtils::Percent(float percent) {
    // Without the floor, 99.97 would read "100.0"; here it gives "99.9".
    return eng::Format("{0:0.0}", std::floor(percent * 10.0f) / 10.0f);
}

std::string FormatUtils::Rmb(float rmb) {
    return Utils::Rmb(rmb);
}

std::string FormatUtils::GetRmb(int64_t money) {
    // Cast before dividing keeps the fraction: 12345 gives "1.23".
    return eng::FormatValue(eng::FormatArg(static_cast<float>(money) / 10000.0f), "0.00");
}
