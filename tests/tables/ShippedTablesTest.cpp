// The tables and texts that ship with the game load cleanly and keep the orderings the game
// relies on, in both sets.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "TablesFixture.h"
#include "engine/Log.h"
#include "tables/ByteReader.h"
#include "tables/Config.h"
#include "tables/ConfigTbl.h"
#include "tables/SignTbl.h"
#include "tables/StageTbl.h"
#include "tables/WinPhoneMiscTbl.h"
#include "tables/WinPhoneNoticeConfigTbl.h"
#include "tables/WinPhoneRobotConfigTbl.h"
#include "tables/WinPhoneTurntableRewardsTbl.h"
#include "tables/WithDrawTbl.h"
#include "tables/WithDrawVideoTbl.h"

namespace {

// A file that can't be opened gives an empty string, not an error, so a caller that needs the
// contents has to check for that.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The bool parameter chooses the set: true for the audit tables, false for the normal ones. Each
// TEST_P below therefore runs once per set.
class ShippedTables : public TablesFixture, public ::testing::WithParamInterface<bool> {
  protected:
    // The root and the audit flag have to be in place before Init, which picks its folder by that
    // flag. The log capture ends with this method, so its errors are copied into _errors for the
    // tests to look at.
    void SetUp() override {
        TablesFixture::SetUp();
        eng::Resources::SetRoot(PINTU_ASSETS);
        SDKManager::SetInAudit(GetParam());
        eng::LogCapture log;
        TableManager::Init();
        _errors = log.errors();
    }
    // What Init logged as errors while loading the chosen set; empty after a clean load.
    std::vector<std::string> _errors;
};

TEST_P(ShippedTables, LoadAllNineWithoutErrors) {
    // GoogleTest evaluates the streamed message only when the check fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(_errors.empty()) << _errors.front();
    EXPECT_EQ(TableManager::allDics.size(), 9u);
}

// The IDs must be consecutive because StageTbl clamps a query that is too large to the record
// count and then looks for that ID. A gap or a different starting number would leave the clamped
// query without a record.
TEST_P(ShippedTables, StagesRunOneToNWithTheirOwnPicturesAndGrowingGrids) {
    auto t = TableManager::GetTable<StageTbl>();
    ASSERT_TRUE(t);
    ASSERT_GE(t->list.size(), 40u);
    std::set<int> books;
    int area = 0;
    for (size_t i = 0; i < t->list.size(); ++i) {
        const auto& s = t->list[i];
        EXPECT_EQ(s.ID, static_cast<int>(i) + 1);
        EXPECT_FALSE(s.StageName.empty()) << s.ID;
        // insert().second is false for a number already in the set. Unique numbers within 1 to 40,
        // together with the minimum of 40 stages, mean that exactly 40 stages pass and each
        // picture is used once.
        EXPECT_TRUE(books.insert(s.BookID).second) << "picture used twice: " << s.BookID;
        EXPECT_GE(s.BookID, 1);
        EXPECT_LE(s.BookID, 40);  // the pictures that exist
        // area still holds the previous stage's tile count here, so a grid may stay the same size
        // but never shrink. 4 by 5 after 3 by 6 passes, 20 against 18.
        EXPECT_GE(s.Horizontal * s.Vertical, area) << s.ID;
        EXPECT_TRUE(s.Horizontal >= 3 && s.Horizontal <= 7 && s.Vertical >= 3 && s.Vertical <= 7) << s.ID;
        area = s.Horizontal * s.Vertical;
    }
    // With sides limited to 3 to 7, a product of 9 can only be 3 by 3 and 49 only 7 by 7. After
    // the loop, area belongs to the last stage.
    EXPECT_EQ(t->list.front().Horizontal * t->list.front().Vertical, 9);
    EXPECT_EQ(area, 49);
    // 9999 is clamped to the last stage. The extra parentheses keep the macro from splitting its
    // argument at the comma between the template arguments.
    EXPECT_EQ((TableManager::GetConfig<StageTbl, StageConfig>(9999)->ID), static_cast<int>(t->list.size()));
}

TEST_P(ShippedTables, EverySettingIsThereAndMakesSense) {
    for (const char* key : {"MaxEnergy", "CreateEnergyTime", "adEnergy", "stageEnergy", "ReTryTime",
                            "StageHorizontal", "StageVertical", "FullAdStage", "FullAdProp", "ADCD"})
        EXPECT_GT(Config::Get<int>(key), 0) << key;
    EXPECT_GT(Config::Get<float>("delayTime"), 0);
    EXPECT_GT(Config::Get<float>("FeedAdDelaySeconds"), 0);
    // Reading the setting as a float and as an int must agree, so it has to be a whole number.
    EXPECT_FLOAT_EQ(Config::Get<float>("CreateEnergyTime"),
                    static_cast<float>(Config::Get<int>("CreateEnergyTime")));
    // Together with the check above zero, this keeps the value within 1 to 100.
    EXPECT_LE(Config::Get<int>("FullAdProp"), 100);
    EXPECT_LE(Config::Get<int>("stageEnergy"), Config::Get<int>("MaxEnergy"));
    // Several seconds per tile of the largest grid.
    float perTile = Config::Get<float>("GameTime") /
                    (Config::Get<int>("StageHorizontal") * Config::Get<int>("StageVertical"));
    // For a 7 by 7 grid this needs a GameTime of at least 196, since 196 / 49 = 4.
    EXPECT_GE(perTile, 4.0f);
}

TEST_P(ShippedTables, SignWithdrawAndVideoTables) {
    auto sign = TableManager::GetTable<SignTbl>();
    // ASSERT rather than EXPECT, because the next line reads the first record.
    ASSERT_GE(sign->list.size(), 7u);
    EXPECT_EQ(sign->list[0].day, 1);

    auto tiers = TableManager::GetTable<WithDrawTbl>();
    ASSERT_FALSE(tiers->list.empty());
    EXPECT_EQ(tiers->list[0].condStage, 0);  // the new-player tier comes first
    std::set<int> ids;
    // Two tiers sharing an id would make a lookup by id ambiguous.
    for (const auto& t : tiers->list) EXPECT_TRUE(ids.insert(t.id).second);

    auto videos = TableManager::GetTable<WithDrawVideoTbl>();
    ASSERT_FALSE(videos->list.empty());
    for (size_t i = 0; i < videos->list.size(); ++i) {
        const auto& v = videos->list[i];
        EXPECT_EQ(v.id, static_cast<int>(i) + 1);
        for (float step : {v.firstDegree, v.secondDegree, v.thirdDegree, v.fourthDegree}) EXPECT_GT(step, 0);
    }
    // The audit set must carry no amounts at all: every tier and every video is exactly zero. The
    // normal set has no such rule.
    if (GetParam()) {
        for (const auto& t : tiers->list) EXPECT_EQ(t.rmb, 0);
        for (const auto& v : videos->list) EXPECT_EQ(v.amount, 0);
    }
}

TEST_P(ShippedTables, WinPhoneTables) {
    auto misc = TableManager::GetTable<WinPhoneMiscTbl>();
    ASSERT_FALSE(misc->list.empty());
    EXPECT_FALSE(misc->list[0].signPhoneChipStr.empty());

    auto notices = TableManager::GetTable<WinPhoneNoticeConfigTbl>();
    ASSERT_FALSE(notices->list.empty());
    for (const auto& n : notices->list) {
        // Each notice needs the {0} placeholder, or an argument formatted into it would have
        // nowhere to appear.
        EXPECT_NE(n.desc.find("{0}"), std::string::npos) << n.desc;
        EXPECT_GT(n.prob, 0);
    }
    EXPECT_FALSE(TableManager::GetTable<WinPhoneRobotConfigTbl>()->list.empty());

    auto rewards = TableManager::GetTable<WinPhoneTurntableRewardsTbl>();
    std::map<int, std::vector<WinPhoneTurntableRewardsConfig>> pools;
    // Grouping by round keeps the table's order inside each pool, which the index check below
    // depends on.
    for (const auto& r : rewards->list) pools[r.round].push_back(r);
    ASSERT_EQ(pools.size(), 3u);
    int round = 1;
    for (const auto& [number, pool] : pools) {
        // A std::map iterates in ascending key order, so with three pools the rounds must be
        // exactly 1, 2 and 3.
        EXPECT_EQ(number, round++);
        ASSERT_EQ(pool.size(), 8u) << "round " << number;
        bool energy = false;
        for (size_t k = 0; k < pool.size(); ++k) {
            // rewardIndex starts again at 0 in each round and follows the record order up to 7.
            EXPECT_EQ(pool[k].rewardIndex, static_cast<int>(k)) << "round " << number;
            // A weight of zero is allowed; only a negative one fails.
            EXPECT_GE(pool[k].weight, 0);
            // Collects over the whole pool, as a single reward of type 3 is enough for the round.
            energy |= pool[k].rewardType == 3;
            if (GetParam()) {
                EXPECT_NE(pool[k].rewardType, 2) << "red packets in the audit set";
            }
        }
        EXPECT_TRUE(energy) << "round " << number;
    }
}

// Searches the raw file text instead of loaded tables, so fields that the loader doesn't read are
// covered too.
TEST(ShippedAuditSet, NeverSpeaksOfCash) {
    for (const char* name : {"Config", "Stage", "Sign", "WithDraw", "WithDrawVideo", "WinPhoneMisc",
                             "WinPhoneNoticeConfig", "WinPhoneRobotConfig", "WinPhoneTurntableRewards"}) {
        std::string text = readFile(std::string(PINTU_ASSETS) + "/Config_Audit/" + name + ".json");
        // An unreadable file arrives as an empty string and would otherwise pass every search
        // below.
        ASSERT_FALSE(text.empty()) << name;
        for (const char* word : {"元", "红包", "提现", "现金", "钱", "¥"})
            EXPECT_EQ(text.find(word), std::string::npos) << name << " mentions " << word;
    }
}

// The lambda names each run by its set, so a failure reads as Audit or Normal instead of a bare
// index. GoogleTest needs these names to be unique.
INSTANTIATE_TEST_SUITE_P(BothSets, ShippedTables, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Audit" : "Normal"; });

// The count beside each key has to change together with the text and the call that fills it.
TEST(ShippedTexts, EveryKeyTheGameLooksUpIsThereWithItsPlaceholders) {
    auto dic = ByteReader(readFile(std::string(PINTU_ASSETS) + "/Config/zhhans.txt")).ReadDictionary();
    // key, number of arguments the game passes
    const std::pair<const char*, int> keys[] = {
        {"watch_vedio", 0},
        {"qrmb_5", 2},
        {"stage_puzzle", 1},
        {"watch_time", 1},
        {"net_error", 0},
        {"adcdtiming", 1},
        {"rewardadfail", 0},
        {"save_success", 0},
        {"start_updatepackage", 0},
        {"connect_fail", 0},
        {"stage_text", 2},
        {"stage_unlock", 0},
        {"energy_get", 1},
        {"DailyVideo_DrawTip", 0},
        {"DailyVideoProg", 1},
        {"withdraw_rmb", 1},
        {"withdraw_rmbprog", 1},
        {"DailyVideo_AddEengry", 0},
        {"DailyVideoMax", 0},
        {"DailyVideo_Showtip", 0},
        {"ADCD", 1},
        {"sign_day", 1},
        {"sign_fail", 0},
        {"sign_success", 0},
        {"sign_haveSignToday", 0},
        {"withdraw_con", 1},
        {"withdraw_newplayer", 0},
        {"withdraw_finish", 0},
        {"withdraw_adCoin", 0},
        {"withdraw_lastRed", 0},
        {"withdraw_needLevel", 1},
        {"withdraw_success", 0},
        {"BindedWeChat_Success", 0},
        {"BindedWeChat_Fail", 0},
        {"winphone_day", 1},
        {"chip_count", 1},
        {"winphone_tips", 0},
        {"winphone_signed", 0},
        {"winphone_no_drawtimes", 0},
        {"winphone_noCount", 0},
        {"winphone_left_times", 1},
        {"winphone_turntable_title", 1},
        {"winphone_phone_name", 0},
        {"winphone_redpocket_name", 0},
        {"book_stage", 1},
        {"book_unlock", 0},
    };
    for (const auto& [key, args] : keys) {
        auto it = dic.find(key);
        // Stops before the iterator is dereferenced below when the key is absent.
        ASSERT_NE(it, dic.end()) << key;
        for (int i = 0; i < 3; ++i) {
            bool has = it->second.find("{" + std::to_string(i) + "}") != std::string::npos;
            // Checks both directions: a key with 2 arguments must contain {0} and {1} and must not
            // contain {2}, and a key with 0 must contain none of the three.
            EXPECT_EQ(has, i < args) << key << " = " << it->second;
        }
    }
}

}  // namespace
