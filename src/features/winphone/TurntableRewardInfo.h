/*
 * Carries a reward's type, name and amount; the name is taken by value and moved in.
 */
#pragma once
#include <string>
#include <utility>

// What one turntable cell shows.
class TurntableRewardInfo {
  public:
    std::string rewardName;
    int rewardType = 0;
    int count = 0;

    TurntableRewardInfo(int type, std::string name, int amount)
        : rewardName(std::move(name)), rewardType(type), count(amount) {}
};
