// The withdrawal list on its real layout: rows, refusals in order, the time note, the list's
// opening position; binding WeChat and claiming against the real game server, a claim the server
// refuses and one whose request fails.
#include "RewardFixture.h"
#include "features/withdraw/WeChatUtil.h"
#include "features/withdraw/WithDrawView.h"
#include "net/RawServer.h"
#include "net/Request.h"

namespace rewardtest {
namespace {

// Works the withdrawal list against the record, the host's login and a server, checking both what
// changes at once and what the answers change later. A claim that passes its checks is booked
// locally first: the tier is marked finished, the coins are taken and the next tier becomes
// current. Only then does the server's answer arrive, and its counters replace the local ones.
// Answers come in while frames are stepped, so the tests go through settle or pump before they
// read such results. Tests that edit isFinish by hand and need the current tier call
// checkWithDrawId afterwards.
class WithDraw : public RewardFixture {
  protected:
    WithDrawView* openList() {
        auto* v = open<WithDrawView>("ui_withDraw");
        EXPECT_NE(v, nullptr);
        return v;
    }
    // Rows count from 0 and tier ids from 1, so row 0 is tier 1. An index past the end throws
    // instead of reading beyond the list.
    WithDrawItem* row(WithDrawView* v, int index) { return v->cells.at(static_cast<size_t>(index)); }
    // One paid-out rewarded video: a coin in the record and, when connected, on the server.
    void earnCoin() {
        sdk->PlayVideoAd(AdType::Normal, nullptr);
        payVideo();
        // The coin is reported to the server as well. Waiting here keeps that answer from arriving
        // in the middle of the claim that follows and changing the counters under it.
        if (net) {
            ASSERT_TRUE(settle());
        }
    }
    void answerLogin(const std::string& code) { sdk->HandleHostMessage("WLoginCallBack", code); }
};

TEST_F(WithDraw, RowsShowTheirTierAndOnlyTheCurrentOneInNormalColours) {
    player->GameLevel = 3;
    WithDrawView* v = openList();
    ASSERT_EQ(v->cells.size(), 6u);
    EXPECT_EQ(text(row(v, 0)->title->node()), "新人专享");
    EXPECT_EQ(text(row(v, 1)->title->node()), "通关5关可提现");
    EXPECT_EQ(text(row(v, 0)->rmbText->node()), "0.3元");
    EXPECT_EQ(text(row(v, 2)->rmbText->node()), "5元");
    EXPECT_EQ(text(row(v, 2)->needText->node()), "30");
    EXPECT_EQ(row(v, 0)->prog->value(), 1.0f);
    // Level 3 means two stages cleared, and this tier asks for five: 2 / 5 = 0.4. The new-player
    // tier above asks for none, so its bar is full.
    EXPECT_FLOAT_EQ(row(v, 1)->prog->value(), 0.4f);
    EXPECT_EQ(row(v, 0)->stateImage()->spriteName(), "ui_btn_lq");
    EXPECT_FALSE(row(v, 0)->stateImage()->gray);
    EXPECT_TRUE(row(v, 1)->stateImage()->gray);
    EXPECT_FALSE(row(v, 0)->timeDesc->activeSelf());
    EXPECT_EQ(v->contentOffset(), 0);
    EXPECT_EQ(text(v->coinText->node()), "0");

    // With the second tier current the list opens one row down; the rows are reused.
    player->drawDatas[0].isFinish = true;
    // Setting isFinish by hand does not move the current tier; this works it out again from the
    // flags, here to tier 2.
    data->checkWithDrawId();
    v->hideMe();
    openList();
    EXPECT_EQ(v->cells.size(), 6u);
    EXPECT_EQ(v->contentOffset(), 100);
    EXPECT_EQ(row(v, 0)->stateImage()->spriteName(), "ui_btn_ylq");
    EXPECT_FALSE(row(v, 0)->timeDesc->activeSelf()) << "a claim time not kept over a restart";
    EXPECT_FALSE(row(v, 1)->stateImage()->gray);
}

TEST_F(WithDraw, EveryRefusedClaimShowsItsOneTipAndChangesNothing) {
    // Bound beforehand, so that a press cannot turn into a WeChat login and hide the refusal under
    // test.
    player->BindWeChat = true;
    struct Case {
        const char* name;
        int row;
        int coins;
        int level;
        bool firstClaimed;
        const char* tip;
    };
    // Each row fails on one condition and meets the others generously. In the last one 10 coins
    // cover the second tier, but level 5 means only four stages cleared, one short of the five it
    // needs.
    const Case cases[] = {
        {"claimed already", 0, 99, 50, true, "该档位已经提现过了"},
        {"not the current tier", 1, 99, 50, false, "请先提现上一档红包"},
        {"too few coins", 0, 0, 50, false, "广告币不足，多看视频赚取广告币吧"},
        {"too few stages", 1, 10, 5, true, "需要通关5关才能提现"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Decides which tier is current: unclaimed leaves tier 1, claimed makes it tier 2. That is
        // how the same row 1 is refused once for its order and once for its stages.
        player->drawDatas[0].isFinish = c.firstClaimed;
        data->checkWithDrawId();
        player->adCoin = c.coins;
        player->GameLevel = c.level;
        WithDrawView* v = openList();
        ASSERT_TRUE(press(row(v, c.row)->btnGet));
        EXPECT_EQ(tip(), c.tip);
        EXPECT_EQ(player->adCoin, c.coins);
        EXPECT_EQ(player->drawDatas[1].isFinish, false);
        EXPECT_EQ(host.count("wLogin"), 0u);
        v->hideMe();
    }
}

TEST_F(WithDraw, TheTimeNoteShowsForFortyEightHoursAfterAClaim) {
    player->drawDatas[0].isFinish = true;
    const std::pair<double, bool> cases[] = {{0, true}, {47, true}, {48, false}, {60, false}};
    for (auto [hours, shown] : cases) {
        // Dates the claim back from now instead of moving the clock. It has to happen before the
        // list opens, because the rows are drawn then.
        player->drawDatas[0].moneyTime = eng::Clock::Now().AddSeconds(-hours * 3600);
        WithDrawView* v = openList();
        EXPECT_EQ(row(v, 0)->timeDesc->activeSelf(), shown) << hours;
        v->hideMe();
    }
}

TEST_F(WithDraw, BindingThroughTheHostsLoginThenClaimingTheNewPlayerTier) {
    connectToServer();
    earnCoin();
    ASSERT_EQ(player->adCoin, 1);
    WithDrawView* v = openList();
    ASSERT_TRUE(press(row(v, 0)->btnGet));
    ASSERT_EQ(host.count("wLogin"), 1u) << "not bound: the login starts instead of the claim";
    EXPECT_FALSE(player->drawDatas[0].isFinish);
    // The login answer carries both ids, which go into the record and on to the server. The player
    // counts as bound once the server has accepted them, hence the wait before the flag is read.
    answerLogin("open-1:user-1");
    ASSERT_TRUE(settle());
    EXPECT_EQ(tip(), "微信绑定成功");
    EXPECT_TRUE(player->BindWeChat);

    ASSERT_TRUE(press(row(v, 0)->btnGet));
    // Committed, costed and shown before the server answers.
    EXPECT_TRUE(player->drawDatas[0].isFinish);
    // The one coin earned pays for the tier, 1 - 1 = 0, while the request is still on its way.
    EXPECT_EQ(player->adCoin, 0);
    EXPECT_EQ(text(v->coinText->node()), "0");
    EXPECT_EQ(row(v, 0)->stateImage()->spriteName(), "ui_btn_ylq");
    EXPECT_TRUE(row(v, 0)->timeDesc->activeSelf());
    EXPECT_EQ(data->withDrawId(), 2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(tip(), "提现申请成功，请留意微信到账");
    EXPECT_EQ(player->adCoin, 0);
    // A claim spends adCoin but leaves adCount alone, so the one paid video is still counted after
    // the coin is gone.
    EXPECT_EQ(player->adCount, 1) << "the server's counters";

    // Saved: a new run reads the claim and the binding.
    data->Init();
    // Init reads the record from the store again, so it is asked for anew here instead of going
    // through the pointer taken at the start.
    EXPECT_TRUE(data->PlayerData()->BindWeChat);
    EXPECT_TRUE(data->PlayerData()->drawDatas[0].isFinish);
}

TEST_F(WithDraw, AClaimTheServerRefusesStaysClaimedAndTakesTheServersCoins) {
    connectToServer();
    earnCoin();  // the server knows of one coin
    player->BindWeChat = true;
    player->OpenId = "open-2";
    player->UserId = "user-2";
    // Sends the ids already in the record to the server without going through the host's login, so
    // that both sides know of the binding before the claim.
    WeChatUtil::RealBindWeChat();
    ASSERT_TRUE(settle());
    // The record claims more coins than the server counted: the second tier at 10.
    player->drawDatas[0].isFinish = true;
    data->checkWithDrawId();
    player->adCoin = 12;
    player->GameLevel = 6;
    WithDrawView* v = openList();
    // Blanks the tip left by the binding, so that the text read at the end belongs to the claim.
    tips->Show("");
    ASSERT_TRUE(press(row(v, 1)->btnGet));
    // The local booking takes 12 - 10 = 2. The server has counted a single coin, refuses, and its
    // figure of 1 then replaces the 2.
    EXPECT_EQ(player->adCoin, 2);
    ASSERT_TRUE(settle());
    EXPECT_NE(tip(), "提现申请成功，请留意微信到账");
    EXPECT_TRUE(player->drawDatas[1].isFinish) << "the claim is not undone";
    EXPECT_EQ(player->adCoin, 1) << "the server's figure";
    EXPECT_EQ(data->withDrawId(), 3);
}

TEST_F(WithDraw, AFailedClaimRequestRereadsTheCountersFromTheServer) {
    // The server fails the withdrawal and answers the figures.
    nettest::RawServer raw([](const std::string& request) {
        // Matches the start of the request line. The failure is carried in the body's status with
        // an HTTP 200, so it is the game's own error answer that is tested and not a broken
        // connection.
        if (request.find("POST /withdraw") == 0)
            return nettest::RawServer::Http(200,
                                            eng::ToJson(Request::Response{"error", R"({"errorCode":5001})"}));
        return nettest::RawServer::Http(
            200, eng::ToJson(Request::Response{"success", R"({"adCoin":7,"adCount":9})"}));
    });
    // The address is set before the transport is created and used.
    eng::Settings::Set("Url", raw.base());
    net = eng::App::Get().Root()->CreateChild("NetWork")->AddComponent<NetWork>();
    player->BindWeChat = true;
    player->adCoin = 3;
    WithDrawView* v = openList();
    ASSERT_TRUE(press(row(v, 0)->btnGet));
    EXPECT_EQ(player->adCoin, 2);
    // Waits for the figure itself, since it arrives only with the second of two requests: the
    // failed withdrawal first, then the reading of the counters. Until then the record shows the
    // local 3 - 1 = 2.
    ASSERT_TRUE(pump([&] { return player->adCoin == 7; }));
    EXPECT_EQ(player->adCount, 9);
    EXPECT_TRUE(player->drawDatas[0].isFinish);
    // One withdrawal and one reading of the counters: the failed claim is not sent a second time.
    EXPECT_EQ(raw.requests().size(), 2u);
    EXPECT_NE(tip(), "提现申请成功，请留意微信到账");
}

TEST_F(WithDraw, AFailedOrRefusedBindingLeavesThePlayerUnbound) {
    connectToServer();
    // Another player holds the account already.
    servertest::WireClient other(server->port());
    ASSERT_EQ(other.Connect("someone-else").status, "success");
    ASSERT_EQ(other.Bind("open-9", "user-9").msg["success"], true);

    struct Case {
        const char* name;
        const char* answer;
        bool sent;
    };
    const Case cases[] = {
        {"login refused", "", false},
        {"no colon", "open-9user-9", false},
        {"no open id", ":user-9", false},
        {"no user id", "open-9:", false},
        {"account bound to someone else", "open-9:user-9", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With both ids in the record the login would be skipped, as the end of this test shows,
        // so every row starts without them.
        player->OpenId.clear();
        player->UserId.clear();
        tips->Show("");
        WeChatUtil::BindWeChat();
        // c refers into the array, so its distance from the start is the row number; one login per
        // row makes the expected count that number plus one.
        ASSERT_EQ(host.count("wLogin"), static_cast<size_t>(&c - cases + 1));
        answerLogin(c.answer);
        // An answer without both ids is turned down on the device and nothing is sent. Only the
        // complete pair reaches the server, which refuses it because the other client holds that
        // account.
        EXPECT_EQ(net->requestCount(), c.sent ? 1u : 0u);
        ASSERT_TRUE(settle());
        EXPECT_EQ(tip(), "微信绑定失败，请稍后重试");
        EXPECT_FALSE(player->BindWeChat);
        if (!c.sent) {
            // Half an answer is not kept either: "open-9:" leaves the open id empty too.
            EXPECT_TRUE(player->OpenId.empty() && player->UserId.empty());
        }
    }
    // The ids of the refused binding stay: the next attempt goes to the server without a login.
    EXPECT_EQ(player->OpenId, "open-9");
    WeChatUtil::BindWeChat();
    EXPECT_EQ(host.count("wLogin"), 5u);
    EXPECT_EQ(net->requestCount(), 1u);
    ASSERT_TRUE(settle());
}

}  // namespace
}  // namespace rewardtest
