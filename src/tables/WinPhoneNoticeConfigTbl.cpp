/*
 * Builds the marquee lines by drawing a weighted template and a nickname for each line and putting
 * the name into the template. The draws are seeded from the clock's minute, so no state is kept
 * between calls and repeated calls within a minute agree.
 */
#include "tables/WinPhoneNoticeConfigTbl.h"

#include <algorithm>
#include <cstdint>
#include <random>

#include "data/Utils.h"
#include "engine/Log.h"
#include "tables/TableManager.h"
#include "tables/WinPhoneRobotConfigTbl.h"

namespace {
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a nickname that itself contains the
    // placeholder cannot cause an endless loop.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
}  // namespace

int WinPhoneNoticeConfigTbl::SeededDraw(int seed, int bound) {
    if (bound <= 0) return 0;
    // mt19937's sequence is fixed by the standard; the scaling is ours, so it is the same everywhere.
    std::mt19937 gen(static_cast<uint32_t>(seed));
    // Takes the high 32 bits of the product, which stay below bound: a raw draw of 2^31 with bound
    // 10 gives 5.
    return static_cast<int>((uint64_t{gen()} * static_cast<uint64_t>(bound)) >> 32);
}

const WinPhoneNoticeConfigConfig* WinPhoneNoticeConfigTbl::GetNoticeConfigByPro(int pro) const {
    if (list.empty()) return nullptr;
    int64_t total = 0;
    for (const auto& n : list) {
        // With chances 10, 20 and 70, pro 10 picks the first template, 11 the second and 31 the
        // third.
        total += n.prob;
        if (total >= pro) return &n;
    }
    return &list.front();
}

std::vector<std::string> WinPhoneNoticeConfigTbl::GetWinPhoneNotices() {
    return GetWinPhoneNotices(eng::Clock::Now());
}

std::vector<std::string> WinPhoneNoticeConfigTbl::GetWinPhoneNotices(eng::DateTime now) {
    std::vector<std::string> lines;
    if (list.empty()) {
        eng::Log::Error("WinPhoneNoticeConfigTbl: no notice templates; the marquee stays empty");
        return lines;
    }
    int64_t sum = 0;
    for (const auto& n : list) sum += n.prob;
    // A sum of zero or less gives bound 0, and then each pro is 0.
    int bound = static_cast<int>(std::clamp<int64_t>(sum, 0, INT32_MAX));
    auto robots = TableManager::GetTable<WinPhoneRobotConfigTbl>();
    if (!robots || robots->list.empty())
        eng::Log::Error("WinPhoneNoticeConfigTbl: no robot nicknames; the marquee lines go without names");
    // Month, day, hour and minute as one number: the lines change once a minute.
    const int base = std::stoi(now.Format("MMddHHmm"));
    lines.reserve(kNoticeLines);
    for (int i = 0; i < kNoticeLines; ++i) {
        // Consecutive seeds: line i + 1 of this minute has the seed of line i in the next minute
        // of the same hour.
        const int seed = base + i;
        const int pro = SeededDraw(seed, bound);
        std::string name;
        if (robots && !robots->list.empty()) {
            // Uses the same seed as pro, so template and nickname both derive from one raw draw.
            const auto& robot = robots->list[SeededDraw(seed, static_cast<int>(robots->list.size()))];
            name = Utils::SubNickName(robot.nickName);
        }
        // The pointer cannot be null here because an empty list returned earlier. An empty name
        // just removes the placeholder.
        lines.push_back(replaceAll(GetNoticeConfigByPro(pro)->desc, "{0}", name));
    }
    return lines;
}
