// One attempt at a stage in the real main scene: energy charge, the countdown with its warning and
// doubled music, pause and continue around feature screens, win, loss with extra time, leaving,
// and the result dialogs' locks and full-screen advert.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/SkeletonAnimation.h"
#include "engine/Tween.h"
#include "puzzle/GameSuccessView.h"
#include "puzzle/StageSave.h"
#include "tables/StageTbl.h"
#include "ui/MainSceneFixture.h"

namespace {

// Plays stage attempts inside the test process on the real main scene, moving time on with wait
// and step and tapping nodes by name. A test loads the scene first, since the page, board and ui
// pointers are taken from it, then starts a stage with play. It wins with solve, or loses by
// letting the countdown end, sometimes after setting the remaining time close to zero. The waits
// are chosen around the settings made in SetUp, so changing a setting means recalculating them.
class StageFlow : public MainSceneTest {
  protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        // A 20 second countdown, 30 seconds of extra time, buttons locked for half a second and 2
        // energy a stage; the numbers in the tests follow from these.
        setConfig({{"GameTime", "20"}, {"ReTryTime", "30"}, {"delayTime", "0.5"}, {"stageEnergy", "2"}});
    }
    // Leaves a view of the scene out, as a build without that screen.
    void withoutView(const char* name) { missingViews.push_back(name); }
    // Call withoutView before this. The view is renamed before Setup runs, so a search for its
    // usual name finds nothing although the node is still in the tree.
    void loadMainWithViews() {
        MainScene::Register();
        eng::Scenes::Register(MainScene::kName, [this](eng::Node* sceneRoot) {
            for (const std::string& n : missingViews)
                if (eng::Node* v = sceneRoot->FindDeep(n)) v->name = n + "-left-out";
            MainScene::Setup(sceneRoot);
        });
        eng::Scenes::Load(MainScene::kName);
        step();
        // Taken again after the load, because pointers from an earlier load belong to the scene it
        // replaced.
        page = MainPage::Instance();
        board = PuzzleControl::Instance();
        ui = UIManager::Instance();
    }
    // A failed ASSERT in a helper leaves the helper but not the test that called it.
    void play() {
        tap("btnEnterGame");
        ASSERT_TRUE(board->shown());
    }
    void solve() {
        // Every tile straight home, as the hint does, one drag cool-down apart.
        for (int guard = 0; guard < 100; ++guard) {
            board->AutoChangeCell();
            if (board->solved()) break;
            // These waits also use up the countdown: 20 seconds have room for 28 of them, so a
            // board needing more moves would run out of time first.
            wait(0.7f);
        }
        ASSERT_TRUE(board->solved());
    }
    std::vector<std::string> missingViews;
};

TEST_F(StageFlow, PlayChargesTheEnergyAndTheCountdownShowsAndWarnsOnce) {
    loadMain();
    // The music has to be playing before its pitch can be checked.
    audio->PlayMain();
    ASSERT_NE(audio->mainAudio, nullptr);
    int energy = player().Energy;
    play();
    EXPECT_FALSE(page->node()->activeSelf());
    EXPECT_EQ(player().Energy, energy - 2);
    EXPECT_EQ(textOf("stageText"), "第1关");
    EXPECT_EQ(textOf("gameTime"), "20");
    auto* timeAni = shown("timeAni")->GetComponent<eng::SkeletonAnimation>();
    // Leaves 15.1 seconds, just above the warning limit; the next 0.2 bring it to 14.9, which the
    // text still shows as 15.
    wait(4.9f);
    EXPECT_EQ(timeAni->CurrentAnimation(0), "") << "15 s left is not yet below 15";
    EXPECT_FLOAT_EQ(audio->mainAudio->pitch, 1);
    wait(0.2f);
    EXPECT_EQ(textOf("gameTime"), "15");
    // The leading colons pick the program's own StageFlow over this test class of the same name.
    EXPECT_EQ(timeAni->CurrentAnimation(0), ::StageFlow::kWarnAnimation);
    EXPECT_FLOAT_EQ(audio->mainAudio->pitch, 2) << "the music runs at double speed";
    EXPECT_TRUE(board->stage().clock.isShowAni);

    // The hint and the recommendation list leave the countdown running.
    float left = board->stage().clock.remainTime;
    tap("btnBox");
    tap("btnTip");
    EXPECT_LT(board->stage().clock.remainTime, left);
    EXPECT_TRUE(board->stage().clock.isUpdateTime);
    host->AnswerVideo(false);
    step();

    // Slightly under 15 seconds are left at this point, so the wait runs past zero.
    wait(15.5f);
    EXPECT_FALSE(board->stage().clock.isUpdateTime);
    EXPECT_EQ(textOf("gameTime"), "0") << "the frame that ends the countdown shows 0";
    ASSERT_NE(shown("ui_gameFail"), nullptr);
    EXPECT_TRUE(board->shown()) << "the board stays behind the failure dialog";
}

TEST_F(StageFlow, FeatureScreensFromTheBoardPauseAndResumeButFromTheHomePageLeaveItAlone) {
    loadMain();
    auto closeView = [&](const std::string& name) {
        wait(0.55f);  // past the close button's lock, where a view has one
        // The view's name in the path keeps the tap off another view's btnClose.
        tap(name + "/btnClose");
        EXPECT_EQ(shown(name), nullptr) << name;
    };
    // From the home page: the board is hidden, so closing the screen starts nothing.
    tap("MainPage/btnSign");
    ASSERT_NE(shown("ui_sign"), nullptr);
    closeView("ui_sign");
    EXPECT_FALSE(board->stage().clock.isUpdateTime);

    play();
    wait(1);
    for (const char* button : {"btnSign", "btnDraw2", "btnWinPhone", "btnDaily"}) {
        tap(std::string("PuzzlePanel/") + button);
        ASSERT_NE(ui->CurrentUI(), nullptr) << button;
        // The name is copied while the view is open, since it is needed again to close it and in
        // the messages after that.
        std::string view = ui->CurrentUI()->uiName();
        EXPECT_FALSE(board->stage().clock.isUpdateTime) << view;
        float left = board->stage().clock.remainTime;
        wait(1);
        // Compared exactly, not within a margin: a paused countdown must not lose even one frame.
        EXPECT_FLOAT_EQ(board->stage().clock.remainTime, left) << "paused under " << view;
        closeView(view);
        EXPECT_TRUE(board->stage().clock.isUpdateTime) << "resumed after " << view;
        wait(0.5f);
        EXPECT_LT(board->stage().clock.remainTime, left);
    }

    // A screen this build does not have covers nothing, so the countdown goes on. (A fresh
    // start, not the stage above reopened.)
    StageSave::Clear();
    withoutView("ui_dailyVideo");
    loadMainWithViews();
    play();
    tap("PuzzlePanel/btnDaily");
    // Nothing opened, so nothing would ever close and resume the countdown; pausing here would
    // stop it for good.
    EXPECT_EQ(ui->CurrentUI(), nullptr);
    EXPECT_TRUE(board->stage().clock.isUpdateTime);
}

TEST_F(StageFlow, WinningRaisesTheLevelUnlocksTheBookAndGlidesThePictureIntoTheDialog) {
    loadMain();
    play();
    solve();
    EXPECT_FALSE(board->stage().clock.isUpdateTime);
    EXPECT_EQ(shown("ui_gameSuccess"), nullptr) << "a second passes first";
    // The two waits, 0.9 and 0.15, enclose the one second between the solving move and the dialog.
    wait(0.9f);
    EXPECT_EQ(shown("ui_gameSuccess"), nullptr);
    wait(0.15f);
    ASSERT_NE(shown("ui_gameSuccess"), nullptr);
    EXPECT_FALSE(board->shown());
    EXPECT_TRUE(page->node()->activeSelf()) << "the dialog sits over the home page";
    EXPECT_EQ(player().GameLevel, 2);
    EXPECT_NE(std::find(player().books.begin(), player().books.end(), 1), player().books.end());
    // Read from the table, so the check holds when the stage is renamed.
    std::string second = TableManager::GetConfig<StageTbl, StageConfig>(2)->StageName;
    EXPECT_EQ(textOf("stageText"), "第2关 " + second) << "the home page moved on";
    for (const char* locked : {"btnSure", "btnSave", "btnBook"})
        EXPECT_EQ(shown(std::string("ui_gameSuccess/") + locked), nullptr) << locked;

    auto* view = shown("ui_gameSuccess")->GetComponent<GameSuccessView>();
    // Counted from the dialog's opening: by 1.05 seconds the picture is at rest and btnBook and
    // btnSave are shown, still locked; 0.55 later they unlock and btnSure appears.
    wait(1.05f);
    EXPECT_NEAR(view->img->node()->localPosition.y, GameSuccessView::kImgRest.y, 0.5f);
    EXPECT_NEAR(view->img->node()->size.x, GameSuccessView::kImgSize.x, 0.5f);
    ASSERT_NE(shown("ui_gameSuccess/btnBook"), nullptr);
    ASSERT_NE(shown("ui_gameSuccess/btnSave"), nullptr);
    EXPECT_FALSE(interactable("ui_gameSuccess/btnBook")) << "locked for the delay";
    EXPECT_EQ(shown("ui_gameSuccess/btnSure"), nullptr);
    wait(0.55f);
    EXPECT_TRUE(interactable("ui_gameSuccess/btnBook"));
    ASSERT_NE(shown("ui_gameSuccess/btnSure"), nullptr);
    tap("ui_gameSuccess/btnSure");
    EXPECT_EQ(shown("ui_gameSuccess"), nullptr);
    EXPECT_EQ(player().GameLevel, 2) << "exactly one level";
}

TEST_F(StageFlow, LosingOffersExtraTimeForAVideoAndGivingUpKeepsTheLevel) {
    loadMain();
    audio->PlayMain();
    play();
    // Read after the stage was charged, so the comparison at the end would show a refund as well
    // as a second charge for the extra time.
    int energy = player().Energy;
    wait(20.1f);
    ASSERT_NE(shown("ui_gameFail"), nullptr);
    EXPECT_EQ(textOf("desc"), "时间到了！\n观看视频可增加30秒，继续挑战");
    EXPECT_EQ(shown("btnSure"), nullptr);
    EXPECT_FALSE(interactable("btnClose"));
    wait(0.55f);
    EXPECT_TRUE(interactable("btnClose"));
    ASSERT_NE(shown("btnSure"), nullptr);

    // A video that does not pay changes nothing; one that pays gives the extra time.
    tap("btnTime");
    host->AnswerVideo(false);
    step();
    EXPECT_NE(shown("ui_gameFail"), nullptr);
    EXPECT_FALSE(board->stage().clock.isUpdateTime);
    data->SetADCDTimes(0);
    tap("btnTime");
    // Makes sure a request is waiting before it is answered; otherwise the paying answer would
    // have nothing to act on.
    ASSERT_TRUE(host->videoPending());
    host->AnswerVideo(true);
    step();
    EXPECT_EQ(shown("ui_gameFail"), nullptr);
    EXPECT_TRUE(board->stage().clock.isUpdateTime);
    // The extra time starts from an expired countdown, so the total is the 30 of ReTryTime, less
    // the frame already run.
    EXPECT_NEAR(board->stage().clock.remainTime, 30, 0.1f);
    // The warning is reset along with the music speed, because 30 seconds is above the warning
    // limit again.
    EXPECT_FALSE(board->stage().clock.isShowAni);
    EXPECT_FLOAT_EQ(audio->mainAudio->pitch, 1);

    wait(30.1f);
    ASSERT_NE(shown("ui_gameFail"), nullptr) << "extra time runs out too";
    wait(0.55f);
    tap("btnSure");
    EXPECT_EQ(shown("ui_gameFail"), nullptr);
    EXPECT_FALSE(board->shown());
    EXPECT_TRUE(page->node()->activeSelf());
    EXPECT_EQ(player().GameLevel, 1);
    EXPECT_EQ(player().Energy, energy) << "nothing refunded";
}

TEST_F(StageFlow, TheExitDialogLocksItsButtonsThenStaysOrLeaves) {
    loadMain();
    play();
    int energy = player().Energy;
    tap("btnBack");
    ASSERT_NE(shown("ui_exitGame"), nullptr);
    EXPECT_FALSE(board->stage().clock.isUpdateTime);
    for (const char* b : {"btnSure", "btnCancel", "btnClose"}) EXPECT_FALSE(interactable(b)) << b;
    // Tapped while locked on purpose: the dialog must still be there afterwards.
    tap("btnCancel");
    EXPECT_NE(shown("ui_exitGame"), nullptr) << "a locked button does nothing";
    wait(0.55f);
    for (const char* b : {"btnSure", "btnCancel", "btnClose"}) EXPECT_TRUE(interactable(b)) << b;
    tap("btnClose");
    EXPECT_EQ(shown("ui_exitGame"), nullptr);
    EXPECT_TRUE(board->stage().clock.isUpdateTime) << "staying resumes the countdown";

    tap("btnBack");
    // The lock applies at each opening, so the second one has to be waited out too.
    wait(0.55f);
    tap("btnSure");
    EXPECT_FALSE(board->shown());
    EXPECT_TRUE(page->node()->activeSelf());
    EXPECT_EQ(player().Energy, energy);
    EXPECT_EQ(player().GameLevel, 1);
}

// Tries 0 on the exit dialog and -1 on the failure dialog; neither check waits out a lock.
TEST_F(StageFlow, ANonPositiveDelayUnlocksTheDialogsAtOnce) {
    setConfig({{"delayTime", "0"}});
    loadMain();
    play();
    tap("btnBack");
    for (const char* b : {"btnSure", "btnCancel", "btnClose"}) EXPECT_TRUE(interactable(b)) << b;
    // Staying lets the countdown run again, which the forced loss below needs.
    tap("btnCancel");
    setConfig({{"delayTime", "-1"}});
    // With a hundredth of a second left, the short wait after it ends the stage without playing
    // out the 20 seconds.
    board->stage().clock.remainTime = 0.01f;
    wait(0.1f);
    ASSERT_NE(shown("ui_gameFail"), nullptr);
    EXPECT_TRUE(interactable("btnClose"));
    EXPECT_NE(shown("btnSure"), nullptr);
}

TEST_F(StageFlow, AFullScreenAdvertFollowsAResultDialogOnlyAboveTheStageAndByChance) {
    // Chances of 100 and 0 take the luck out of the test. Level 5 with FullAdStage 5 shows that
    // the limit itself is not enough: the level must be above it.
    const struct {
        const char* prop;
        int level;
        bool advert;
    } cases[] = {{"100", 6, true}, {"0", 6, false}, {"100", 5, false}};
    loadMain();
    for (const auto& c : cases) {
        setConfig({{"FullAdStage", "5"}, {"FullAdProp", c.prop}});
        player().GameLevel = c.level;
        play();
        board->stage().clock.remainTime = 0.01f;
        wait(0.1f);
        ASSERT_NE(shown("ui_gameFail"), nullptr);
        wait(0.55f);
        // Giving up leads back to the home page, where the next case can press play again.
        tap("btnSure");
        EXPECT_EQ(shown("ui_gameFail"), nullptr) << "closes without waiting";
        EXPECT_EQ(host->fullScreenPending(), c.advert) << c.prop << " at level " << c.level;
        // A pending advert is answered so that the next case does not find it still waiting.
        if (host->fullScreenPending()) host->AnswerFullScreen("close");
        step();
    }
    // After a win the level counted is the raised one.
    setConfig({{"FullAdStage", "5"}, {"FullAdProp", "100"}});
    player().GameLevel = 5;
    play();
    solve();
    // One second until the dialog, about one for the glide and half for the lock make 2.5, after
    // which btnSure can be tapped.
    wait(2.6f);
    tap("ui_gameSuccess/btnSure");
    EXPECT_TRUE(host->fullScreenPending()) << "level 6 after the win is above 5";
}

TEST_F(StageFlow, WithTooLittleEnergyThePlayButtonAsksForTheEnergyDialog) {
    loadMain();
    player().Energy = 1;  // the stage costs 2
    // The capture starts before the tap so that the request is in it.
    eng::LogCapture log;
    tap("btnEnterGame");
    EXPECT_TRUE(log.contains("ui_getEnergy"));
    EXPECT_FALSE(board->shown());
    // A refused start must not take the energy that is left.
    EXPECT_EQ(player().Energy, 1);
}

}  // namespace
