#pragma once
// The stage in progress, kept in the preference store beside the player record (its own key, so
// the record's form stays as it is): which stage, the tiles' arrangement, the time left, the extra
// time bought and the hints used. Written on every move and every few seconds while a stage runs,
// read once at the next start to reopen the board as it was, cleared when the stage ends.
#include <optional>
#include <string>
#include <vector>

#include "engine/Json.h"

struct SavedStage {
    int stageId = 0;
    int Horizontal = 0;
    int Vertical = 0;
    // tiles[k] is the tile shown in cell k.
    std::vector<int> tiles;
    float timeLeft = 0;
    int extraTimeBought = 0;
    int hintsUsed = 0;
    // Seconds played so far (for the best time).
    float playedSeconds = 0;
    // The player's own photo played, empty on a stage of the table (saves before it have none).
    std::string photoId;
    PINTU_JSON(SavedStage, stageId, Horizontal, Vertical, tiles, timeLeft, extraTimeBought, hintsUsed,
               playedSeconds, photoId)
};

class StageSave {
  public:
    static constexpr char kKey[] = "Stage38qmdvw";
    // A stage is written at least this often while it runs (and on every move).
    static constexpr float kSaveEverySeconds = 5;

    static bool Save(const SavedStage& stage);
    // The stored stage, or none (nothing stored, or a stored text that does not read: logged and
    // cleared).
    static std::optional<SavedStage> Load();
    static void Clear();

    // Whether a stored stage can be played on a grid of horizontal x vertical: the same size,
    // every tile once, times that are real numbers. False with the reason otherwise.
    static bool Fits(const SavedStage& stage, int horizontal, int vertical, std::string* why);
};
