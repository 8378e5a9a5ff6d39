#include "data/WithDrawUtil.h"

#include "tables/TableManager.h"
#include "tables/WithDrawTbl.h"

namespace {

// Read afresh each time, so a table refreshed at start-up is the one consulted.
const WithDrawConfig* find(int id) {
    auto table = TableManager::GetTable<WithDrawTbl>();
    return table ? table->GetConfig(id) : nullptr;
}

}  // namespace

bool WithDrawUtil::CanUnlock(int id, int level) {
    return CanUnlock(find(id), level);
}

bool WithDrawUtil::CanUnlock(const WithDrawConfig* cfg, int level) {
    return cfg && cfg->condStage < level;
}

bool WithDrawUtil::canWithDraw(int id) {
    const WithDrawConfig* cfg = find(id);
    return cfg && cfg->withDrawFlag != 1;
}

int WithDrawUtil::needCoin(int id) {
    const WithDrawConfig* cfg = find(id);
    return cfg ? cfg->needCoin : 0;
}
