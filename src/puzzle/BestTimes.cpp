/*
 * Keeps the solve times as one JSON list under a single preference key, read afresh on each call.
 * Record changes the list in memory and writes it back only for a new or faster time. It updates
 * an existing entry rather than adding a second one for the stage, which suits Best, as that stops
 * at the first match.
 */
#include "puzzle/BestTimes.h"

#include <algorithm>
#include <cstdio>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace {
struct StoredTimes {
    std::vector<BestTimes::Entry> times;
    PINTU_JSON(StoredTimes, times)
};
}  // namespace

std::vector<BestTimes::Entry> BestTimes::load() {
    std::string text = eng::Prefs::GetString(kKey);
    StoredTimes stored;
    std::string error;
    if (!text.empty() && !eng::FromJson(text, stored, &error))
        eng::Log::Error("BestTimes: the stored times are not readable: " + error);
    return stored.times;
}

int BestTimes::Best(int stageId) {
    for (const Entry& e : load())
        if (e.stageId == stageId) return e.seconds;
    return -1;
}

int BestTimes::Record(int stageId, int seconds) {
    seconds = std::max(seconds, 0);
    StoredTimes stored{load()};
    // A store that cannot be read answers no times; writing then would drop the others.
    const bool readFailed = eng::Prefs::LastReadFailed();
    auto it = std::find_if(stored.times.begin(), stored.times.end(),
                           [&](const Entry& e) { return e.stageId == stageId; });
    // With 80 stored, a solve in 95 returns 80 and writes nothing, while 70 replaces it.
    if (it != stored.times.end() && it->seconds <= seconds) return it->seconds;
    if (it == stored.times.end())
        stored.times.push_back({stageId, seconds});
    else
        it->seconds = seconds;
    if (!readFailed) eng::Prefs::SetString(kKey, eng::ToJson(stored));
    return seconds;
}

std::string BestTimes::Format(int seconds) {
    seconds = std::max(seconds, 0);
    char buf[32];
    // 125 seconds gives "2:05".
    std::snprintf(buf, sizeof buf, "%d:%02d", seconds / 60, seconds % 60);
    return buf;
}
