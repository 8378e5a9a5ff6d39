/*
 * Turns plain numbers into JSON table text and loads it through TableManager, so a test states its
 * wheel cells and chip limits as values. Tables, clock, random source and MAX_ROUND are shared by
 * the whole process, so both set-up and tear-down reset them. A misc table is loaded before each
 * test body; a test that draws loads its own pool first.
 */
#pragma once
// Win-a-phone tables written by each test, a fixed clock and a seeded random source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/WinPhoneData.h"
#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "tables/TableManager.h"
#include "tables/WinPhoneMiscTbl.h"
#include "tables/WinPhoneNoticeConfigTbl.h"
#include "tables/WinPhoneRobotConfigTbl.h"
#include "tables/WinPhoneTurntableRewardsTbl.h"

inline eng::DateTime At(const char* text) {
    return *eng::DateTime::ParseExact(text, "yyyy-MM-dd HH:mm:ss");
}

// One turntable record as table text.
struct Cell {
    // Tests fill these by position: {1, 0, 1, 5, 10, 2} is round 1, cell 0, 5 phone chips, weight
    // 10, at most 2 draws. A cap of -1 means no limit.
    int round = 1, index = 0, type = 3, count = 1, weight = 10, cap = -1;
    std::string json() const {
        return "{\"round\":" + std::to_string(round) + ",\"rewardIndex\":" + std::to_string(index) +
               ",\"rewardType\":" + std::to_string(type) + ",\"rewardName\":\"r" + std::to_string(index) +
               "\",\"count\":" + std::to_string(count) + ",\"weight\":" + std::to_string(weight) +
               ",\"maxDrawCount\":" + std::to_string(cap) + "}";
    }
};

class WinPhoneFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        TableManager::allDics.clear();
        // Building the pools raises this static to the table's highest round, so a round 5 would
        // otherwise leak into the next test.
        WinPhoneMiscTbl::MAX_ROUND = 3;
        eng::Clock::Set(At("2026-03-10 12:00:00"));
        eng::Random::Seed(20260310);
        misc(10, 10, "1,2,5");
    }
    void TearDown() override {
        TableManager::allDics.clear();
        WinPhoneMiscTbl::MAX_ROUND = 3;
        eng::Clock::Reset();
        eng::Random::Unseed();
        eng::Log::SetQuiet(false);
    }
    void misc(int phoneMax, int rmbMax, const std::string& calendar) {
        TableManager::RefreshTbl("WinPhoneMisc", "[{\"huaWeiChipMax\":" + std::to_string(phoneMax) +
                                                     ",\"RMBChipMax\":" + std::to_string(rmbMax) +
                                                     ",\"signPhoneChipStr\":\"" + calendar + "\"}]");
    }
    std::shared_ptr<WinPhoneTurntableRewardsTbl> pool(const std::vector<Cell>& cells) {
        std::string text = "[";
        for (size_t i = 0; i < cells.size(); ++i) text += (i ? "," : "") + cells[i].json();
        TableManager::RefreshTbl("WinPhoneTurntableRewards", text + "]");
        return TableManager::GetTable<WinPhoneTurntableRewardsTbl>();
    }
    // Init dates the last sign-in one day before the clock, so the clock must be set first.
    static WinPhoneData fresh() {
        WinPhoneData d;
        d.Init();
        return d;
    }
};
