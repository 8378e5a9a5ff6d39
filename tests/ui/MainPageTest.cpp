// The home page in the real main scene: the stage carousel and its wrap past the table, the
// withdrawal progress, the energy line, the sign entry, audit mode, and the back key's prompt.
#include <gtest/gtest.h>

#include "data/WithDrawData.h"
#include "engine/Image.h"
#include "tables/StageTbl.h"
#include "ui/MainSceneFixture.h"
#include "ui/TipsView.h"

namespace {

class HomePage : public MainSceneTest {
  protected:
    // Expected names are read from the loaded table, so the tests do not depend on the wording of
    // the shipped stages.
    std::string stageName(int id) { return TableManager::GetConfig<StageTbl, StageConfig>(id)->StageName; }
    int stageCount() { return static_cast<int>(TableManager::GetTable<StageTbl>()->list.size()); }
    std::string spriteOf(const std::string& name) {
        eng::Node* n = shown(name);
        auto* img = n ? n->GetComponent<eng::Image>() : nullptr;
        // A readable marker takes the place of a null pointer, so a failed comparison prints which
        // node was at fault. It is also returned for a shown node without an Image.
        return img ? img->spriteName() : "<" + name + " not shown>";
    }
};

TEST_F(HomePage, TheCarouselPreviewsFiveStagesAheadAndOnlyTheCurrentOneCanBePlayed) {
    loadMain();
    int energy = player().Energy;
    EXPECT_EQ(textOf("stageText"), "第1关 " + stageName(1));
    EXPECT_EQ(shown("btnPre"), nullptr);
    // The dot with sprite dian_2 marks the current position, and the others use dian_1.
    EXPECT_EQ(spriteOf("icon0"), "ui_icon_dian_2");
    EXPECT_EQ(spriteOf("icon1"), "ui_icon_dian_1");
    for (int i = 0; i < 3; ++i) tap("btnNext");
    EXPECT_EQ(page->curStage(), 3);
    // The title number is the player's level plus the carousel offset: 1 + 3 gives stage 4.
    EXPECT_EQ(textOf("stageText"), "第4关 " + stageName(4));
    EXPECT_EQ(spriteOf("icon3"), "ui_icon_dian_2");
    EXPECT_EQ(spriteOf("icon0"), "ui_icon_dian_1");
    EXPECT_TRUE(page->btnEnterGame->node()->GetComponent<eng::Image>()->gray) << "a preview cannot be played";
    // Grey is only a look here. The button still takes the tap and answers with the tip, without
    // opening the board or charging energy.
    tap("btnEnterGame");
    EXPECT_FALSE(board->shown());
    EXPECT_EQ(player().Energy, energy) << "nothing charged";
    EXPECT_EQ(textOf("TipsText"), "请先通关前面的关卡");

    tap("btnNext");
    tap("btnNext");
    EXPECT_EQ(page->curStage(), 5);
    EXPECT_EQ(shown("btnNext"), nullptr) << "five ahead is the last preview";
    // The button is hidden at this point, so tap would fail. The direct call checks that the page
    // itself holds the limit.
    page->ClickNext();
    EXPECT_EQ(page->curStage(), 5);
    for (int i = 0; i < 5; ++i) tap("btnPre");
    EXPECT_EQ(page->curStage(), 0);
    EXPECT_EQ(shown("btnPre"), nullptr);
    EXPECT_FALSE(page->btnEnterGame->node()->GetComponent<eng::Image>()->gray);
}

TEST_F(HomePage, PastTheLastStageThePreviewWrapsToTheFirstRecords) {
    int count = stageCount();
    // Set before loadMain so that the first drawing of the page already lies past the table. The
    // title keeps the real number, count + 1, while name and picture come from record 1.
    player().GameLevel = count + 1;
    loadMain();
    EXPECT_EQ(textOf("stageText"), "第" + std::to_string(count + 1) + "关 " + stageName(1));
    EXPECT_EQ(spriteOf("stageImg"),
              "puzzle/pic_pt_" + std::to_string(TableManager::GetConfig<StageTbl, StageConfig>(1)->BookID));
    // The level is lowered under the open page. ClickNext moves the offset to 1, which again gives
    // count + 1 and wraps; ClickPre returns to offset 0 and the last record.
    player().GameLevel = count;
    page->ClickNext();
    EXPECT_EQ(textOf("stageText"), "第" + std::to_string(count + 1) + "关 " + stageName(1));
    page->ClickPre();
    EXPECT_EQ(textOf("stageText"), "第" + std::to_string(count) + "关 " + stageName(count));
}

TEST_F(HomePage, TheWithdrawalProgressShowsThePercentAndBeatsOnceReachable) {
    // One tier with no stage condition and a need of 400 makes the numbers predictable: 150 / 400
    // = 0.375.
    TableManager::RefreshTbl("WithDraw",
                             R"([{"id":1,"condStage":0,"needCoin":400,"rmb":1,"withDrawFlag":0}])");
    // SetUp has already initialised the data from the shipped table, so it is run again after the
    // change and before the page is built.
    data->Init();
    player().adCoin = 150;
    loadMain();
    EXPECT_EQ(textOf("progText"), "37.5%");
    EXPECT_NEAR(page->progDraw->value(), 0.375f, 1e-6);
    EXPECT_FALSE(page->drawAni->enabled());
    ASSERT_NE(player().GetWithDrawData(data->withDrawId()), nullptr);
    player().GetWithDrawData(data->withDrawId())->isFinish = true;
    // Changing the record does not redraw the page, so the refresh is called by hand. The finished
    // flag alone gives 100%; the coins are still 150.
    page->freshWithDraw();
    EXPECT_EQ(textOf("progText"), "100%");
    EXPECT_TRUE(page->drawAni->enabled()) << "the attention beat runs on a reachable tier";
}

TEST_F(HomePage, TheEnergyTimerShowsOnlyBelowTheMaximum) {
    setConfig({{"CreateEnergyTime", "125"}});
    data->Init();
    loadMain();
    EXPECT_EQ(shown("energyTimeText"), nullptr);
    EXPECT_EQ(textOf("energyText"),
              std::to_string(player().Energy) + "/" + std::to_string(data->MaxEnergy()));
    player().Energy = data->MaxEnergy() - 1;
    // Slightly more than a second, so that one countdown tick has surely passed: 125 - 1 = 124
    // seconds, shown as 02:04.
    wait(1.05f);
    EXPECT_EQ(textOf("energyTimeText"), "02:04");
    EXPECT_EQ(textOf("energyText"),
              std::to_string(data->MaxEnergy() - 1) + "/" + std::to_string(data->MaxEnergy()));
}

TEST_F(HomePage, TheSignEntryGoesOnTheSeventhDayOfTheCalendar) {
    // The fixture's clock stands at 2026-03-10. Counting the start as day one, 2026-03-05 makes
    // this day 6 and the entry stays, while 2026-03-04 makes it day 7 and the entry goes. A start
    // date that cannot be parsed leaves it shown.
    const struct {
        const char* start;
        bool shownAfter;
    } cases[] = {{"2026-03-10", true},
                 {"2026-03-05", true},
                 {"2026-03-04", false},
                 {"2026-02-01", false},
                 {"not a date", true}};
    for (const auto& c : cases) {
        player().signData.StartTime = c.start;
        // The scene is loaded again for each case, so the page is built from the start date just
        // set.
        loadMain();
        step();
        // The path limits the search to the home page, because the puzzle panel has a btnSign of
        // its own.
        EXPECT_EQ(shown("MainPage/btnSign") != nullptr, c.shownAfter) << c.start;
    }
}

TEST_F(HomePage, AuditModeHidesTheCashAndRewardEntries) {
    // Must come before loadMain, so that the scene is built with audit mode already on.
    SDKManager::SetInAudit(true);
    loadMain();
    for (const char* hidden : {"btnDraw1", "btnDaily", "btnSign", "btnWinPhone", "btnBook"})
        EXPECT_EQ(shown(std::string("MainPage/") + hidden), nullptr) << hidden;
    EXPECT_NE(shown("btnAduitBook"), nullptr);
    tap("btnEnterGame");
    ASSERT_TRUE(board->shown());
    for (const char* hidden : {"btnDraw1", "btnDaily", "btnSign", "btnWinPhone"})
        EXPECT_EQ(shown(std::string("PuzzlePanel/") + hidden), nullptr) << hidden;
    // Unlike the entries above, this one stays on the board in audit mode.
    EXPECT_NE(shown("PuzzlePanel/btnDraw2"), nullptr);
}

TEST_F(HomePage, ButtonsOpenTheirViewsByName) {
    const struct {
        const char *button, *view;
    } cases[] = {{"btnSetting", "ui_setting"},   {"btnDaily", "ui_dailyVideo"}, {"btnSign", "ui_sign"},
                 {"btnWinPhone", "ui_winPhone"}, {"btnBook", "ui_book"},        {"btnDraw1", "ui_withDraw"},
                 {"btnDraw2", "ui_withDraw"}};
    loadMain();
    for (const auto& c : cases) {
        tap(std::string("MainPage/") + c.button);
        ASSERT_NE(ui->CurrentUI(), nullptr) << c.button;
        EXPECT_EQ(ui->CurrentUI()->uiName(), c.view) << c.button;
        // Closes the view so that the next tap starts from the home page again.
        ui->ReturnHome();
    }
}

TEST_F(HomePage, TheBackKeyAsksWhetherToLeaveTheGame) {
    loadMain();
    tap("btnSetting");
    host->BackKey();
    // The prompt is looked for only after a frame has run, which gives the key press time to reach
    // the scene.
    step();
    ASSERT_NE(shown("ui_gamequit"), nullptr);
    tap("ui_gamequit/btnCancel");
    EXPECT_EQ(shown("ui_gamequit"), nullptr);
    EXPECT_NE(shown("ui_setting"), nullptr) << "staying goes back to where the player was";
    EXPECT_FALSE(eng::App::Get().quitRequested());
    // Pressed while the settings view is open again, which shows that a cancelled prompt can be
    // raised a second time.
    host->BackKey();
    step();
    tap("ui_gamequit/btnSure");
    // Leaving is recorded as a request on the app, so the test can check it and go on running.
    EXPECT_TRUE(eng::App::Get().quitRequested());
}

}  // namespace
