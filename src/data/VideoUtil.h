#pragma once
#include "data/VideoData.h"

// The daily-video progress bars.
class VideoUtil {
  public:
    // A fresh bar for daily-video row id.
    static VideoData GenerateData(int id);
    // Progress one daily video adds to bar id standing at prog: the row's step for that stretch
    // of the bar, times a random factor from 0.8 to 1.2; 0 when the table has no such row.
    static float RandomAddProg(int id, float prog);
};
