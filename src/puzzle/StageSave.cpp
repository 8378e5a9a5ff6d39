/*
 * Keeps a single stage as JSON text under one preference key. Load only proves that the text
 * parses, so its result has to pass Fits, with the grid of the stage, before the tiles are used as
 * indexes.
 */
#include "puzzle/StageSave.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Prefs.h"

bool StageSave::Save(const SavedStage& stage) {
    return eng::Prefs::SetString(kKey, eng::ToJson(stage));
}

std::optional<SavedStage> StageSave::Load() {
    std::string text = eng::Prefs::GetString(kKey);
    if (text.empty()) return std::nullopt;
    SavedStage stage;
    std::string error;
    if (!eng::FromJson(text, stage, &error)) {
        eng::Log::Error("StageSave: the saved stage is not readable and is dropped: " + error);
        // Dropped here so that the next Load finds nothing instead of logging the same error
        // again.
        Clear();
        return std::nullopt;
    }
    return stage;
}

void StageSave::Clear() {
    if (eng::Prefs::HasKey(kKey)) eng::Prefs::DeleteKey(kKey);
}

bool StageSave::Fits(const SavedStage& stage, int horizontal, int vertical, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (stage.Horizontal != horizontal || stage.Vertical != vertical)
        return fail("the board was " + std::to_string(stage.Horizontal) + "x" +
                    std::to_string(stage.Vertical) + ", the stage is " + std::to_string(horizontal) + "x" +
                    std::to_string(vertical));
    const size_t n = static_cast<size_t>(horizontal) * static_cast<size_t>(vertical);
    // With exactly n tiles, all in range and none repeated, each tile must occur once. On a 3x2
    // grid, 0 1 2 3 4 4 fails at the second 4.
    if (stage.tiles.size() != n)
        return fail(std::to_string(stage.tiles.size()) + " tiles for " + std::to_string(n) + " cells");
    std::vector<char> seen(n, 0);
    for (int t : stage.tiles) {
        // The range tests come first because t then indexes seen.
        if (t < 0 || static_cast<size_t>(t) >= n || seen[static_cast<size_t>(t)])
            return fail("tile " + std::to_string(t) + " is out of range or shown twice");
        seen[static_cast<size_t>(t)] = 1;
    }
    // NaN passes a "< 0" test, hence isfinite.
    if (!std::isfinite(stage.timeLeft) || stage.timeLeft < 0) return fail("the time left is not a time");
    if (!std::isfinite(stage.playedSeconds) || stage.playedSeconds < 0)
        return fail("the time played is not a time");
    if (stage.extraTimeBought < 0 || stage.hintsUsed < 0) return fail("negative counts");
    return true;
}
