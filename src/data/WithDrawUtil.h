#pragma once
#include "tables/WithDrawConfig.h"

// Rules of the withdrawal tiers, looked up in the withdrawal table by tier id.
class WithDrawUtil {
  public:
    // The tier opens once the player's level is above its condStage; false for an unknown tier.
    static bool CanUnlock(int id, int level);
    static bool CanUnlock(const WithDrawConfig* cfg, int level);
    // Whether claiming the tier sends a payout request to the server (withDrawFlag other than 1).
    static bool canWithDraw(int id);
    // Coins the tier costs; 0 for an unknown tier.
    static int needCoin(int id);
};
