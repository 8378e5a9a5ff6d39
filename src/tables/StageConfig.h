#pragma once
// One stage: its number, picture, title and grid.
#include <string>

#include "engine/Json.h"

struct StageConfig {
    int ID = 0;
    int BookID = 0;  // picture "puzzle/pic_pt_{BookID}"
    std::string StageName;
    int Horizontal = 0;
    int Vertical = 0;
    PINTU_JSON(StageConfig, ID, BookID, StageName, Horizontal, Vertical)
};
