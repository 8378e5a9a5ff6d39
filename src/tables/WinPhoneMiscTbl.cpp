/*
 * Turns the comma separated chip string of the first record into one number per sign-in day and
 * sums the leading days on request. The parsed list is kept in SignPhoneChipList, and parsing new
 * table text empties it so that the next request rebuilds it.
 */
#include "tables/WinPhoneMiscTbl.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "engine/Log.h"

namespace {
std::string_view trimmed(std::string_view s) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    size_t b = s.find_first_not_of(kSpace);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(kSpace) - b + 1);
}
}  // namespace

const WinPhoneMiscConfig* WinPhoneMiscTbl::First() const {
    if (list.empty()) {
        eng::Log::Error("WinPhoneMiscTbl: the table has no record");
        return nullptr;
    }
    return &list.front();
}

const std::vector<int>& WinPhoneMiscTbl::GetSignPhoneChipList() {
    // An empty list means not parsed yet.
    if (!SignPhoneChipList.empty()) return SignPhoneChipList;
    const WinPhoneMiscConfig* cfg = First();
    if (!cfg || cfg->signPhoneChipStr.empty()) return SignPhoneChipList;
    std::string_view rest = cfg->signPhoneChipStr;
    for (;;) {
        size_t comma = rest.find(',');
        std::string_view piece = trimmed(rest.substr(0, comma));
        // from_chars accepts a minus sign but no plus, so "+5" is read as "5".
        if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
        int value = 0;
        auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // The end check rejects trailing characters as in "12a"; an empty piece or an overflow
        // sets ec. "3,,5" therefore becomes 3, 0, 5.
        if (ec != std::errc() || end != piece.data() + piece.size()) {
            // The day keeps its place in the calendar and pays nothing.
            eng::Log::Error("WinPhoneMiscTbl: signPhoneChipStr holds \"" + std::string(piece) +
                            "\", not a whole number; that day pays 0");
            // For "12a" from_chars has already stored 12, so the value must be reset.
            value = 0;
        }
        SignPhoneChipList.push_back(value);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return SignPhoneChipList;
}

int WinPhoneMiscTbl::GetSignPhoneCount(int hasSignCount) {
    const std::vector<int>& days = GetSignPhoneChipList();
    int64_t sum = 0;
    for (int i = 0; i < hasSignCount && i < static_cast<int>(days.size()); ++i) sum += days[i];
    return static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

bool WinPhoneMiscTbl::Parse(std::string_view wrapped, bool* malformed, std::string* error) {
    // Cleared even if the parse then fails: the old records stay in list and the calendar is
    // rebuilt from them.
    SignPhoneChipList.clear();
    return TableClass::Parse(wrapped, malformed, error);
}
