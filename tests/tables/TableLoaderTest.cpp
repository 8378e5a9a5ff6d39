/*
 * Checks how table resources become registered tables and how records are then looked up. The
 * TableLoader tests write small files into the Config or Config_Audit folder, sometimes store an
 * overriding copy in Prefs, run TableManager::Init, and inspect allDics, the tables and the
 * captured log. The audit flag and the stored copies must be set before Init, and a LogCapture
 * must exist before the call whose messages are checked. The last tests need no files: they check
 * the name suffixes and run lookups on tables filled by hand.
 */
#include <gtest/gtest.h>

#include "TablesFixture.h"
#include "engine/Log.h"
#include "tables/ConfigTbl.h"
#include "tables/SignTbl.h"
#include "tables/StageTbl.h"
#include "tables/WithDrawTbl.h"
#include "tables/WithDrawVideoTbl.h"

namespace {

// The two records differ in every field, so a check can tell which one it got.
const char* kStages =
    R"([{"ID":1,"BookID":7,"StageName":"a","Horizontal":3,"Vertical":3},{"ID":2,"BookID":8,"StageName":"b","Horizontal":4,"Vertical":5}])";
const char* kSign = R"([{"day":1},{"day":2}])";

using TableLoader = TablesFixture;

// Two tables are registered from four files, and the two string tables cause no error. That holds
// for the Config folder; in Config_Audit a zhhans file is reported, as a later test shows.
TEST_F(TableLoader, LoadsTablesAndSkipsStringTablesSilently) {
    write("Config", "Stage.json", kStages);
    write("Config", "Sign.json", kSign);
    write("Config", "zhhans.txt", "a=b\n");
    write("Config", "zhhans_Audit.txt", "a=b\n");
    eng::LogCapture log;
    TableManager::Init();
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    EXPECT_EQ(TableManager::allDics.size(), 2u);
    auto stage = TableManager::GetTable<StageTbl>();
    ASSERT_TRUE(stage);
    ASSERT_EQ(stage->list.size(), 2u);
    EXPECT_EQ(stage->list[1].BookID, 8);
    EXPECT_EQ(stage->list[1].StageName, "b");
    EXPECT_EQ(stage->list[1].Vertical, 5);
    EXPECT_EQ(TableManager::GetTable<SignTbl>()->list.size(), 2u);
}

// One good table beside three that fail in different ways: no table class for the name, a field of
// the wrong type, and JSON cut off midway. None of them keeps Stage from loading.
TEST_F(TableLoader, BadResourcesAreLoggedAndSkipped) {
    write("Config", "Stage.json", kStages);
    // The text is valid JSON, so only the missing class can cause the error.
    write("Config", "Monster.json", "[]");
    write("Config", "Sign.json", R"([{"day":"one"}])");
    write("Config", "WithDraw.json", R"([{"id":1,)");
    eng::LogCapture log;
    TableManager::Init();
    EXPECT_TRUE(log.hasError("获取表格出错，请检查是否有该表格MonsterTbl ,并生成了相关的类"));
    // A record that does not fit names the shipped text; text that is not JSON names the table.
    EXPECT_TRUE(log.hasError(R"(获取表格出错，生成的json有误 [{"day":"one"}])"));
    EXPECT_TRUE(log.hasError("获取表格出错，表格WithDraw的json格式错误"));
    EXPECT_EQ(TableManager::allDics.size(), 1u);
    EXPECT_TRUE(TableManager::allDics.count("StageTbl"));
}

// Both files count as the resource Sign because the extension isn't part of the name. One record
// at the end shows that the .json copy was kept; the .txt copy would give two.
TEST_F(TableLoader, FirstOfTwoSameNamedResourcesWins) {
    write("Config", "Sign.json", R"([{"day":1}])");
    write("Config", "Sign.txt", R"([{"day":5},{"day":6}])");
    eng::LogCapture log;
    TableManager::Init();
    EXPECT_TRUE(log.hasError("获取表格出错，字典中已存在表格 Sign"));
    EXPECT_EQ(TableManager::GetTable<SignTbl>()->list.size(), 1u);
}

// A stored copy is found under the plain table name. Sign's three stored records win over the one
// shipped, while the empty string stored for Stage counts as no copy, so its two shipped records
// load.
TEST_F(TableLoader, StoredCopiesOverrideShippedTextUnlessEmpty) {
    write("Config", "Sign.json", R"([{"day":1}])");
    write("Config", "Stage.json", kStages);
    write("Config_Audit", "Sign.json", R"([{"day":1}])");
    eng::Prefs::SetString("Sign", R"([{"day":3},{"day":4},{"day":5}])");
    eng::Prefs::SetString("Stage", "");
    TableManager::Init();
    EXPECT_EQ(TableManager::GetTable<SignTbl>()->list.size(), 3u);
    EXPECT_EQ(TableManager::GetTable<StageTbl>()->list.size(), 2u);

    // The stored key is the same for both sets, so the copy also replaces the audit text: three
    // records again, not one.
    SDKManager::SetInAudit(true);
    TableManager::Init();
    EXPECT_EQ(TableManager::GetTable<SignTbl>()->list.size(), 3u);
}

TEST_F(TableLoader, BadStoredCopyReportsShippedTextAndFallsBackToIt) {
    write("Config", "Sign.json", R"([{"day":1}])");
    eng::Prefs::SetString("Sign", R"([{"day":true}])");
    eng::LogCapture log;
    TableManager::Init();
    // The message quotes the shipped text although the stored copy is the one that failed to
    // parse, so the log alone doesn't show the bad text.
    EXPECT_TRUE(log.hasError(R"(获取表格出错，生成的json有误 [{"day":1}])"));
    // The game keeps the table: the shipped copy serves in place of the broken one.
    ASSERT_TRUE(TableManager::allDics.count("SignTbl"));
    EXPECT_EQ(TableManager::GetTable<SignTbl>()->list.size(), 1u);
    EXPECT_EQ(eng::Prefs::GetString("Sign"), R"([{"day":true}])");  // nothing stored is thrown away
}

// The same table name exists in both folders with different record counts, so the size tells which
// folder was read.
TEST_F(TableLoader, AuditFlagPicksTheAuditFolderAndLoadsEverythingThere) {
    write("Config", "Sign.json", R"([{"day":1}])");
    write("Config_Audit", "Sign.json", R"([{"day":1},{"day":2}])");
    write("Config_Audit", "zhhans.txt", "a=b\n");
    SDKManager::SetInAudit(true);
    eng::LogCapture log;
    TableManager::Init();
    EXPECT_EQ(TableManager::GetTable<SignTbl>()->list.size(), 2u);
    // In the audit folder zhhans is treated like any other table name, and there is no zhhansTbl
    // class for it.
    EXPECT_TRUE(log.hasError("获取表格出错，请检查是否有该表格zhhansTbl ,并生成了相关的类"));

    // A second Init replaces what the first one registered, so the count goes from two back to
    // one.
    SDKManager::SetInAudit(false);
    TableManager::Init();
    EXPECT_EQ(TableManager::GetTable<SignTbl>()->list.size(), 1u);
}

TEST_F(TableLoader, RefreshReplacesOrLeavesTheRegistryAlone) {
    write("Config", "Sign.json", R"([{"day":1}])");
    TableManager::Init();
    // Keeps hold of the table from before the refresh, to show that RefreshTbl registers a new
    // table instead of changing the old one in place.
    auto held = TableManager::GetTable<SignTbl>();

    TableManager::RefreshTbl("Sign", R"([{"day":1},{"day":2}])");
    EXPECT_EQ(TableManager::GetTable<SignTbl>()->list.size(), 2u);
    EXPECT_EQ(held->list.size(), 1u);  // the old table stays readable
    // A refresh isn't stored, so a later Init would load the shipped text again.
    EXPECT_EQ(eng::Prefs::HasKey("Sign"), false);

    eng::LogCapture log;
    TableManager::RefreshTbl("Monster", "[]");
    EXPECT_TRUE(log.hasError("获取表格出错，请检查是否有该表格MonsterTbl ,并生成了相关的类"));
    TableManager::RefreshTbl("Sign", R"([{"day":"x"}])");
    EXPECT_TRUE(log.hasError(R"(获取表格出错，生成的json有误 [{"day":"x"}])"));
    TableManager::RefreshTbl("Sign", "not json");
    EXPECT_TRUE(log.hasError("获取表格出错，表格Sign的json格式错误"));
    EXPECT_EQ(TableManager::allDics.size(), 1u);
    // The two records come from the successful refresh above; the three failed ones neither
    // removed nor replaced them.
    EXPECT_EQ(TableManager::GetTable<SignTbl>()->list.size(), 2u);
}

TEST_F(TableLoader, MissingTablesAndRecordsAreLoggedAsNone) {
    // The ids leave a gap at 2, so a lookup for 2 must find nothing. Unlike stages, withdraw tiers
    // aren't clamped to a nearby record.
    write("Config", "WithDraw.json", R"([{"id":1,"rmb":0.3},{"id":3,"rmb":5}])");
    TableManager::Init();
    eng::LogCapture log;
    EXPECT_EQ(TableManager::GetTable<SignTbl>(), nullptr);
    EXPECT_TRUE(log.hasError("没有该表格的数据 SignTbl"));
    EXPECT_EQ((TableManager::GetConfig<WithDrawTbl, WithDrawConfig>(2)), nullptr);
    EXPECT_TRUE(log.hasError("没有找到id为2的WithDrawConfig数据"));
    EXPECT_EQ((TableManager::GetConfig<WithDrawTbl, WithDrawConfig>(-7)), nullptr);
    EXPECT_TRUE(log.hasError("没有找到id为-7的WithDrawConfig数据"));

    auto tier = TableManager::GetConfig<WithDrawTbl, WithDrawConfig>(3);
    ASSERT_TRUE(tier);
    EXPECT_FLOAT_EQ(tier->rmb, 5.0f);
    TableManager::Init();
    // Init has already replaced the table that tier came from, and this drops the replacement as
    // well.
    TableManager::allDics.clear();
    EXPECT_FLOAT_EQ(tier->rmb, 5.0f);  // a record handed out outlives its table's registration
}

// A table supports only the lookups its class implements: Sign has none by number and Stage none
// by string. The others log an error and throw instead of returning null, also when called through
// TableManager.
TEST_F(TableLoader, LookupsATableDoesNotProvideFail) {
    write("Config", "Sign.json", kSign);
    write("Config", "Stage.json", kStages);
    TableManager::Init();
    eng::LogCapture log;
    EXPECT_THROW(TableManager::GetTable<SignTbl>()->GetConfig(1), NotImplementedError);
    // The explicit std::string selects the lookup by string key.
    EXPECT_THROW(TableManager::GetTable<StageTbl>()->GetConfig(std::string("1")), NotImplementedError);
    EXPECT_THROW((TableManager::GetConfig<SignTbl, SignConfig>(1)), NotImplementedError);
    // One error for each throw and nothing besides.
    EXPECT_EQ(log.errors().size(), 3u);
    EXPECT_TRUE(log.hasError("请在子类中实现查找方法"));
}

TEST_F(TableLoader, PredicateLookupsScanInOrder) {
    write("Config", "Stage.json", kStages);
    TableManager::Init();
    auto t = TableManager::GetTable<StageTbl>();
    // Both stages satisfy this, with widths 3 and 4, so getting ID 1 shows that the first match
    // wins.
    EXPECT_EQ(t->GetConfig([](const StageConfig& s) { return s.Horizontal >= 3; })->ID, 1);
    EXPECT_EQ(t->GetConfig([](const StageConfig& s) { return s.Horizontal > 9; }), nullptr);
    auto all = t->GetConfigAll([](const StageConfig& s) { return s.ID > 0; });
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].ID, 2);
}

TEST(TableNames, SuffixesAreAppended) {
    EXPECT_EQ(TableManager::GetTblClassName("Stage"), "StageTbl");
    EXPECT_EQ(TableManager::GetTblConfigClassName("Stage"), "StageConfig");
    // An empty name isn't rejected; the result is just the suffix.
    EXPECT_EQ(TableManager::GetTblClassName(""), "Tbl");
    EXPECT_EQ(TableManager::GetTblConfigClassName(""), "Config");
}

// A query above the record count becomes the count, and the result is then searched by ID, not by
// position. For {3, 1, 2} a query of 9 becomes 3 and finds the first record. For {5, 6, 7} it also
// becomes 3, which no record has, so the result is null. Queries of 0 or below aren't raised to 1.
TEST(StageLookup, ClampsIdsToTheRecordCount) {
    struct Case {
        std::vector<int> ids;
        int query;
        // Zero can stand for no record because none of the cases uses it as an ID.
        int expected;  // 0: none
    };
    const Case cases[] = {
        {{1, 2, 3}, 1, 1},  {{1, 2, 3}, 3, 3}, {{1, 2, 3}, 4, 3}, {{1, 2, 3}, 1000, 3}, {{1, 2, 3}, 0, 0},
        {{1, 2, 3}, -1, 0}, {{5, 6, 7}, 9, 0}, {{3, 1, 2}, 9, 3}, {{}, 1, 0},
    };
    for (const auto& c : cases) {
        StageTbl t;
        for (int id : c.ids) t.list.push_back(StageConfig{.ID = id, .BookID = id * 10});
        StageConfig* r = t.GetConfig(c.query);
        if (c.expected == 0) {
            EXPECT_EQ(r, nullptr) << "query " << c.query;
        } else {
            ASSERT_NE(r, nullptr) << "query " << c.query;
            EXPECT_EQ(r->ID, c.expected) << "query " << c.query;
        }
    }
}

TEST(IdLookups, FirstMatchingRecordOrNone) {
    WithDrawVideoTbl v;
    // Two records share id 2 with different amounts, so the amount shows which one was returned.
    v.list = {{.id = 1, .amount = 1}, {.id = 2, .amount = 2}, {.id = 2, .amount = 3}};
    EXPECT_FLOAT_EQ(v.GetConfig(2)->amount, 2.0f);
    EXPECT_EQ(v.GetConfig(4), nullptr);
    ConfigTbl c;
    c.list = {{.key = "A", .value = "1"}, {.key = "A", .value = "2"}};
    EXPECT_EQ(c.GetConfig("A")->value, "1");
    // Keys are compared with case, so "a" doesn't find "A".
    EXPECT_EQ(c.GetConfig("a"), nullptr);
}

}  // namespace
