// The sign-in calendar on its real layout: the free first day, the video on the others, the
// refusals, the check marks and the strip; and the calendar's day numbers.
#include "RewardFixture.h"
#include "features/sign/SignView.h"

namespace rewardtest {
namespace {

// Plays the sign-in view by pressing its button and answering its video, then compares the record
// with what the cells, the strip and the tips show. A press first passes the sign rules; on day
// one it signs at once, on later days it asks for a video and signs when that pays out. The record
// is edited directly to set up a history, and the view draws from it on opening, after a sign-in
// or through freshPanel, so edits have to come before one of these.
class Sign : public RewardFixture {
  protected:
    SignView* openSign() {
        auto* v = open<SignView>("ui_sign");
        EXPECT_NE(v, nullptr);
        return v;
    }
    std::vector<bool> checks(SignView* v) {
        std::vector<bool> out;
        for (SignItem* item : v->SignDayItemList) out.push_back(item->Gou->activeSelf());
        return out;
    }
    SignData& sign() { return player->signData; }
};

TEST_F(Sign, TheFirstDayIsFreeAndASecondPressIsRefusedWithTwoTips) {
    SignView* v = openSign();
    ASSERT_EQ(v->SignDayItemList.size(), 7u);
    EXPECT_EQ(text(v->SignDayItemList[0]->DayNum->node()), "第1天");
    EXPECT_EQ(text(v->SignDayItemList[6]->DayNum->node()), "第7天");
    EXPECT_EQ(v->progSign->node()->size.x, 0);

    ASSERT_TRUE(press(v->btnSign));
    EXPECT_EQ(videoRequests(4), 0u) << "no advert on the first day";
    EXPECT_EQ(tip(), "签到成功");
    EXPECT_EQ(sign().SignTimeList, std::vector<std::string>{"2026-03-10"});
    EXPECT_EQ(checks(v), (std::vector<bool>{true, false, false, false, false, false, false}));
    EXPECT_TRUE(v->SignDayItemList[0]->BG->gray);
    EXPECT_FALSE(v->SignDayItemList[1]->BG->gray);
    EXPECT_EQ(v->progSign->node()->size.x, 25);
    EXPECT_TRUE(v->btnSign->node()->GetComponent<eng::Image>()->gray);
    EXPECT_TRUE(v->btnSign->interactable) << "still clickable";

    // The second press: "sign_haveSignToday", replaced at once by "sign_fail"; nothing changes.
    EXPECT_FALSE(v->IsCanSign(true, eng::Clock::Now()));
    // Calling the check by itself is the way to see this tip; in a press of the button the next
    // one overwrites it before the test could read it.
    EXPECT_EQ(tip(), "今天已经签到过了，明天再来吧");
    ASSERT_TRUE(press(v->btnSign));
    EXPECT_EQ(tip(), "签到失败");
    EXPECT_EQ(sign().SignTimeList.size(), 1u);
}

TEST_F(Sign, OtherDaysNeedTheSignVideoAndAnUnpaidOneSignsNothing) {
    SignView* v = openSign();
    ASSERT_TRUE(press(v->btnSign));
    // The date changes while the view is open: seen at the next press.
    eng::Clock::Advance(24 * 3600);
    ASSERT_TRUE(press(v->btnSign));
    ASSERT_EQ(videoRequests(4), 1u);
    // An empty answer means that the video was not paid out. No date is added, and the press
    // further down has to ask for a video again.
    sdk->HandleHostMessage("PlayVideoCallBack", "");
    EXPECT_EQ(sign().SignTimeList.size(), 1u);
    EXPECT_TRUE(v->btnSign->node()->GetComponent<eng::Image>()->gray)
        << "redrawn on opening and after a sign-in, not when the date changes";

    ASSERT_TRUE(press(v->btnSign));
    payVideo();
    EXPECT_EQ(sign().SignTimeList, (std::vector<std::string>{"2026-03-10", "2026-03-11"}));
    EXPECT_EQ(checks(v), (std::vector<bool>{true, true, false, false, false, false, false}));
    EXPECT_EQ(v->progSign->node()->size.x, 92);
}

TEST_F(Sign, DaysOneAndThreeSignedCheckThoseCellsAndWidenTheStripToNinetyTwo) {
    // Day two was missed. The marks follow the dates, so its cell stays empty, while the strip
    // follows the number of dates: two give 25 + 67 = 92, wherever they fall.
    sign().SignTimeList = {"2026-03-10", "2026-03-12"};
    SignView* v = openSign();
    EXPECT_EQ(checks(v), (std::vector<bool>{true, false, true, false, false, false, false}));
    EXPECT_EQ(v->progSign->node()->size.x, 92);
    // The strip grows rightwards from where the layout starts it.
    float left = v->progSign->node()->localPosition.x - 46;
    sign().SignTimeList.push_back("2026-03-13");
    v->freshPanel();
    EXPECT_EQ(v->progSign->node()->size.x, 159);
    // localPosition.x is taken as the middle of the strip, so its left edge lies half a width
    // before it. Growing from 92 to 159 has to move the middle by 33.5 to keep that edge still.
    EXPECT_FLOAT_EQ(v->progSign->node()->localPosition.x - 159.0f / 2, left);
}

TEST_F(Sign, NothingIsSignedOutsideTheCalendarsSevenDays) {
    struct Case {
        const char* name;
        const char* start;
        std::vector<std::string> signedDates;
    };
    // Counting the first day as 1, these starts put today on day 8, day 38 and day -1, and the
    // last cannot be read as a date at all. None of them holds today's date, so the refusal comes
    // from the calendar and not from an earlier sign-in.
    const Case cases[] = {
        // Today is 2026-03-10 throughout.
        {"the eighth day", "2026-03-03", {"2026-03-03"}},
        {"a month on", "2026-02-01", {}},
        {"the device date before the first day", "2026-03-12", {}},
        {"an unreadable first day", "soon", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sign().StartTime = c.start;
        sign().SignTimeList = c.signedDates;
        SignView* v = openSign();
        ASSERT_TRUE(press(v->btnSign));
        EXPECT_EQ(tip(), "签到失败");
        // The refusal comes before the advert request, so the player does not watch a video for
        // nothing.
        EXPECT_EQ(videoRequests(4), 0u);
        EXPECT_EQ(sign().SignTimeList, c.signedDates);
        // Closes the view so that the next row opens it again on its own dates.
        v->hideMe();
    }
}

TEST_F(Sign, AVideoThatPaysOutPastTheSeventhDaySignsNothing) {
    sign().StartTime = "2026-03-04";  // today is the seventh day
    SignView* v = openSign();
    ASSERT_TRUE(press(v->btnSign));
    ASSERT_EQ(videoRequests(4), 1u);
    eng::Clock::Advance(24 * 3600);
    // The day is checked again when the video pays out. It was requested on day 7 and is answered
    // on day 8, so the permission given at the press no longer counts.
    payVideo();
    EXPECT_EQ(tip(), "签到失败");
    EXPECT_TRUE(sign().SignTimeList.empty());
}

TEST_F(Sign, TheDayNumberCountsFromTheFirstDayAndStaysOnTheSeventh) {
    // GetCurDayNum is held at 7 from above but not from below: a start seven days or a year back
    // gives 7, while a start tomorrow gives 0.
    const std::pair<const char*, int> cases[] = {{"2026-03-10", 1}, {"2026-03-09", 2}, {"2026-03-04", 7},
                                                 {"2026-03-03", 7}, {"2025-03-10", 7}, {"2026-03-11", 0}};
    for (auto [start, day] : cases) {
        sign().StartTime = start;
        EXPECT_EQ(sign().GetCurDayNum(), day) << start;
    }
    // Only the date of the start is kept, so one second before midnight on the 8th still makes the
    // 8th day one and the 10th day three. DateOfDay runs the same count backwards.
    sign().SetStartTime(*eng::DateTime::ParseExact("2026-03-08 23:59:59", "yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(sign().StartTime, "2026-03-08");
    EXPECT_EQ(sign().GetDayNumber(), 3);
    EXPECT_EQ(sign().DateOfDay(3), "2026-03-10");
    sign().SignTimeList = {"2026-03-10"};
    EXPECT_TRUE(sign().Signed());
    eng::Clock::Advance(12 * 3600);
    EXPECT_FALSE(sign().Signed()) << "after midnight it is another day";
}

}  // namespace
}  // namespace rewardtest
