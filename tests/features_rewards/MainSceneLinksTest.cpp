// The reward figures in the real main scene: a claim, the server's counters and a watched video
// show on the home page's withdrawal progress and the board's coin label at once.
#include "features/ads/VideoPayout.h"
#include "features/withdraw/WithDrawView.h"
#include "ui/MainSceneFixture.h"

namespace {

class RewardFigures : public MainSceneTest {
  protected:
    std::string boardCoins() const {
        eng::Node* n = board->node()->FindDeep("textDraw");
        auto* t = n ? n->GetComponent<eng::Text>() : nullptr;
        return t ? t->text : "(none)";
    }
    float homeProgress() const {
        eng::Node* n = page->node()->FindDeep("progDraw");
        auto* s = n ? n->GetComponent<eng::Slider>() : nullptr;
        return s ? s->value() : -1;
    }
};

TEST_F(RewardFigures, AClaimTheServersCountersAndAWatchedVideoShowAtOnce) {
    loadMain();
    // The third tier (30 coins) is current, with 45 coins.
    player().drawDatas[0].isFinish = player().drawDatas[1].isFinish = true;
    data->checkWithDrawId();
    player().adCoin = 45;
    player().GameLevel = 11;
    player().BindWeChat = true;
    ui->ShowUI("ui_withDraw");
    auto* view = ui->CurrentUI() ? dynamic_cast<WithDrawView*>(ui->CurrentUI()) : nullptr;
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->cells.at(2)->btnGet->Click());
    EXPECT_EQ(player().adCoin, 15);
    EXPECT_EQ(view->coinText->text, "15");
    EXPECT_EQ(boardCoins(), "15");
    EXPECT_FLOAT_EQ(homeProgress(), 15.0f / 60) << "towards the fourth tier's 60 coins";

    data->SyncAdCount(30, 40);
    EXPECT_EQ(boardCoins(), "30");
    EXPECT_EQ(view->coinText->text, "15") << "the list's own label waits for its next opening";

    VideoPayout::Take(R"({"a_showId":"s"})", AdType::Normal);
    EXPECT_EQ(boardCoins(), "31");
    EXPECT_FLOAT_EQ(homeProgress(), 31.0f / 60);
    VideoPayout::Take("{}", AdType::DailyVideo);
    EXPECT_EQ(boardCoins(), "31") << "daily videos earn nothing";
}

}  // namespace
