#include "data/WithDrawUtil.h"

#include <vector>

const WithDrawTierRow* WithDrawUtil::find(int id) {
    // Rows are read afresh so a table refreshed at start-up is the one consulted.
    static std::vector<WithDrawTierRow> rows;
    rows = DataManagerLinks::withDrawTiers();
    for (const auto& r : rows)
        if (r.id == id) return &r;
    return nullptr;
}

bool WithDrawUtil::CanUnlock(int id, int level) {
    return CanUnlock(find(id), level);
}

bool WithDrawUtil::CanUnlock(const WithDrawTierRow* cfg, int level) {
    return cfg && cfg->condStage < level;
}

bool WithDrawUtil::canWithDraw(int id) {
    const WithDrawTierRow* cfg = find(id);
    return cfg && cfg->withDrawFlag != 1;
}

int WithDrawUtil::needCoin(int id) {
    const WithDrawTierRow* cfg = find(id);
    return cfg ? cfg->needCoin : 0;
}
