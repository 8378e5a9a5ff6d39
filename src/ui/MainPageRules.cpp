#include "ui/MainPageRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

int MainPageRules::GetStageID(int stage, int count) {
    if (count <= 0) return stage;
    int id = stage % count;
    // A negative remainder (a broken level) is brought into the table as well.
    if (id < 0) id += count;
    return id == 0 ? count : id;
}

bool MainPageRules::Carousel::next() {
    if (curStage + 1 <= kLastPreview) {
        ++curStage;
        return true;
    }
    curStage = kLastPreview;
    return false;
}

bool MainPageRules::Carousel::pre() {
    if (curStage - 1 >= 0) {
        --curStage;
        return true;
    }
    curStage = 0;
    return false;
}

float MainPageRules::WithDrawProgress(bool tierFound, bool recordFound, bool finished, int adCoin,
                                      int needCoin) {
    float p = 1;
    if (tierFound && recordFound && !finished) {
        // A tier that needs nothing is reachable at once (and no division by zero).
        p = needCoin > 0 ? static_cast<float>(adCoin) / static_cast<float>(needCoin) : 1.f;
    }
    if (!(p >= 0)) p = 0;
    return std::min(p, 1.f);
}

std::string MainPageRules::ProgressText(float progress) {
    double percent = static_cast<double>(progress * 100.f);
    // Rounded to 2 decimals with ties to even, as money-like figures are shown.
    double r = std::nearbyint(percent * 100) / 100;
    if (!std::isfinite(r)) r = 0;
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, r);
    std::string s(buf, res.ptr);
    if (s == "-0") s = "0";
    return s + "%";
}

int MainPageRules::EnergySeconds(float secondsToNext) {
    if (!std::isfinite(secondsToNext) || secondsToNext <= 0) return 0;
    double r = std::nearbyint(static_cast<double>(secondsToNext));
    return r > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(r);
}
