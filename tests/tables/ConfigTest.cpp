/*
 * Checks that Config::Get turns the strings of the settings table into numbers, and how it fails
 * when a key is missing or its value does not convert. Settings writes ten rows and loads them
 * through TableManager::Init, so the tests start from the same table. Where failures matter, a
 * LogCapture opened before the call lets the test check the logged message beside the thrown
 * KeyNotFoundError.
 */
#include <gtest/gtest.h>

#include "TablesFixture.h"
#include "engine/Log.h"
#include "tables/Config.h"
#include "tables/TableErrors.h"

namespace {

class Settings : public TablesFixture {
  protected:
    void SetUp() override {
        TablesFixture::SetUp();
        write("Config", "Config.json", R"([
            {"key":"MaxEnergy","value":"20","desc":""},
            {"key":"MaxEnergy","value":"99"},
            {"key":"GameTime","value":"300.5"},
            {"key":"Spaced","value":" 7 "},
            {"key":"Signed","value":"-3"},
            {"key":"Comma","value":"1,5"},
            {"key":"Word","value":"lots"},
            {"key":"Empty","value":""},
            {"key":"Huge","value":"99999999999"},
            {"key":"Inf","value":"inf"}])");
        // Loads the rows just written, so it has to come after write.
        TableManager::Init();
    }
};

// MaxEnergy stands in the table twice, as 20 and then 99; reading 20 shows that the later
// duplicate is ignored. Spaces around a number are accepted, as in " 7 ".
TEST_F(Settings, ConvertsValuesAndTheFirstRowWins) {
    EXPECT_EQ(Config::Get<int>("MaxEnergy"), 20);
    EXPECT_FLOAT_EQ(Config::Get<float>("MaxEnergy"), 20.0f);
    EXPECT_FLOAT_EQ(Config::Get<float>("GameTime"), 300.5f);
    EXPECT_EQ(Config::Get<int>("Spaced"), 7);
    EXPECT_EQ(Config::Get<int>("Signed"), -3);
    EXPECT_EQ(Config::Get<int>("MaxEnergy", 3), 20);
}

TEST_F(Settings, MissingKeyWithDefaultIsSilent) {
    eng::LogCapture log;
    EXPECT_EQ(Config::Get<int>("ADCD", 3), 3);
    EXPECT_FLOAT_EQ(Config::Get<float>("FeedAdDelaySeconds", 1.2f), 1.2f);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Settings, MissingKeyWithoutDefaultLogsAndThrows) {
    eng::LogCapture log;
    EXPECT_THROW(Config::Get<int>("ADCD"), KeyNotFoundError);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0], "config no key:ADCD");
    EXPECT_THROW(Config::Get<float>("maxenergy"), KeyNotFoundError);  // names are case-sensitive
}

TEST_F(Settings, ValuesThatDoNotConvertNameKeyAndValue) {
    struct Case {
        const char* key;
        bool asInt;
        const char* logged;
    };
    const Case cases[] = {
        {"GameTime", true, "config value of GameTime is not an int: 300.5"},
        {"Comma", false, "config value of Comma is not a float: 1,5"},
        {"Word", true, "config value of Word is not an int: lots"},
        {"Empty", false, "config value of Empty is not a float: "},
        {"Huge", true, "config value of Huge is not an int: 99999999999"},
        {"Inf", false, "config value of Inf is not a float: inf"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case, so a message from an earlier row cannot satisfy the
        // check.
        eng::LogCapture log;
        if (c.asInt) {
            EXPECT_THROW(Config::Get<int>(c.key), KeyNotFoundError) << c.key;
            // A default stands in only for a missing key; a value that is present but does not
            // convert still throws.
            EXPECT_THROW(Config::Get<int>(c.key, 1), KeyNotFoundError) << c.key;
        } else {
            EXPECT_THROW(Config::Get<float>(c.key), KeyNotFoundError) << c.key;
        }
        EXPECT_TRUE(log.hasError(c.logged)) << c.key;
    }
}

TEST_F(Settings, NoSettingsTableBehavesAsMissingKeys) {
    // With the table gone, a default is still returned, and both the absent table and the absent
    // key are logged.
    TableManager::allDics.clear();
    eng::LogCapture log;
    EXPECT_EQ(Config::Get<int>("ADCD", 3), 3);
    EXPECT_THROW(Config::Get<int>("MaxEnergy"), KeyNotFoundError);
    EXPECT_TRUE(log.hasError("没有该表格的数据 ConfigTbl"));
    EXPECT_TRUE(log.hasError("config no key:MaxEnergy"));
}

}  // namespace
