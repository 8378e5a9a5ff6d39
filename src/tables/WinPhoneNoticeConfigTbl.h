#pragma once
// Win-a-phone marquee templates, and the marquee lines made from them and the robot nicknames.
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "tables/TableClass.h"
#include "tables/WinPhoneNoticeConfigConfig.h"

class WinPhoneNoticeConfigTbl : public TableClass<WinPhoneNoticeConfigConfig> {
  public:
    static constexpr const char* kClassName = "WinPhoneNoticeConfigTbl";
    const char* ClassName() const override { return kClassName; }

    static constexpr int kNoticeLines = 17;
    // Nicknames this long or longer are cut to one character less.
    static constexpr int kNickNameCut = 8;

    // The marquee lines of the current minute: the same within a minute, new the next.
    std::vector<std::string> GetWinPhoneNotices();
    // The same for a given moment.
    std::vector<std::string> GetWinPhoneNotices(eng::DateTime now);
    // The first template whose running total of chances reaches pro; the first template when none
    // does; null for an empty table.
    const WinPhoneNoticeConfigConfig* GetNoticeConfigByPro(int pro) const;

    // The first draw of a generator seeded with seed, uniform over [0, bound) (0 for bound <= 0):
    // the same seed always gives the same number, on every platform.
    static int SeededDraw(int seed, int bound);
};
