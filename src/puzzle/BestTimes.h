#pragma once
// The fastest time each stage was solved in, kept in the preference store (its own key).
#include <string>
#include <vector>

#include "engine/Json.h"

class BestTimes {
  public:
    static constexpr char kKey[] = "BestTimes38qmdvw";

    struct Entry {
        int stageId = 0;
        int seconds = 0;
        PINTU_JSON(Entry, stageId, seconds)
    };

    // The best time of a stage in whole seconds, or -1 when it was never solved.
    static int Best(int stageId);
    // Records a solve and answers the best time after it.
    static int Record(int stageId, int seconds);
    // "m:ss" (minutes not capped: 75:04).
    static std::string Format(int seconds);

  private:
    static std::vector<Entry> load();
};
