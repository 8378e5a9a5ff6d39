#pragma once
// The home page's rules apart from its widgets: the stage-preview carousel, the stage id a preview
// shows, the withdrawal progress and the energy line.
#include <string>

class MainPageRules {
  public:
    // Preview offsets run from 0 (the stage the player is on) to kLastPreview stages ahead.
    static constexpr int kLastPreview = 5;

    // The stage record id for a stage number: past the end of the table the ids wrap to the first
    // records again; an empty table gives the number itself.
    static int GetStageID(int stage, int count);

    // The preview offset. next()/pre() move it and say whether the panel needs refreshing.
    struct Carousel {
        int curStage = 0;
        bool next();
        bool pre();
        bool showNext() const { return curStage < kLastPreview; }
        bool showPre() const { return curStage > 0; }
    };

    // Progress towards the current withdrawal tier, 0 … 1: 1 unless the tier and the player's
    // record for it exist and the tier is not yet taken.
    static float WithDrawProgress(bool tierFound, bool recordFound, bool finished, int adCoin, int needCoin);
    // The progress in percent, two decimals at most, ties to even ("37.5%", "100%").
    static std::string ProgressText(float progress);

    // Whole seconds to the next energy point, ties to even (never below 0).
    static int EnergySeconds(float secondsToNext);
};
