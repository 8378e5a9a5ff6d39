/*
 * Creates empty progress bars and works out how much a video adds, leaving the addition itself to
 * the caller.
 */
#include "data/VideoUtil.h"

#include "engine/Random.h"
#include "tables/TableManager.h"
#include "tables/WithDrawVideoTbl.h"

VideoData VideoUtil::GenerateData(int id) {
    VideoData v;
    v.id = id;
    v.Progress = 0;
    v.Finished = false;
    return v;
}

float VideoUtil::RandomAddProg(int id, float prog) {
    auto table = TableManager::GetTable<WithDrawVideoTbl>();
    const WithDrawVideoConfig* row = table ? table->GetConfig(id) : nullptr;
    if (!row) return 0;
    // Each limit belongs to the lower stretch: 0.3 still uses firstDegree, while 0.5 uses
    // secondDegree.
    float step = prog <= 0.3f   ? row->firstDegree
                 : prog <= 0.6f ? row->secondDegree
                 : prog <= 0.9f ? row->thirdDegree
                                : row->fourthDegree;
    return step * eng::Random::RangeFloat(0.8f, 1.2f);
}
