// The energy dialog and the daily-video list on their real layouts: the closing lock, the energy
// video, the daily videos and their limit, the bars' texts and the energy-for-advert button.
#include "RewardFixture.h"
#include "features/dailyvideo/DailyVideoView.h"
#include "features/energy/GetEnergyView.h"

namespace rewardtest {
namespace {

// Steps the engine clock by hand and presses buttons on the real layouts, with adverts answered
// through the fixture's host. EnergyAdClock::isVideo is static and outlives a test, so it is
// cleared here; otherwise the first advert would depend on which test ran before.
class EnergyAndVideo : public RewardFixture {
  protected:
    void SetUp() override {
        RewardFixture::SetUp();
        EnergyAdClock::isVideo = false;
    }
    // Advances in frames of 0.1 seconds. The small slack absorbs float rounding: for 1.9 the loop
    // stops once t is about 1.9, giving 19 frames and not a 20th.
    void waitSeconds(float s) {
        for (float t = 0; t < s - 1e-4f; t += 0.1f) eng::App::Get().Step(0.1f);
    }
};

TEST_F(EnergyAndVideo, TheEnergyDialogLocksItsCloseButtonAndItsVideoAddsEnergyPastTheCeiling) {
    ui->ShowTopUi("ui_getEnergy");
    auto* v = find<GetEnergyView>("ui_getEnergy");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->descText->text, "观看一段视频，即可获得5点体力");
    EXPECT_EQ(v->energyText->text, "+5");
    EXPECT_FALSE(v->btnSure->interactable) << "locked for the delayTime setting";
    EXPECT_TRUE(v->btnEnergy->interactable);
    // The two waits bracket the unlock: still locked at 1.9 seconds, open at 2.1.
    waitSeconds(1.9f);
    EXPECT_FALSE(v->btnSure->interactable);
    waitSeconds(0.2f);
    EXPECT_TRUE(v->btnSure->interactable);

    // A video that does not pay out leaves the dialog as it was.
    player->Energy = 20;
    ASSERT_TRUE(press(v->btnEnergy));
    EXPECT_EQ(videoRequests(1), 1u);
    // An empty payload is the host's answer for a video that earned nothing, so the dialog stays
    // open and the energy stays at 20.
    sdk->HandleHostMessage("PlayVideoCallBack", "");
    EXPECT_TRUE(ui->ShowingTopUi());
    EXPECT_EQ(player->Energy, 20);

    ASSERT_TRUE(press(v->btnEnergy));
    // 20 + 5 = 25, and only the paid answer closes the dialog.
    payVideo();
    EXPECT_EQ(player->Energy, 25) << "no ceiling for the energy video";
    EXPECT_EQ(player->adCoin, 1) << "the bridge credits the advert coin";
    EXPECT_FALSE(ui->ShowingTopUi());

    ui->ShowTopUi("ui_getEnergy");
    // The press must be refused, which shows that the earlier unlock is not carried over to the
    // next opening.
    ASSERT_TRUE(press(v->btnSure) == false) << "locked again on every opening";
}

TEST_F(EnergyAndVideo, TheEnergyButtonCoolsDownThirtySecondsAndAlternatesItsAdverts) {
    auto* v = open<DailyVideoView>("ui_dailyVideo");
    ASSERT_NE(v, nullptr);
    int energy = player->Energy;
    ASSERT_TRUE(press(v->btnEnergy));
    EXPECT_EQ(host.count("showInteractionAd"), 1u);
    EXPECT_EQ(player->Energy, energy + 1) << "given at once";

    // 12.7 of the 30 seconds have gone, which leaves 17.3. The tip rounds up and says 18.
    eng::Clock::Advance(12.7);
    // Closed and reopened in between: the clock belongs to the view object.
    v->hideMe();
    open<DailyVideoView>("ui_dailyVideo");
    ASSERT_TRUE(press(v->btnEnergy));
    EXPECT_EQ(tip(), "操作太频繁啦，请18秒后再试");
    EXPECT_EQ(player->Energy, energy + 1);

    // Brings the total to 30 seconds since the first press. The refused press at 12.7 must not
    // have restarted the cooldown, or this one would be refused too.
    eng::Clock::Advance(30 - 12.7);
    ASSERT_TRUE(press(v->btnEnergy));
    EXPECT_EQ(host.count("playFullScreen"), 1u);
    eng::Clock::Advance(30);
    ASSERT_TRUE(press(v->btnEnergy));
    // The order is interaction advert, full-screen advert, interaction advert. Each accepted press
    // gives one energy, so three make energy + 3.
    EXPECT_EQ(host.count("showInteractionAd"), 2u);
    EXPECT_EQ(player->Energy, energy + 3);
    EXPECT_EQ(videoRequests(2), 0u) << "no rewarded video, no cooldown consulted";
}

TEST_F(EnergyAndVideo, DailyVideosPushEveryBarAndStopAtTheTwentiethVideo) {
    auto* v = open<DailyVideoView>("ui_dailyVideo");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(host.count("showFeedAd"), 1u);
    ASSERT_EQ(v->cells.size(), 5u);
    EXPECT_FALSE(v->btnClose->interactable);
    // One short of the limit, so a single paid video reaches 20 and the next press is refused. It
    // is set after the view opened, so the press has to read the live record.
    player->todayVideoNum = 19;
    int coins = player->adCoin;

    ASSERT_TRUE(press(v->btnVideo));
    ASSERT_EQ(videoRequests(2), 1u);
    payVideo();
    EXPECT_EQ(player->todayVideoNum, 20);
    EXPECT_EQ(player->adCoin, coins) << "daily videos earn no advert coin";
    for (const auto& bar : player->videos) EXPECT_GT(bar.Progress, 0.0f) << bar.id;
    // The list gives way to the notice, and comes back with the new progress when it closes.
    EXPECT_EQ(ui->CurrentUI(), notice);
    EXPECT_EQ(notice->shown, "观看成功！\n所有红包的进度都增加了");
    ui->CloseUI();
    ASSERT_EQ(ui->CurrentUI(), v);
    EXPECT_EQ(v->cells[0]->progBar->value(), player->videos[0].Progress);

    ASSERT_TRUE(press(v->btnVideo));
    EXPECT_EQ(tip(), "视频次数已用完，休息一下吧");
    // Still one request: the limit is checked before a video is asked for.
    EXPECT_EQ(videoRequests(2), 1u);
}

TEST_F(EnergyAndVideo, TheBarsShowTheirAmountAndPercentage) {
    struct Case {
        float progress;
        const char* percent;
    };
    // 0.99999 is 99.999 percent, which two decimals round to 100.00 although the bar is not full.
    // The text therefore cannot tell whether a reward can be claimed; the progress value can.
    const Case cases[] = {{0.99999f, "100.00%"}, {0.5f, "50.00%"}, {0, "0.00%"}, {0.123f, "12.30%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        player->videos[0].Progress = c.progress;
        auto* v = open<DailyVideoView>("ui_dailyVideo");
        DailyVideoCell* cell = v->cells.at(0);
        EXPECT_EQ(cell->progText->text, c.percent);
        EXPECT_EQ(cell->progBar->value(), c.progress);
        EXPECT_EQ(cell->priceText->text, "0.3元");
        EXPECT_EQ(cell->descText->text, "看视频领0.3元红包");
        v->hideMe();
    }
    EXPECT_LT(player->videos[0].Progress, 1.0f) << "a held bar is short of full while it reads 100.00";
    EXPECT_EQ(find<DailyVideoCell>("dailyPre(Clone)")->descText->text, "看视频领0.3元红包");

    auto* v = open<DailyVideoView>("ui_dailyVideo");
    // This bar is not full, so the claim button answers a press with a tip instead of paying.
    ASSERT_TRUE(press(v->cells[1]->btnGet));
    EXPECT_EQ(tip(), "进度满了才能领取哦，继续观看视频吧");
}

TEST_F(EnergyAndVideo, AShorterRecordRefreshesItsBarsAndLeavesTheOtherCellsAlone) {
    auto* v = open<DailyVideoView>("ui_dailyVideo");
    ASSERT_EQ(v->cells.size(), 5u);
    // Kept from before the record shrinks, to compare with the cell that no longer has a bar
    // behind it.
    std::string fifth = v->cells[4]->progText->text;
    v->hideMe();
    // Five cells now face three bars. The refresh must stop at the third, since reading on for
    // cells 3 and 4 would run past the end of the record.
    player->videos.resize(3);
    for (auto& bar : player->videos) bar.Progress = 0.5f;
    open<DailyVideoView>("ui_dailyVideo");
    ASSERT_EQ(v->cells.size(), 5u) << "cells are never removed";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v->cells[i]->progText->text, "50.00%") << i;
    EXPECT_EQ(v->cells[4]->progText->text, fifth);
    EXPECT_TRUE(v->cells[4]->node()->activeSelf());
}

}  // namespace
}  // namespace rewardtest
