// The win-a-phone screen on the shipped tables: signing and spinning for videos, the wheel's steps,
// the scroll to the wheel, the marquee and the reward dialog.
#include "WinPhoneScene.h"
#include "engine/Image.h"
#include "features/winphone/RewardView.h"
#include "features/winphone/WinPhoneMotion.h"
#include "features/winphone/WinPhoneTurnTableItem.h"
#include "features/winphone/WinPhoneView.h"

namespace {

// Fixture for the tests below. Each test opens the view through the UI manager, then judges it
// from three sides: the texts and buttons on screen, the calls the host received, and the record
// as it was really stored. The host never answers a video by itself here, so a test moves on with
// watchVideo().
class WinPhoneScreen : public WinPhoneScene {
  protected:
    WinPhoneView* open() {
        ui->ShowUI("ui_winPhone");
        return find("ui_winPhone")->GetComponent<WinPhoneView>();
    }
    // The saved record, read back from the store.
    PlayerData stored() {
        // A record that fails to decrypt or parse fails the expectation below but still returns
        // these defaults, so later checks on the result may fail as well.
        PlayerData p;
        auto text = DataManager::SaveCipher(DataManager::DefaultSaveKey)
                        .Decrypt(eng::Prefs::GetString(DataManager::PlayerKey));
        EXPECT_TRUE(text && eng::FromJson(*text, p));
        return p;
    }
    // A turntable with one drawable cell (index) for every round; the others weigh nothing.
    void onlyCell(int index, int type, int count) {
        std::string text = "[";
        // The rows are the same in rounds 1 to 3, so the draw lands on the chosen cell whichever
        // of those rounds the player is in.
        for (int round = 1; round <= 3; ++round)
            for (int k = 0; k < 8; ++k) {
                bool it = k == index;
                // The text starts as a lone "[", so its length is 1 only before the first row;
                // each later row gets a comma in front.
                text += std::string(text.size() > 1 ? "," : "") + "{\"round\":" + std::to_string(round) +
                        ",\"rewardIndex\":" + std::to_string(k) +
                        ",\"rewardType\":" + std::to_string(it ? type : 3) + ",\"rewardName\":\"格" +
                        std::to_string(k) + "\",\"count\":" + std::to_string(it ? count : 1) +
                        ",\"weight\":" + (it ? "10" : "0") + ",\"maxDrawCount\":-1}";
            }
        TableManager::RefreshTbl("WinPhoneTurntableRewards", text + "]");
    }
    bool lit(int cell) {
        return find("TurnTableItem" + std::to_string(cell))
            ->GetComponent<WinPhoneTurnTableItem>()
            ->highlighted();
    }
    // Returns the lowest lit cell, or -1 when the wheel is dark. A second lit cell further on
    // would go unnoticed.
    int litCell() {
        for (int k = 0; k < 8; ++k)
            if (lit(k)) return k;
        return -1;
    }
    bool interactable(const std::string& name) {
        return find(name)->GetComponent<eng::Button>()->interactable;
    }
};

TEST_F(WinPhoneScreen, AtLevelOneTheDayCanBeSignedButTheWheelAsksForStages) {
    player().GameLevel = 1;
    WinPhoneView* v = open();
    EXPECT_TRUE(v->canSign());
    EXPECT_EQ(v->baseInfo().remainPlayCount, 0);
    EXPECT_TRUE(interactable("btnSign"));
    EXPECT_EQ(text("countTurnable"), "剩余次数：0");
    EXPECT_EQ(text("titleTurnable"), "每通关5关可抽奖一次");
    EXPECT_EQ(text("phoneName"), "手机碎片");
    EXPECT_EQ(text("Day1"), "第1天");
    EXPECT_EQ(text("RewardName1"), "碎片x10");
    EXPECT_EQ(text("ReardName"), "手机碎片x5");
    ASSERT_TRUE(click("btnTurn"));
    // The refusal comes before any advert is asked for, so a player with no spins left never
    // watches a video for nothing.
    EXPECT_EQ(host.count("playVideoAd"), 0u);
    EXPECT_EQ(tipText(), "抽奖次数不足，每通关5关可获得1次抽奖机会");
    ASSERT_TRUE(click("btnPhone"));
    EXPECT_EQ(tipText(), "集齐碎片即可兑换，敬请期待");
    EXPECT_FLOAT_EQ(find("ScrollView")->localPosition.y, WinPhoneView::kScrollFrom) << "left where it is";
    run(0.5f);
    shot("winphone_level1.png");
    // The rules at the bottom of the page.
    find("ScrollView")->localPosition.y = 580;
    shot("winphone_rules.png");
}

TEST_F(WinPhoneScreen, SignAndSpinForVideosAtLevelSix) {
    player().GameLevel = 6;
    WinPhoneView* v = open();
    ASSERT_TRUE(click("btnSign"));
    EXPECT_TRUE(v->showingAd());
    ASSERT_EQ(host.count("playVideoAd"), 1u);
    EXPECT_EQ(std::get<int>(host.calls.back().args.at(0)), 3) << "the win-a-phone advert kind";
    // The click lands because the button is not greyed while the video runs; what must hold is
    // that the host gets no second request.
    EXPECT_TRUE(click("btnSign"));  // waiting for the video: nothing more
    EXPECT_EQ(host.count("playVideoAd"), 1u);
    watchVideo();

    // Day 1 pays 10 phone chips, stored before the dialog shows them.
    EXPECT_EQ(stored().winphoneData.PhoneChipCount, 10);
    EXPECT_EQ(stored().winphoneData.HasSignCount, 1);
    EXPECT_TRUE(shown("ui_reward"));
    EXPECT_TRUE(shown("imgChip"));
    EXPECT_FALSE(shown("imgHb"));
    EXPECT_EQ(text("desc"), "x10");
    EXPECT_TRUE(shown("Signed"));  // day 1's mark
    EXPECT_FALSE(interactable("btnSign"));
    EXPECT_FLOAT_EQ(v->PhoneChipSlider->value(), 0.1f);
    shot("winphone_reward_chip.png");
    // The dialog's buttons stay locked for a delay that lies between 1.9 and 2.1 seconds, as the
    // last test shows, so an earlier click would be refused.
    run(2.1f);
    ASSERT_TRUE(click("btnSure"));
    EXPECT_FALSE(shown("ui_reward"));

    // The advert cooldown is over by now; a spin for the next video.
    data->SetADCDTimes(1);
    // With cooldown left, the click gives a tip and the host is not asked, so the advert count
    // stays at one. Setting the cooldown to zero lets the next click through.
    ASSERT_TRUE(click("btnTurn"));
    EXPECT_EQ(tipText(), "广告准备中，请3秒后再试");
    EXPECT_EQ(host.count("playVideoAd"), 1u);
    data->SetADCDTimes(0);
    ASSERT_TRUE(click("btnTurn"));
    ASSERT_EQ(host.count("playVideoAd"), 2u);
    watchVideo();
    // The draw is settled and stored as soon as the video pays, before the wheel has moved. The
    // turning only leads the eye to a cell that is already saved.
    PlayerData saved = stored();
    EXPECT_EQ(saved.winphoneData.PlayCount, 1);
    ASSERT_EQ(saved.winphoneData.DrawCountList.size(), 1u);
    int cell = saved.winphoneData.DrawCountList[0].Id;
    // Level 6 gives one spin, and the stored PlayCount of 1 has used it up.
    EXPECT_EQ(v->baseInfo().remainPlayCount, 0);
    // Still within the first step, which holds cell 0 for 0.1 seconds.
    run(0.05f);
    EXPECT_EQ(litCell(), 0) << "the wheel turns";
    // The longest turn, ending on cell 7, takes 0.8 + 1.0 + 0.8 = 2.6 seconds, so 5 seconds is
    // enough for any cell.
    run(5);
    EXPECT_EQ(litCell(), cell) << "and stops on the drawn cell";
    EXPECT_EQ(text("countTurnable"), "剩余次数：0");
    // The shipped weights decide the draw, so the checks branch on the prize. The stored Id also
    // serves as the index into rewardInfos.
    const TurntableRewardInfo& won = v->rewardInfos()[cell];
    if (won.rewardType == WinPhoneMiscTbl::ENERGY) {
        EXPECT_EQ(saved.Energy, player().Energy);
        EXPECT_TRUE(shown("imgEnenry"));
    } else {
        EXPECT_TRUE(shown(won.rewardType == WinPhoneMiscTbl::RMB_CHIP ? "imgHb" : "imgChip"));
        // A chip prize goes to one of the two counters. Their sum is therefore the 10 from signing
        // plus the prize, whichever kind was drawn.
        EXPECT_EQ(saved.winphoneData.PhoneChipCount + saved.winphoneData.RMBChipCount, 10 + won.count);
    }
    EXPECT_EQ(text("desc"), "x" + std::to_string(won.count));
    shot("winphone_spun.png");
}

TEST_F(WinPhoneScreen, TheThirdDayPaysTheThirdEntryAndLocksTheButtonUntilTomorrow) {
    TableManager::RefreshTbl("WinPhoneMisc",
                             R"([{"huaWeiChipMax":95,"RMBChipMax":98,"signPhoneChipStr":"1,2,5"}])");
    WinPhoneData& w = player().winphoneData;
    // Two days are signed, so the next one takes the third entry of "1,2,5": 3 chips held plus 5
    // paid makes 8.
    w.HasSignCount = 2;
    w.PhoneChipCount = 3;
    WinPhoneView* v = open();
    ASSERT_TRUE(click("btnSign"));
    watchVideo();
    EXPECT_EQ(stored().winphoneData.PhoneChipCount, 8);
    EXPECT_EQ(text("desc"), "x5");
    for (int day = 1; day <= 3; ++day)
        EXPECT_TRUE(find("SignDayItem" + std::to_string(day) + "/Signed")->activeSelf()) << day;
    EXPECT_FALSE(interactable("btnSign"));
    EXPECT_FALSE(shown("SignDayItem4")) << "no fourth day to show";
    run(2.1f);
    ASSERT_TRUE(click("btnSure"));
    shot("winphone_three_days.png");
    // Unlike the click during a running video, this one returns false, because the button itself
    // is disabled.
    EXPECT_FALSE(click("btnSign")) << "greyed: no advert";
    EXPECT_EQ(host.count("playVideoAd"), 1u);
    ui->CloseUI();
    open();
    EXPECT_FALSE(interactable("btnSign")) << "still today";

    // A later day: the used-up calendar still offers the button, which plays an advert and says so.
    eng::Clock::Advance(86400);
    ui->CloseUI();
    open();
    // The view opened at the start is used again, so this relies on CloseUI hiding the view rather
    // than destroying it.
    EXPECT_TRUE(v->canSign());
    EXPECT_TRUE(interactable("btnSign"));
    // Cleared so that the click reaches the advert instead of the cooldown tip.
    data->SetADCDTimes(0);
    ASSERT_TRUE(click("btnSign"));
    watchVideo();
    EXPECT_EQ(tipText(), "今天已经签到过了，明天再来吧");
    // Three entries are all the calendar has, so the watched video neither raises the count nor
    // opens a dialog.
    EXPECT_EQ(stored().winphoneData.HasSignCount, 3);
    EXPECT_FALSE(ui->ShowingTopUi());
}

TEST_F(WinPhoneScreen, EnergyFromTheWheelIsCreditedAndShown) {
    struct Case {
        int cell, type, count;
        const char* image;  // null: no dialog
    };
    // Type 3 is energy and type 2 is money chips. The last case is energy with a count of 0, which
    // credits nothing and must open no dialog.
    for (Case c : {Case{3, 3, 2, "imgEnenry"}, {6, 2, 4, "imgHb"}, {2, 3, 0, nullptr}}) {
        SCOPED_TRACE(c.cell);
        onlyCell(c.cell, c.type, c.count);
        player().GameLevel = 100;
        // Each case starts from a fresh record, so spins and draws from the case before do not
        // count. The sign time is set to now, which leaves nothing to sign today.
        player().winphoneData = {};
        player().winphoneData.Init();
        player().winphoneData.LastSignTime = eng::Clock::Now().Format("yyyy-MM-dd HH:mm:ss");
        int energy = player().Energy;
        // The dialog from the case before is still open, so it is closed first and then the view
        // under it.
        ui->CloseTopUI();
        ui->CloseUI();
        open();
        ASSERT_TRUE(click("btnTurn"));
        watchVideo();
        // Checked before the wheel has turned: the energy is stored when the video pays, and chips
        // leave it unchanged.
        EXPECT_EQ(stored().Energy, energy + (c.type == 3 ? c.count : 0));
        run(5);
        EXPECT_EQ(litCell(), c.cell);
        EXPECT_EQ(ui->ShowingTopUi(), c.image != nullptr);
        if (c.image) {
            EXPECT_TRUE(shown(c.image));
            EXPECT_EQ(text("desc"), "x" + std::to_string(c.count));
        }
        data->SetADCDTimes(0);
    }
}

TEST_F(WinPhoneScreen, TheWheelStepsLikeThis) {
    using S = WinPhoneMotion::Step;
    auto steps = WinPhoneMotion::WheelSteps(5);
    std::vector<S> want;
    // The first lap lights all eight cells for 0.1 seconds each.
    for (int i = 0; i < 8; ++i) want.push_back({i, 0.1f});
    // The second lap slows down on its way to the end cell: step i lasts 0.1 + 0.1 * i / 5. The
    // list holds 8 steps when this loop starts, so size - 8 gives cells 0 to 4.
    for (float t : {0.1f, 0.12f, 0.14f, 0.16f, 0.18f}) want.push_back({static_cast<int>(want.size()) - 8, t});
    want.push_back({5, 0.8f});
    ASSERT_EQ(steps.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(steps[i].cell, want[i].cell) << i;
        EXPECT_NEAR(steps[i].seconds, want[i].seconds, 1e-5) << i;
    }
    // An end on cell 0 stops at the first step of the second lap; off the wheel, nothing turns.
    ASSERT_EQ(WinPhoneMotion::WheelSteps(0).size(), 9u);
    EXPECT_FLOAT_EQ(WinPhoneMotion::WheelSteps(0).back().seconds, 0.8f);
    // One lap of 8, then 7 slowing steps and the final hold make 16. Index 14 is the last slowing
    // step, on cell 6, at about 0.186 seconds.
    ASSERT_EQ(WinPhoneMotion::WheelSteps(7).size(), 16u);
    EXPECT_NEAR(WinPhoneMotion::WheelSteps(7)[14].seconds, 0.1f + 0.1f * 6 / 7, 1e-5);
    EXPECT_TRUE(WinPhoneMotion::WheelSteps(8).empty());
    EXPECT_TRUE(WinPhoneMotion::WheelSteps(-1).empty());

    // The screen plays those steps: sample the lit cell every millisecond of game time.
    onlyCell(5, 3, 1);
    player().GameLevel = 6;
    open();
    ASSERT_TRUE(click("btnTurn"));
    watchVideo();
    std::vector<std::pair<int, float>> changes;  // (lit cell, when)
    float t = 0;
    // Starting from -2, which litCell never returns, records the first state even if no cell is
    // lit. The 3.5 second limit ends the loop if the dialog never opens; the turn itself should
    // take 2.3 seconds.
    for (int last = -2; t < 3.5f && !ui->ShowingTopUi(); t += 0.001f) {
        if (int now = litCell(); now != last) changes.emplace_back(now, t), last = now;
        eng::App::Get().Step(0.001f);
    }
    std::vector<std::pair<int, float>> expected;
    float at = 0;
    // A step begins when all earlier ones have run out: cell 5 lights at 0.8 + 0.7 = 1.5 seconds,
    // and its 0.8 hold brings the end to 2.3.
    for (const S& s : steps) expected.emplace_back(s.cell, at), at += s.seconds;
    // Neighbouring steps never share a cell, even from 7 back to 0, so each step shows up as
    // exactly one change, 14 in all.
    ASSERT_EQ(changes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(changes[i].first, expected[i].first) << i;
        EXPECT_NEAR(changes[i].second, expected[i].second, 0.003) << i;
    }
    EXPECT_NEAR(t, at, 0.003) << "the dialog opens after the end cell's hold";
    EXPECT_TRUE(lit(5)) << "the end cell stays lit under the dialog";
}

TEST_F(WinPhoneScreen, OpeningScrollsToTheWheelOnlyWhenThereIsNothingToSign) {
    player().GameLevel = 6;
    player().winphoneData.Sign(10);  // signed today
    open();
    eng::Node* scroll = find("ScrollView");
    EXPECT_FLOAT_EQ(scroll->localPosition.y, -580);
    int frames = 0;
    // Counts the steps that move the page and breaks on the first that does not. So 20 means the
    // 500 units from -580 to -80 took 20 moving steps, a third of a second.
    for (float last = -580; frames < 40; ++frames) {
        eng::App::Get().Step(1.0f / 60);
        if (scroll->localPosition.y == last) break;
        last = scroll->localPosition.y;
    }
    EXPECT_FLOAT_EQ(scroll->localPosition.y, -80);
    EXPECT_EQ(frames, 20) << "21 frames from the start, the first being the opening";
    shot("winphone_wheel.png");
}

TEST_F(WinPhoneScreen, TheMarqueeClimbsThroughItsLinesAndStartsOver) {
    WinPhoneView* v = open();
    ASSERT_EQ(v->notices().size(), 17u);
    eng::Node* marquee = find("Marquee");
    float startY = marquee->localPosition.y;
    // Seventeen notices need sixteen line breaks, with none after the last.
    EXPECT_EQ(std::count(v->Marquee->text.begin(), v->Marquee->text.end(), '\n'), 16);
    v->MarqueeeSpeed = 100;
    // A step of 0.0625 is a power of two, which floats hold exactly, so the climb adds up without
    // drift: 32 steps of 6.25 units make 200.
    run(2.0f, 0.0625f);
    EXPECT_FLOAT_EQ(marquee->localPosition.y, startY + 200);
    run(3.125f, 0.0625f);  // 512.5
    EXPECT_FLOAT_EQ(marquee->localPosition.y, startY + 512.5f);
    run(0.0625f, 0.0625f);  // 518.75 would pass 518.5: back to the start
    EXPECT_FLOAT_EQ(marquee->localPosition.y, startY);
    EXPECT_FLOAT_EQ(v->currentDis(), 0);
    // 518 + 0.5 * 1 lands exactly on 518.5, which is 17 lines of 30.5 units. Reaching the end
    // already starts over; passing it is not needed.
    EXPECT_FLOAT_EQ(WinPhoneMotion::MarqueeStep(518, 0.5f, 1, 17), 0);
    EXPECT_FLOAT_EQ(WinPhoneMotion::MarqueeStep(10, 0.5f, 4, 17), 12);
    // Each line is one step of the climb high, so lines pass the window whole (fonts need the
    // display, which closes them again).
    eng::Display::Open(true);
    // Allows 2 units of difference per line, since the measured height depends on the font.
    EXPECT_NEAR(v->Marquee->PreferredSize().y, 518.5f, 17 * 2.0f);
    eng::Display::Close();
}

TEST_F(WinPhoneScreen, TheRewardDialogUnlocksAfterTheDelay) {
    ui->ShowTopUi("ui_reward", {ERewardType::WinPhone_MoneyChip, 4});
    EXPECT_TRUE(shown("imgHb"));
    EXPECT_FALSE(shown("imgChip"));
    EXPECT_FALSE(shown("imgEnenry"));
    EXPECT_EQ(text("desc"), "x4");
    // Opening the dialog also asks for the feed advert, and closing it must take that advert down
    // again, as checked below.
    EXPECT_EQ(host.count("showFeedAd"), 1u);
    EXPECT_FALSE(shown("btnClose"));
    EXPECT_FALSE(interactable("btnSure"));
    EXPECT_FALSE(click("btnSure"));
    // 1.9 seconds is still locked and 2.1 is open, which brackets the delay without needing its
    // exact end.
    run(1.9f);
    EXPECT_FALSE(interactable("btnSure"));
    run(0.2f);
    EXPECT_TRUE(shown("btnClose"));
    EXPECT_TRUE(interactable("btnSure"));
    shot("reward_hb.png");
    ASSERT_TRUE(click("btnClose"));
    EXPECT_FALSE(ui->ShowingTopUi());
    EXPECT_EQ(host.count("closeFeedAd"), 1u);
    // Opened again, it locks again.
    ui->ShowTopUi("ui_reward", {ERewardType::Energy, 2});
    // The lock belongs to each opening, not to the dialog object, so a used dialog must not come
    // back with its buttons ready.
    EXPECT_FALSE(interactable("btnSure"));
    EXPECT_TRUE(shown("imgEnenry"));
}

}  // namespace
