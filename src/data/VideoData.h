#pragma once
#include "engine/Json.h"

// One daily-video progress bar; id is its 1-based position and the daily-video table's row id.
class VideoData {
  public:
    int id = 0;
    float Progress = 0;
    bool Finished = false;

    PINTU_JSON(VideoData, id, Progress, Finished)
};
