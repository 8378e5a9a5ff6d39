/*
 * Checks the player record from creation to storage: the values a new one starts with, its JSON
 * text, reading that text back, and the small methods that change it. The expectations rely on the
 * fixture holding the clock at 2026-03-10 12:00:00, so every date below is measured against that
 * noon. SampleRecord builds one filled record that the exact-text, kept-text and round-trip tests
 * share; a change to it also changes the literal in the exact-text test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <regex>
#include <set>

#include "DataFixture.h"
#include "data/PlayerData.h"
#include "data/RecordText.h"
#include "data/VideoUtil.h"
#include "data/WinPhoneDrawCount.h"
#include "engine/Device.h"
#include "engine/Json.h"

namespace {

using PlayerRecord = DataFixture;

TEST_F(PlayerRecord, NewRecordHoldsItsDefaultsAndRandomNumbersStayInTheirHalfOpenRanges) {
    std::set<std::string> heads;
    // Each seed gives a repeatable record, so a failure comes back on the next run. With 15 heads,
    // 300 draws make it very unlikely that one is never picked.
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        eng::Random::Seed(seed);
        PlayerData p = PlayerData::CreatePlayerData();
        const std::string guest = "游客";
        ASSERT_EQ(p.NickName.substr(0, guest.size()), guest);
        std::string nick = p.NickName.substr(guest.size());
        // Parsing and printing again must give the same text, which rules out leading zeros and
        // trailing characters: "12a" would parse as 12 and come back as "12".
        ASSERT_EQ(nick, std::to_string(std::stoi(nick))) << p.NickName;
        EXPECT_GE(std::stoi(nick), 10000);
        // The upper bound is excluded, so 99998 is the largest number accepted here; the id below
        // follows the same rule.
        EXPECT_LT(std::stoi(nick), 99999);
        ASSERT_EQ(p.Id, std::to_string(std::stoll(p.Id)));
        EXPECT_GE(std::stoll(p.Id), 100000000);
        EXPECT_LT(std::stoll(p.Id), 999999999);
        ASSERT_EQ(p.HeadName.rfind("icon_head_", 0), 0u) << p.HeadName;
        heads.insert(p.HeadName);
    }
    // Fifteen distinct names alone could still be shifted by one, so the next check also excludes
    // the numbers on both sides of the range.
    EXPECT_EQ(heads.size(), 15u) << "every head 1..15 occurs";
    EXPECT_EQ(heads.count("icon_head_0") + heads.count("icon_head_16"), 0u);

    PlayerData p = PlayerData::CreatePlayerData();
    EXPECT_TRUE(p.IsNewPlayer);
    EXPECT_TRUE(p.InGuide);
    EXPECT_TRUE(p.Guiding);
    EXPECT_FALSE(p.BindWeChat);
    EXPECT_EQ(p.GameLevel, 1);
    EXPECT_EQ(p.GuideStep, 1);
    EXPECT_EQ(p.Energy, 0);
    EXPECT_EQ(p.adCoin, 0);
    EXPECT_EQ(p.adCount, 0);
    EXPECT_EQ(p.EndTime, 0);
    EXPECT_EQ(p.OpenId, "");
    EXPECT_EQ(p.UserId, "");
    EXPECT_TRUE(p.drawDatas.empty() && p.videos.empty() && p.books.empty());
    EXPECT_EQ(p.LoginDateTime, "2026-03-10 12:00:00");
    EXPECT_EQ(p.signData.StartTime, "2026-03-10");
    EXPECT_TRUE(p.signData.SignTimeList.empty());
    // The last sign time starts exactly one day before the login time, not at an empty or minimum
    // date.
    EXPECT_EQ(p.winphoneData.LastSignTime, "2026-03-09 12:00:00");
    EXPECT_EQ(p.winphoneData.CurrentRound, 1);
    EXPECT_EQ(p.winphoneData.HasSignCount + p.winphoneData.PlayCount + p.winphoneData.PhoneChipCount +
                  p.winphoneData.RMBChipCount,
              0);
    // The value depends on the device that runs the test, so only its bounds are checked here; the
    // two GUID tests below pin the content.
    EXPECT_FALSE(p.GUID.empty());
    EXPECT_LE(p.GUID.size(), 64u);
}

TEST_F(PlayerRecord, GuidIsCutToSixtyFourCharactersOrMadeUpWhenTheDeviceHasNone) {
    std::string d70(70, 'a');
    // The mark sits at index 63, the last position that is kept. A cut one character short, or one
    // taken from the end of the string, would lose or move it.
    d70[63] = 'z';
    EXPECT_EQ(PlayerData::MakeGUID(d70), d70.substr(0, 64));
    EXPECT_EQ(PlayerData::MakeGUID(std::string(65, 'b')), std::string(64, 'b'));
    EXPECT_EQ(PlayerData::MakeGUID(std::string(64, 'c')), std::string(64, 'c'));
    // An empty id is replaced by 32 random hex digits. Two calls must differ, since a constant
    // fallback would give all such devices the same GUID.
    std::string a = PlayerData::MakeGUID("");
    std::string b = PlayerData::MakeGUID("");
    EXPECT_TRUE(std::regex_match(a, std::regex("[0-9a-f]{32}"))) << a;
    EXPECT_NE(a, b);
}

TEST_F(PlayerRecord, GuidComesFromTheHashedMachineIdNeverTheRawOne) {
    const std::string raw = "4c1d2e3f5a6b7c8d9e0f1a2b3c4d5e6f";
    std::string path = _dir + "/machine-id";
    // The file holds 32 hex digits and a newline. A 64-digit result therefore can't be the raw id,
    // and the search below also rules out the raw id being embedded in it.
    std::ofstream(path) << raw << "\n";
    eng::Device::SetMachineIdPath(path);
    std::string guid = PlayerData::CreatePlayerData().GUID;
    EXPECT_TRUE(std::regex_match(guid, std::regex("[0-9a-f]{64}"))) << guid;
    EXPECT_EQ(guid.find(raw), std::string::npos);
    EXPECT_EQ(PlayerData::CreatePlayerData().GUID, guid) << "stable on one machine";
    // An unreadable path counts as having no machine id and leads to the made-up 32-digit form.
    eng::Device::SetMachineIdPath(_dir + "/no-such-file");
    guid = PlayerData::CreatePlayerData().GUID;
    EXPECT_TRUE(std::regex_match(guid, std::regex("[0-9a-f]{32}"))) << "no machine id: " << guid;
    // The path is set through a static call and outlasts this test, so it is put back for the
    // tests that follow.
    eng::Device::SetMachineIdPath("/etc/machine-id");
}

// Fields not set here, such as IsNewPlayer, UserId and Guiding, keep their constructed values and
// show up in the expected text as false or empty.
PlayerData SampleRecord() {
    PlayerData p;
    p.GameLevel = 12;
    p.Id = "123456789";
    p.NickName = "游客12345";
    p.HeadName = "icon_head_3";
    p.Energy = 7;
    p.adCoin = 40;
    p.adCount = 41;
    p.todayVideoNum = 3;
    p.todayAddEengryNum = 1;
    p.LoginDateTime = "2026-03-10 08:09:10";
    p.InGuide = true;
    p.GuideStep = 1;
    // The quote inside the value forces the writer to escape it; it is stored as g\"1.
    p.GUID = "g\"1";
    p.BindWeChat = true;
    p.OpenId = "o";
    WithDrawData w;
    w.id = 1;
    w.isFinish = true;
    w.unlock = true;
    // A time other than the minimum is needed here: the tests can then tell that it is neither
    // written nor read back.
    w.moneyTime = At("2026-03-10 09:00:00");
    p.drawDatas = {w};
    p.videos = {VideoUtil::GenerateData(1), VideoUtil::GenerateData(2)};
    // As a float this is really about 0.99998999, so the expected 0.99999 requires the writer to
    // print the shortest text that reads back as the same float.
    p.videos[1].Progress = 0.99999f;
    // The books are deliberately out of numeric order, so sorting them on the way out would show
    // as a difference.
    p.books = {3, 1};
    p.signData.StartTime = "2026-03-10";
    p.signData.SignTimeList = {"2026-03-10"};
    p.winphoneData.LastSignTime = "2026-03-09 12:00:00";
    p.winphoneData.CurrentRound = 2;
    p.winphoneData.PhoneChipCount = 5;
    p.winphoneData.DrawCountList = {WinPhoneDrawCount(4, 2)};
    // The value is far beyond 32 bits and must come out as plain digits, with no exponent.
    p.EndTime = 638771112000000000;
    return p;
}

TEST_F(PlayerRecord, StoredTextIsExactlyTheDeclaredKeysInOrderWithoutWhitespaceOrMoneyTime) {
    // Adjacent raw strings join without anything between them, so the line breaks here add no
    // characters to the expected text. Zero progress is written as 0, without a decimal point.
    EXPECT_EQ(
        eng::ToJson(SampleRecord()),
        R"({"IsNewPlayer":false,"GameLevel":12,"Id":"123456789","NickName":"游客12345",)"
        R"("HeadName":"icon_head_3","Energy":7,"adCoin":40,"adCount":41,"todayVideoNum":3,)"
        R"("todayAddEengryNum":1,"LoginDateTime":"2026-03-10 08:09:10","InGuide":true,"GuideStep":1,)"
        R"("GUID":"g\"1","BindWeChat":true,"OpenId":"o","UserId":"",)"
        R"("drawDatas":[{"id":1,"isFinish":true,"unlock":true}],)"
        R"("videos":[{"id":1,"Progress":0,"Finished":false},{"id":2,"Progress":0.99999,"Finished":false}],)"
        R"("books":[3,1],"signData":{"StartTime":"2026-03-10","SignTimeList":["2026-03-10"]},)"
        R"("winphoneData":{"LastSignTime":"2026-03-09 12:00:00","HasSignCount":0,"PlayCount":0,)"
        R"("PhoneChipCount":5,"RMBChipCount":0,"CurrentRound":2,"DrawCountList":[{"Id":4,"Count":2}]},)"
        R"("EndTime":638771112000000000,"Guiding":false})");
}

// A save writes the record with the text of its unchanged fields kept from the save before: after
// any change, the text must be what the plain writer gives.
TEST_F(PlayerRecord, TextWithKeptPartsIsThePlainTextAfterEveryChange) {
    struct Case {
        const char* what;
        std::function<void(PlayerData&)> change;
    };
    // The changes pile up on one record, so their order matters: "back to zero" only means
    // something after minus zero. Minus zero compares equal to zero, and a NaN never equals
    // itself, so a writer that finds changed floats with == could keep stale text for the first
    // and would never keep it for the second.
    const Case cases[] = {
        {"nothing", [](PlayerData&) {}},
        {"the first field", [](PlayerData& p) { p.IsNewPlayer = !p.IsNewPlayer; }},
        {"the last field", [](PlayerData& p) { p.Guiding = !p.Guiding; }},
        {"the first and the last", [](PlayerData& p) { p.IsNewPlayer = p.Guiding = false; }},
        {"a number one digit longer", [](PlayerData& p) { p.GameLevel = 123; }},
        {"a string emptied", [](PlayerData& p) { p.OpenId.clear(); }},
        {"a number before the lists", [](PlayerData& p) { p.Energy = 1234; }},
        {"the save time", [](PlayerData& p) { ++p.EndTime; }},
        {"a flag in a list entry", [](PlayerData& p) { p.drawDatas[0].isFinish = false; }},
        {"a field that is not written", [](PlayerData& p) { p.drawDatas[0].moneyTime = eng::Clock::Now(); }},
        {"an entry added", [](PlayerData& p) { p.drawDatas.push_back(p.drawDatas[0]); }},
        {"a list emptied", [](PlayerData& p) { p.books.clear(); }},
        {"a list refilled",
         [](PlayerData& p) {
             // The case before emptied this list, so the text has to grow again from [] to
             // [7,8,9].
             p.books = {7, 8, 9};
         }},
        {"a progress of minus zero", [](PlayerData& p) { p.videos[0].Progress = -0.0f; }},
        {"back to zero", [](PlayerData& p) { p.videos[0].Progress = 0.0f; }},
        {"a progress that is not a number", [](PlayerData& p) { p.videos[1].Progress = std::nanf(""); }},
        {"a string in an inner record",
         [](PlayerData& p) { p.signData.SignTimeList.push_back("2026-03-11"); }},
        {"a list in an inner record", [](PlayerData& p) { p.winphoneData.DrawCountList[0].Count = 3; }},
        {"a string needing escapes", [](PlayerData& p) { p.signData.StartTime = "a\"b\\c\n"; }},
        {"the name", [](PlayerData& p) { p.NickName = "新名字"; }},
    };
    PlayerData p = SampleRecord();
    // One writer serves all cases because kept text can only matter from its second write on.
    // Creating it inside the loop would test nothing but first writes.
    record_text::RecordText<PlayerData> writer;
    std::string text = "left from before";
    for (const Case& c : cases) {
        c.change(p);
        text.clear();
        writer.Write(text, p);
        // The plain writer is the reference, so this test fixes no particular text for odd values
        // such as NaN.
        EXPECT_EQ(text, eng::ToJson(p)) << c.what;
    }
}

TEST_F(PlayerRecord, RoundTripKeepsEveryFieldButMoneyTime) {
    PlayerData original = SampleRecord();
    PlayerData back;
    std::string error;
    ASSERT_TRUE(eng::FromJson(eng::ToJson(original), back, &error)) << error;
    // Comparing the texts covers every written field at once, but it can't see moneyTime, which is
    // in neither text; the last check looks at that field itself.
    EXPECT_EQ(eng::ToJson(back), eng::ToJson(original));
    EXPECT_EQ(back.videos[1].Progress, 0.99999f);
    EXPECT_EQ(back.drawDatas[0].moneyTime, eng::DateTime::MinValue());
}

TEST_F(PlayerRecord, ReadingIgnoresUnknownKeysAndLeavesMissingOnesAsConstructed) {
    PlayerData p;
    ASSERT_TRUE(
        eng::FromJson(R"({"GameLevel":4,"Extra":{"x":[1]},"signData":{"StartTime":"2026-01-01"}})", p));
    EXPECT_EQ(p.GameLevel, 4);
    EXPECT_EQ(p.signData.StartTime, "2026-01-01");
    EXPECT_EQ(p.Energy, 0);
    EXPECT_EQ(p.NickName, "");
    EXPECT_TRUE(p.books.empty());
    // A moneyTime key is not read either.
    ASSERT_TRUE(eng::FromJson(R"({"drawDatas":[{"id":2,"moneyTime":"2026-01-01"}]})", p));
    // The entry is created by the read, so its time is the constructed minimum although the input
    // names a date.
    EXPECT_EQ(p.drawDatas.at(0).moneyTime, eng::DateTime::MinValue());
}

TEST_F(PlayerRecord, DailyRefreshMovesTheLoginOnlyOnANewDay) {
    PlayerData p;
    // Only twelve hours and one second lie between this login and the clock, yet the date differs.
    // The refresh compares calendar days, not a span of 24 hours.
    p.setLoginDataTime(At("2026-03-09 23:59:59"));
    p.DailyRefresh();
    EXPECT_EQ(p.LoginDateTime, "2026-03-10 12:00:00");
    // Midnight already belongs to the current day, so the refresh leaves the earlier time in
    // place.
    p.setLoginDataTime(At("2026-03-10 00:00:00"));
    p.DailyRefresh();
    EXPECT_EQ(p.LoginDateTime, "2026-03-10 00:00:00");
    // A login text that can't be parsed counts as another day and is replaced by the current time,
    // so a damaged value repairs itself.
    p.LoginDateTime = "not a date";
    p.DailyRefresh();
    EXPECT_EQ(p.LoginDateTime, "2026-03-10 12:00:00");
}

TEST_F(PlayerRecord, BooksKeepNoDuplicatesAndWithDrawLookupFindsTheFirstMatch) {
    PlayerData p;
    p.unLockBook(5);
    p.unLockBook(2);
    // The second 5 is dropped and the first keeps its place, so the list stays in unlock order.
    p.unLockBook(5);
    EXPECT_EQ(p.books, (std::vector<int>{5, 2}));
    WithDrawData a, b;
    a.id = 2;
    b.id = 3;
    p.drawDatas = {a, b};
    ASSERT_NE(p.GetWithDrawData(3), nullptr);
    // The result points into drawDatas itself, not at a copy. Like any pointer into a vector, it
    // is invalid once the vector reallocates.
    EXPECT_EQ(p.GetWithDrawData(3), &p.drawDatas[1]);
    EXPECT_EQ(p.GetWithDrawData(9), nullptr);
    p.useAdCoin(4);
    EXPECT_EQ(p.adCoin, -4) << "no lower bound; callers check";
}

}  // namespace
