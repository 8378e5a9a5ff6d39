#pragma once
// The game's configuration tables as the server needs them: the withdrawal tiers (the same
// WithDraw table the game ships) and the table-list document served to clients that update
// their tables. Read once at start-up from the tables folder.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lib/Wire.h"

namespace srv {

struct Tier {
    int id = 0;
    int condStage = 0;
    int needCoin = 0;
    double rmb = 0;
    int withDrawFlag = 0;  // 1: the game completes the claim itself and never sends it
};

// What the withdrawal rules look at, read inside the claim's transaction.
struct PlayerState {
    Figures figures;
    bool bound = false;
    std::set<int> claimed;
};

// Why a claim is refused; nullopt from Decide means it is paid.
enum class Refusal { UnknownTier, NoPayout, AlreadyClaimed, EarlierTierOpen, NotEnoughCoins, NotBound };
const char* ToText(Refusal r);

class GameTables {
  public:
    // Reads every *.json table and *.txt text of the folder. Throws std::runtime_error (with the
    // file and the reason) when the folder or the WithDraw table cannot be read.
    static GameTables Load(const std::string& folder);
    // For tests: tiers given directly, no table list.
    explicit GameTables(std::vector<Tier> tiers) : _tiers(std::move(tiers)) {}

    const std::vector<Tier>& tiers() const { return _tiers; }
    const Tier* FindTier(int id) const;
    // {"TableList":[{"TableName","TableValue"},...]}, the files in name order.
    const std::string& tableListJson() const { return _tableListJson; }

    // The withdrawal rules: the tier exists and pays cash, was not claimed before, every earlier
    // cash tier is claimed (tiers go strictly in table order), the coins suffice and a WeChat
    // account is bound.
    std::optional<Refusal> Decide(const PlayerState& player, int tierId) const;

  private:
    GameTables() = default;
    std::vector<Tier> _tiers;
    std::string _tableListJson;
};

}  // namespace srv
