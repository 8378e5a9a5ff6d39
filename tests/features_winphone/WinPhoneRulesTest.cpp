// The win-a-phone rules: spins, the sign-in calendar, the draw with its caps and ceilings, the round
// advance and the marquee lines.
#include <map>

#include "WinPhoneFixture.h"
#include "data/TimeUtils.h"

namespace {

using Rules = WinPhoneFixture;

TEST_F(Rules, SpinsComeOnePerFiveStagesClearedLessThoseUsed) {
    struct Case {
        int level, played, spins;
    };
    for (Case c : {Case{1, 0, 0},
                   {5, 0, 0},
                   {6, 0, 1},
                   {10, 0, 1},
                   {11, 0, 2},
                   {15, 1, 1},
                   {16, 0, 3},
                   {10, 3, 0},
                   {0, 0, 0},
                   {-4, 0, 0},
                   {INT32_MIN, 0, 0},
                   {INT32_MAX, INT32_MIN, INT32_MAX}}) {
        WinPhoneData d = fresh();
        d.PlayCount = c.played;
        EXPECT_EQ(d.GetRemainPlayCount(c.level), c.spins) << "level " << c.level << ", played " << c.played;
    }
}

TEST_F(Rules, ANewRecordCanSignTodayInRoundOne) {
    WinPhoneData d = fresh();
    EXPECT_EQ(d.CurrentRound, 1);
    EXPECT_TRUE(d.DrawCountList.empty());
    EXPECT_EQ(d.LastSignTime, "2026-03-09 12:00:00");
    EXPECT_TRUE(TimeUtils::IsDailyFirst(d.GetLastSignTime().Ticks()));

    eng::Log::SetQuiet(true);
    d.LastSignTime = "yesterday-ish";  // a damaged record still offers the sign-in
    EXPECT_EQ(d.GetLastSignTime(), eng::DateTime::MinValue());
}

TEST_F(Rules, SigningPaysTheNextCalendarDayUpToNinetyNine) {
    auto tbl = TableManager::GetTable<WinPhoneMiscTbl>();
    ASSERT_EQ(tbl->GetSignPhoneChipList(), (std::vector<int>{1, 2, 5}));
    WinPhoneData d = fresh();
    for (int day = 0; day < 3; ++day) {
        eng::Clock::Advance(86400);
        d.Sign(tbl->GetSignPhoneChipList()[d.HasSignCount]);
    }
    EXPECT_EQ(d.HasSignCount, 3);
    EXPECT_EQ(d.PhoneChipCount, 8);
    EXPECT_EQ(d.LastSignTime, "2026-03-13 12:00:00");
    EXPECT_FALSE(TimeUtils::IsDailyFirst(d.GetLastSignTime().Ticks()));
    EXPECT_EQ(tbl->GetSignPhoneCount(0), 0);
    EXPECT_EQ(tbl->GetSignPhoneCount(2), 3);
    EXPECT_EQ(tbl->GetSignPhoneCount(9), 8);  // past the calendar: all of it
    d.PhoneChipCount = 97;
    d.Sign(5);
    EXPECT_EQ(d.PhoneChipCount, 99);
}

TEST_F(Rules, CalendarTextIsReadLeniently) {
    eng::Log::SetQuiet(true);
    struct Case {
        const char* text;
        std::vector<int> days;
    };
    for (const Case& c : {Case{"", {}},
                          {"7", {7}},
                          {" 3 , -1,+4 ", {3, -1, 4}},
                          {"2,x,5", {2, 0, 5}},
                          {"1,,2", {1, 0, 2}},
                          {"99999999999", {0}}}) {
        misc(10, 10, c.text);
        EXPECT_EQ(TableManager::GetTable<WinPhoneMiscTbl>()->GetSignPhoneChipList(), c.days) << c.text;
    }
    // A calendar paying less than nothing never takes the count below 0.
    WinPhoneData d = fresh();
    d.Sign(-1);
    EXPECT_EQ(d.PhoneChipCount, 0);
}

TEST_F(Rules, ApplyingADrawCountsTheSpinTheChipsAndTheCell) {
    WinPhoneData d = fresh();
    d.PhoneChipCount = 97;
    d.DoPlay({1, 4, 1, "", 5, 10, -1});
    d.DoPlay({1, 2, 2, "", 3, 10, -1});
    d.DoPlay({1, 4, 1, "", 5, 10, -1});
    d.DoPlay({1, 6, 3, "", 2, 10, -1});  // energy is the screen's to credit
    EXPECT_EQ(d.PlayCount, 4);
    EXPECT_EQ(d.PhoneChipCount, 99);
    EXPECT_EQ(d.RMBChipCount, 3);
    ASSERT_EQ(d.DrawCountList.size(), 3u);
    EXPECT_EQ(d.DrawCountList[0].Id, 4);
    EXPECT_EQ(d.DrawCountList[0].Count, 2);
    EXPECT_EQ(d.DrawCountList[1].Id, 2);
    EXPECT_EQ(d.DrawCountList[2].Id, 6);
}

TEST_F(Rules, ChipCeilingsCountOnlyTurntableChips) {
    auto tbl = pool({{1, 0, 1, 1}});
    misc(10, 10, "4");
    struct Case {
        int type, count, phone, signedDays, rmb;
        bool full;
    };
    for (Case c : {
             Case{1, 1, 13, 1, 0, true},   // 13 - 4 + 1 = 10: at the ceiling
             Case{1, 1, 12, 1, 0, false},  // 9 after the draw
             Case{1, 1, 9, 0, 0, true},    // nothing signed: all 9 are the turntable's
             Case{2, 4, 0, 0, 6, true},    // 6 + 4 = 10
             Case{2, 3, 0, 0, 6, false}, Case{3, 50, 99, 0, 99, false},  // energy is never full
         }) {
        WinPhoneData d = fresh();
        d.PhoneChipCount = c.phone;
        d.HasSignCount = c.signedDays;
        d.RMBChipCount = c.rmb;
        EXPECT_EQ(tbl->ChipIsFull({1, 0, c.type, "", c.count, 1, -1}, d), c.full)
            << "type " << c.type << " count " << c.count << " phone " << c.phone << " rmb " << c.rmb;
    }
}

// How often each cell comes up in many draws with nothing capped or full.
std::map<int, int> tally(WinPhoneTurntableRewardsTbl& tbl, const WinPhoneData& d, int draws) {
    std::map<int, int> seen;
    for (int i = 0; i < draws; ++i) {
        auto r = tbl.RandomTurntableReward(d);
        seen[r ? r->rewardIndex : -1]++;
    }
    return seen;
}

TEST_F(Rules, TheDrawFollowsTheWeights) {
    // Weights 1, 0, 3, 6: a weight of 0 is never drawn and takes nothing from its neighbours; the
    // first record has no extra chance. 4 standard deviations of 200000 draws is under 0.5 %.
    auto tbl = pool({{1, 0, 3, 1, 1}, {1, 1, 3, 1, 0}, {1, 2, 3, 1, 3}, {1, 3, 3, 1, 6}});
    const int n = 200000;
    std::map<int, int> seen = tally(*tbl, fresh(), n);
    EXPECT_EQ(seen.count(1), 0u);
    EXPECT_EQ(seen.count(-1), 0u);
    EXPECT_NEAR(seen[0] / double(n), 0.1, 0.003);
    EXPECT_NEAR(seen[2] / double(n), 0.3, 0.005);
    EXPECT_NEAR(seen[3] / double(n), 0.6, 0.005);
}

TEST_F(Rules, AWeightOfZeroNeverTakesItsNeighboursPlace) {
    auto tbl = pool({{1, 0, 3, 1, 10}, {1, 1, 3, 1, 0}});
    EXPECT_EQ(tally(*tbl, fresh(), 2000), (std::map<int, int>{{0, 2000}}));
    // All weights 0 is as if nothing were eligible.
    tbl = pool({{1, 0, 3, 1, 0}, {1, 1, 3, 1, 0}});
    EXPECT_FALSE(tbl->RandomTurntableReward(fresh()));
}

TEST_F(Rules, CappedAndFullRecordsAreLeftOutOfTheDraw) {
    misc(10, 10, "");
    auto tbl = pool({
        {1, 0, 1, 5, 10, 2},   // phone chips, at most twice a round
        {1, 1, 2, 4, 10, -1},  // red-packet chips, uncapped
        {1, 2, 3, 1, 10, 0},   // never
    });
    WinPhoneData d = fresh();
    d.ChangeWinPhoneDrawCount(0, 2);
    EXPECT_EQ(tally(*tbl, d, 500), (std::map<int, int>{{1, 500}}));
    d.RMBChipCount = 6;  // 6 + 4 reaches the ceiling
    EXPECT_FALSE(tbl->RandomTurntableReward(d));
    d.DrawCountList.clear();
    EXPECT_EQ(tally(*tbl, d, 500), (std::map<int, int>{{0, 500}}));
}

TEST_F(Rules, CapsHoldInLongPoolsWhateverTheCellNumbers) {
    // Long draw lists are looked up by cell number; near and far cell numbers alike.
    for (int spread : {1, 100000}) {
        std::vector<Cell> cells;
        for (int k = 0; k < 40; ++k) cells.push_back({1, k * spread, 3, 1, 10, 1});
        auto tbl = pool(cells);
        WinPhoneData d = fresh();
        for (int k = 0; k < 40; ++k)
            if (k != 29) d.ChangeWinPhoneDrawCount(k * spread, 1);
        EXPECT_EQ(tally(*tbl, d, 200), (std::map<int, int>{{29 * spread, 200}})) << spread;
        EXPECT_FALSE(tbl->UpdateTurntableRewardPoolRound(d));
        d.DoPlay(*tbl->RandomTurntableReward(d));
        EXPECT_FALSE(tbl->RandomTurntableReward(d));
        EXPECT_TRUE(tbl->UpdateTurntableRewardPoolRound(d));
    }
}

TEST_F(Rules, ARoundEndsOnceEveryDrawableCellHasHadItsDraws) {
    misc(10, 10, "");
    auto tbl = pool({
        {1, 0, 1, 5, 10, 2},   // twice
        {1, 1, 3, 1, 10, -1},  // at least once
        {1, 2, 3, 1, 10, 0},   // holds nothing open
        {1, 3, 3, 1, 0, 4},    // weight 0: can never be drawn, holds nothing open
        {2, 0, 3, 1, 10, -1},
        {3, 0, 3, 1, 10, -1},
    });
    WinPhoneData d = fresh();
    EXPECT_FALSE(tbl->UpdateTurntableRewardPoolRound(d)) << "nothing drawn yet";
    d.ChangeWinPhoneDrawCount(0, 2);
    EXPECT_FALSE(tbl->UpdateTurntableRewardPoolRound(d)) << "cell 1 not drawn yet";
    d.ChangeWinPhoneDrawCount(1, 1);
    d.ChangeWinPhoneDrawCount(0, -1);
    EXPECT_FALSE(tbl->UpdateTurntableRewardPoolRound(d)) << "cell 0 below its cap";
    d.ChangeWinPhoneDrawCount(0, 1);
    d.RMBChipCount = 40;
    EXPECT_TRUE(tbl->UpdateTurntableRewardPoolRound(d));
    EXPECT_EQ(d.CurrentRound, 2);
    EXPECT_TRUE(d.DrawCountList.empty());
    EXPECT_EQ(d.RMBChipCount, 40) << "chips carry over";

    // A full chip cell holds nothing open either.
    d.ChangeWinPhoneDrawCount(0, 1);
    EXPECT_TRUE(tbl->UpdateTurntableRewardPoolRound(d));
    EXPECT_EQ(d.CurrentRound, 3);
    // The last round never ends, and keeps counting.
    for (int i = 0; i < 5; ++i) {
        d.DoPlay(*tbl->RandomTurntableReward(d));
        EXPECT_FALSE(tbl->UpdateTurntableRewardPoolRound(d));
    }
    EXPECT_EQ(d.CurrentRound, 3);
    ASSERT_EQ(d.DrawCountList.size(), 1u);
    EXPECT_EQ(d.DrawCountList[0].Count, 5);
}

TEST_F(Rules, ThePoolsRaiseTheLastRoundToTheTablesHighest) {
    auto tbl = pool({{1, 0}, {5, 0}, {2, 0}, {2, 1}});
    WinPhoneData d = fresh();
    d.CurrentRound = 3;
    d.ChangeWinPhoneDrawCount(0, 1);
    // The last round is judged before the pools are built; once they are, round 5 is the last.
    EXPECT_FALSE(tbl->UpdateTurntableRewardPoolRound(d));
    EXPECT_EQ(WinPhoneMiscTbl::MAX_ROUND, 3);
    const auto& pools = tbl->GetTurntableRewardsMap();
    EXPECT_EQ(WinPhoneMiscTbl::MAX_ROUND, 5);
    ASSERT_EQ(pools.at(2).size(), 2u);
    EXPECT_EQ(pools.at(2)[1].rewardIndex, 1);
    // Round 3 has no pool: nothing holds it open, nothing can be drawn from it.
    eng::Log::SetQuiet(true);
    EXPECT_FALSE(tbl->RandomTurntableReward(d));
    EXPECT_TRUE(tbl->UpdateTurntableRewardPoolRound(d));
    EXPECT_EQ(d.CurrentRound, 4);
}

// --- The marquee ---

class Marquee : public WinPhoneFixture {
  protected:
    void SetUp() override {
        WinPhoneFixture::SetUp();
        TableManager::RefreshTbl(
            "WinPhoneNoticeConfig",
            R"([{"id":1,"desc":"恭喜{0}抽中手机","prob":10},{"id":2,"desc":"{0}签到了","prob":30},
                                     {"id":3,"desc":"{0}和{0}都提现了","prob":60}])");
        robots(R"([{"id":"1","nickName":"小橘子"},{"id":"2","nickName":"七个字的昵称呀"},
                   {"id":"3","nickName":"八个字的长长昵称"}])");
    }
    void robots(const std::string& text) { TableManager::RefreshTbl("WinPhoneRobotConfig", text); }
    std::shared_ptr<WinPhoneNoticeConfigTbl> notices() {
        return TableManager::GetTable<WinPhoneNoticeConfigTbl>();
    }
};

TEST_F(Marquee, LinesAreSeededByTheMinute) {
    auto tbl = notices();
    std::vector<std::string> first = tbl->GetWinPhoneNotices();
    ASSERT_EQ(first.size(), 17u);
    eng::Clock::Set(At("2026-03-10 12:00:59"));
    EXPECT_EQ(tbl->GetWinPhoneNotices(), first) << "same minute, same lines";
    // Line i of minute m is line i + 1 of the minute before: the seeds are the minute plus i.
    eng::Clock::Set(At("2026-03-10 12:01:00"));
    std::vector<std::string> next = tbl->GetWinPhoneNotices();
    EXPECT_NE(next, first);
    for (int i = 0; i + 1 < 17; ++i) EXPECT_EQ(next[i], first[i + 1]) << i;
    // Every template and every name turns up, and no "{0}" is left.
    std::string all;
    for (int m = 0; m < 10; ++m)
        for (const auto& line : tbl->GetWinPhoneNotices(At("2026-06-01 08:00:00").AddSeconds(60.0 * 17 * m)))
            all += line + "\n";
    for (const char* part : {"抽中手机", "签到了", "都提现了", "小橘子", "七个字的昵称呀", "八个字的长长昵"})
        EXPECT_NE(all.find(part), std::string::npos) << part;
    EXPECT_EQ(all.find("八个字的长长昵称"), std::string::npos) << "eight characters are cut to seven";
    EXPECT_EQ(all.find("{0}"), std::string::npos);
}

TEST_F(Marquee, TemplatesArePickedByTheirRunningTotal) {
    auto tbl = notices();
    struct Case {
        int pro, id;
    };
    for (Case c : {Case{0, 1}, {10, 1}, {11, 2}, {40, 2}, {41, 3}, {100, 3}, {101, 1}, {-5, 1}})
        EXPECT_EQ(tbl->GetNoticeConfigByPro(c.pro)->id, c.id) << c.pro;
    // The seeded draw covers its whole range and depends on the seed only.
    std::map<int, int> seen;
    for (int seed = 3100000; seed < 3130000; ++seed) seen[WinPhoneNoticeConfigTbl::SeededDraw(seed, 3)]++;
    ASSERT_EQ(seen.size(), 3u);
    for (auto [v, n] : seen) EXPECT_NEAR(n, 10000, 400) << v;
    EXPECT_EQ(WinPhoneNoticeConfigTbl::SeededDraw(12345, 100),
              WinPhoneNoticeConfigTbl::SeededDraw(12345, 100));
}

TEST_F(Marquee, OddTablesStillGiveLinesOrNone) {
    eng::Log::SetQuiet(true);
    TableManager::RefreshTbl("WinPhoneNoticeConfig",
                             R"([{"id":1,"desc":"第一{0}","prob":0},{"id":2,"desc":"第二","prob":0}])");
    for (const auto& line : notices()->GetWinPhoneNotices()) EXPECT_EQ(line.rfind("第一", 0), 0u) << line;
    robots("[]");
    for (const auto& line : notices()->GetWinPhoneNotices()) EXPECT_EQ(line, "第一");
    TableManager::RefreshTbl("WinPhoneNoticeConfig", "[]");
    EXPECT_TRUE(notices()->GetWinPhoneNotices().empty());
}

}  // namespace
