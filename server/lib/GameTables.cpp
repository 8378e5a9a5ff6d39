/*
 * Loads the game's table folder once and answers two needs from it: the table list as ready-made
 * JSON text, and the rules for withdrawing a tier. Load reads the files in sorted order, parses
 * the WithDraw table into tiers and packs the text of every table into the list; a bad table
 * throws, so no partly loaded object is returned. Afterwards FindTier and Decide just read the
 * tiers, whose file order is part of the rules.
 */
#include "lib/GameTables.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace srv {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // A UTF-8 byte-order mark is not part of the table's text.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return text;
}

template <class T>
T Number(const nlohmann::json& row, const char* key, const std::string& where) {
    // A missing key counts as zero, but a key that is present must hold a number: null or "5"
    // throws. Integer fields also refuse 5.0, while a double field accepts 5.
    auto it = row.find(key);
    if (it == row.end()) return T{};
    bool ok = std::is_integral_v<T> ? it->is_number_integer() : it->is_number();
    if (!ok) throw std::runtime_error(where + ": " + key + " is not a number");
    return it->get<T>();
}

std::vector<Tier> ReadTiers(const std::string& text, const std::string& where) {
    // With exceptions turned off a syntax error gives a discarded value, so the error can name the
    // file.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_array()) throw std::runtime_error(where + ": not a JSON array");
    std::vector<Tier> tiers;
    for (const auto& row : j) {
        if (!row.is_object()) throw std::runtime_error(where + ": a row is not an object");
        Tier t;
        t.id = Number<int>(row, "id", where);
        t.condStage = Number<int>(row, "condStage", where);
        t.needCoin = Number<int>(row, "needCoin", where);
        t.rmb = Number<double>(row, "rmb", where);
        t.withDrawFlag = Number<int>(row, "withDrawFlag", where);
        // A negative price would pass the coin test in Decide for any balance of zero or more.
        if (t.needCoin < 0)
            throw std::runtime_error(where + ": tier " + std::to_string(t.id) + " costs less than 0");
        // Ids must be unique because FindTier returns the first match and claims are recorded by
        // id.
        for (const Tier& o : tiers)
            if (o.id == t.id) throw std::runtime_error(where + ": tier " + std::to_string(t.id) + " twice");
        tiers.push_back(t);
    }
    return tiers;
}

}  // namespace

const char* ToText(Refusal r) {
    switch (r) {
        case Refusal::UnknownTier:
            return "no such tier";
        case Refusal::NoPayout:
            return "tier pays no cash";
        case Refusal::AlreadyClaimed:
            return "tier already claimed";
        case Refusal::EarlierTierOpen:
            return "an earlier tier is not claimed";
        case Refusal::NotEnoughCoins:
            return "not enough coins";
        case Refusal::NotBound:
            return "no WeChat account bound";
    }
    return "refused";
}

GameTables GameTables::Load(const std::string& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw std::runtime_error("tables folder " + folder + " is not a folder");
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        // The comparison is case-sensitive, so "A.JSON" is left out, as are subfolders.
        auto ext = e.path().extension();
        if (e.is_regular_file() && (ext == ".json" || ext == ".txt")) files.push_back(e.path());
    }
    if (ec) throw std::runtime_error("cannot list " + folder + ": " + ec.message());
    // Directory order is unspecified; sorting gives the same table list on each start.
    std::sort(files.begin(), files.end());

    GameTables t;
    ojson list = ojson::array();
    bool haveTiers = false;
    for (const auto& p : files) {
        std::string text = ReadFile(p);
        std::string name = p.stem().string();
        if (p.extension() == ".json") {
            // JSON tables are parsed here to catch a broken file at start-up; .txt tables go into
            // the list unchecked.
            if (nlohmann::json::parse(text, nullptr, false).is_discarded())
                throw std::runtime_error(p.string() + ": not valid JSON");
            if (name == "WithDraw") {
                t._tiers = ReadTiers(text, p.string());
                haveTiers = true;
            }
        }
        // TableValue is the file's text as a JSON string, not a nested object, so its formatting
        // and number spelling survive.
        list.push_back(ojson{{"TableName", name}, {"TableValue", text}});
    }
    if (!haveTiers) throw std::runtime_error("tables folder " + folder + " has no WithDraw.json");
    t._tableListJson = Dump(ojson{{"TableList", list}});
    return t;
}

// The pointer refers into _tiers, so it must not outlive this object.
const Tier* GameTables::FindTier(int id) const {
    for (const Tier& t : _tiers)
        if (t.id == id) return &t;
    return nullptr;
}

// Returns the first rule that fails, or nullopt when the withdrawal may go ahead, so the order of
// the tests decides which reason is reported: a player with neither coins nor a bound account gets
// NotEnoughCoins.
std::optional<Refusal> GameTables::Decide(const PlayerState& player, int tierId) const {
    const Tier* tier = FindTier(tierId);
    if (!tier) return Refusal::UnknownTier;
    if (tier->withDrawFlag == 1) return Refusal::NoPayout;
    if (player.claimed.count(tierId)) return Refusal::AlreadyClaimed;
    // Tiers the game completes itself never reach the server, so they do not hold the order up.
    for (const Tier& t : _tiers) {
        // "Earlier" means higher up in the file, not a smaller id. With rows 1, 2 (withDrawFlag 1)
        // and 3, a request for tier 3 needs tier 1 claimed and passes over tier 2.
        if (&t == tier) break;
        if (t.withDrawFlag != 1 && !player.claimed.count(t.id)) return Refusal::EarlierTierOpen;
    }
    // An exact balance is enough: 100 coins pay for a tier that costs 100.
    if (player.figures.adCoin < tier->needCoin) return Refusal::NotEnoughCoins;
    if (!player.bound) return Refusal::NotBound;
    return std::nullopt;
}

}  // namespace srv
