/*
 * Exercises the desktop host from both ends: requests the game makes through the bridge, and
 * answers that come back from script commands or overlay buttons. The fixture installs a real
 * DesktopHost in place of the recording one, so a request goes from sdk to desktop and its answer
 * waits in a queue until a frame step hands it to the pending handler. That is why tests call
 * frames() between giving an answer and checking its effect. Statistics calls take another path,
 * into events.jsonl in the test's own directory, stamped with the fixture's fixed clock.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "HostTestSupport.h"
#include "engine/Button.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "host/DesktopHost.h"
#include "net/AAdInfo.h"

namespace {

class DesktopHostTest : public HostFixture {
  protected:
    void SetUp() override {
        // The base must run first: it creates dir, which the events path needs, and makes its
        // recording host current, which SetCurrent below then replaces.
        HostFixture::SetUp();
        desktop = std::make_unique<DesktopHost>(DesktopHost::Config{}, (dir / "events.jsonl").string());
        HostActivity::SetCurrent(desktop.get());
        sdk = makeBridge();
    }
    void TearDown() override {
        // The app goes first, so the bridge in its node tree is gone before the host it calls is
        // destroyed. The base clears the current host pointer last.
        eng::App::Reset();
        desktop.reset();
        HostFixture::TearDown();
    }
    std::vector<std::string> readLines(const std::filesystem::path& p) {
        std::ifstream in(p);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    std::unique_ptr<DesktopHost> desktop;
    // Not owned: the component lives on a node under the app's root, so this pointer is stale
    // after App::Reset() until makeBridge() is called again.
    SDKManager* sdk = nullptr;
};

}  // namespace

TEST_F(DesktopHostTest, AnswersComeFromTheConfigFile) {
    std::filesystem::path file = dir / "host.json";
    // The stream is a temporary that closes at the end of this statement, so LoadConfig below
    // reads a complete file.
    std::ofstream(file)
        << R"({"checkUpdate":false,"checkAudit":true,"auditTime":"2030-01-02","gameId":"g-9",)"
           R"("version":12,"versionURL":"http://x/v.json","isWAppInstalled":false,"as":"secret-as"})";
    desktop = std::make_unique<DesktopHost>(DesktopHost::LoadConfig(file.string()),
                                            (dir / "events.jsonl").string());
    HostActivity::SetCurrent(desktop.get());
    // Assigning desktop destroyed the host that SetUp built, so the app and the bridge are rebuilt
    // for the new one. Using the old sdk past this point would be invalid.
    eng::App::Reset();
    sdk = makeBridge();
    EXPECT_FALSE(sdk->host().BeCheckUpdate());
    EXPECT_TRUE(sdk->host().BeCheckAudit());
    EXPECT_EQ(sdk->host().GetAuditTime(), "2030-01-02");
    EXPECT_EQ(sdk->host().GetGameId(), "g-9");
    EXPECT_EQ(sdk->host().GetVersion(), 12);
    EXPECT_EQ(sdk->host().GetVersionURL(), "http://x/v.json");
    EXPECT_FALSE(sdk->host().isWAppInstalled());
    // The host seals it with the payload key; the bridge opens it.
    EXPECT_NE(desktop->CallString("getAs", {}), "secret-as");
    EXPECT_EQ(sdk->host().GetAs(), "secret-as");
}

TEST_F(DesktopHostTest, MalformedConfigFallsBackToTheDefaultsWithAnError) {
    std::filesystem::path file = dir / "bad.json";
    // Three ways to be wrong: text that does not parse, an object whose field has the wrong type,
    // and valid JSON that is not an object.
    for (const char* text : {"{not json", R"({"version":"twelve"})", "[1,2]"}) {
        std::ofstream(file) << text;
        // A fresh capture for each text, so an error logged for an earlier one cannot satisfy the
        // check.
        eng::LogCapture log;
        DesktopHost::Config c = DesktopHost::LoadConfig(file.string());
        EXPECT_EQ(c.version, DesktopHost::Config{}.version) << text;
        EXPECT_EQ(c.gameId, DesktopHost::Config{}.gameId) << text;
        EXPECT_TRUE(log.hasError("host config")) << text;
    }
}

TEST_F(DesktopHostTest, TheShippedConfigReads) {
    eng::LogCapture log;
    DesktopHost::Config c = DesktopHost::LoadConfig(std::string(PINTU_ASSETS) + "/host.json");
    EXPECT_TRUE(log.errors().empty());
    EXPECT_GT(c.videoSeconds, 0);
    // The code must have the two-part "openid:userid" shape, the same form the script command
    // passes as "oid:uid".
    EXPECT_NE(c.wechatCode.find(':'), std::string::npos);
}

TEST_F(DesktopHostTest, RewardedVideoPaysOnlyWhenClosedAfterItsCountdown) {
    std::vector<std::string> answers;
    // Takes answers straight from the host instead of through the bridge, so the effect of
    // CloseVideo() shows at once without a frame step. Each entry is the method name, a bar, then
    // the answer text.
    desktop->SetBridgeReceiver(
        [&](const std::string& m, const std::string& a) { answers.push_back(m + "|" + a); });

    desktop->Call("playVideoAd", {1});
    frames(60);  // one of three seconds
    // 60 steps of 1/60 s use up about one of the three seconds, leaving about 2.0; the bound of
    // 1.5 leaves room for rounding.
    EXPECT_GT(desktop->videoSecondsLeft(), 1.5f);
    desktop->CloseVideo();
    EXPECT_FALSE(desktop->videoPending());
    ASSERT_EQ(answers.size(), 1u);
    // Nothing after the bar: an empty text is how the host reports a video that earned no reward.
    EXPECT_EQ(answers[0], "PlayVideoCallBack|");

    desktop->Call("playVideoAd", {2});
    // Three seconds are 180 steps; the extra one absorbs the rounding error of adding 1/60 as a
    // float.
    frames(181);
    EXPECT_EQ(desktop->videoSecondsLeft(), 0);
    desktop->CloseVideo();
    ASSERT_EQ(answers.size(), 2u);
    std::string info = answers[1].substr(std::string("PlayVideoCallBack|").size());
    auto j = nlohmann::json::parse(info);
    ASSERT_EQ(j.size(), 22u);
    std::vector<std::string> ints = {"a_networkFirmId",        "a_adSourceIndex", "a_headerBiddingAdSource",
                                     "a_publisherRevenue",     "a_country",       "a_adFormat",
                                     "a_adNetworkType",        "a_ecpmLevel",     "a_scenarioId",
                                     "a_scenarioRewardNumber", "a_channel"};
    // The type of each field matters, not just its presence: the names listed above must be JSON
    // integers and all others strings.
    for (auto& [k, v] : j.items()) {
        bool isInt = std::find(ints.begin(), ints.end(), k) != ints.end();
        EXPECT_EQ(v.is_number_integer(), isInt) << k;
        EXPECT_EQ(v.is_string(), !isInt) << k;
    }
    // The number passed to playVideoAd comes back as the scenario id.
    EXPECT_EQ(j["a_scenarioId"], 2);
    EXPECT_TRUE(AAdInfo::FromHostText(info).has_value());
    // Compares the text itself, so field order and number format must survive the round trip as
    // well as the values.
    EXPECT_EQ(eng::ToJson(*AAdInfo::FromHostText(info)), info) << "read and written back unchanged";

    // A script's "pay" watches to the end: the answer comes when the countdown is over.
    desktop->Call("playVideoAd", {1});
    std::string error;
    ASSERT_TRUE(desktop->HandleScriptCommand({"video", "pay"}, error)) << error;
    // 170 of the 180 steps leave the countdown unfinished, so there is no third answer yet; 12
    // more bring it to 182, and the host closes the video itself.
    frames(170);
    EXPECT_EQ(answers.size(), 2u);
    frames(12);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_NE(answers[2], "PlayVideoCallBack|");
    EXPECT_FALSE(desktop->videoPending());
}

TEST_F(DesktopHostTest, StatisticsCallsAreAppendedToTheEventsFile) {
    sdk->host().SDKRegister("guid-a");
    sdk->host().SDKLogin("guid-a");
    sdk->host().UIEvent("ui_setting", "btnMusic");
    sdk->host().Guide(2);
    sdk->host().ClickLogin();
    sdk->host().GameEntrance();
    auto lines = readLines(dir / "events.jsonl");
    ASSERT_EQ(lines.size(), 6u);
    auto ui = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(ui["method"], "uiEvent");
    EXPECT_EQ(ui["args"], nlohmann::json::array({"ui_setting", "btnMusic"}));
    EXPECT_EQ(ui["time"], "2026-03-10 12:00:00");
    // Integer arguments stay JSON numbers: a quoted "2" would not compare equal to 2.
    EXPECT_EQ(nlohmann::json::parse(lines[3])["args"][0], 2);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["method"], "SDKRegister");
}

TEST_F(DesktopHostTest, ScriptAnswersReachTheBridgeAndRefuseWhenNothingWaits) {
    std::string error;
    // A command that must fail, with a piece of the error text that tells which check refused it.
    struct Refused {
        std::vector<std::string> args;
        const char* says;
    };
    // The first five are valid answers to requests nobody made; "dance" is no command at all, and
    // the empty list has no word to look at.
    for (const Refused& r :
         {Refused{{"video", "pay"}, "rewarded video"}, Refused{{"fullscreen", "true"}, "full-screen"},
          Refused{{"interaction"}, "interstitial"}, Refused{{"wlogin", "o:u"}, "WeChat login"},
          Refused{{"recommend"}, "recommendation"}, Refused{{"dance"}, "unknown"}, Refused{{}, "say what"}}) {
        error.clear();
        EXPECT_FALSE(desktop->HandleScriptCommand(r.args, error));
        EXPECT_NE(error.find(r.says), std::string::npos) << error;
    }

    std::optional<bool> skip;
    std::vector<std::string> codes;
    sdk->PlayFullScreenAd([&](bool s) { skip = s; });
    sdk->WLogin([&](const std::string& c) { codes.push_back(c); });
    // The leading word "host" is optional: this command carries it and the next one does not.
    EXPECT_TRUE(desktop->HandleScriptCommand({"host", "fullscreen", "true"}, error)) << error;
    EXPECT_TRUE(desktop->HandleScriptCommand({"wlogin", "fail"}, error)) << error;
    EXPECT_FALSE(skip.has_value()) << "answers wait for the frame loop";
    frames(1);
    EXPECT_EQ(skip, true);
    // "fail" reaches the handler as an empty code, which is how a refused login looks to the game.
    EXPECT_EQ(codes, std::vector<std::string>{""});

    sdk->WLogin([&](const std::string& c) { codes.push_back(c); });
    EXPECT_TRUE(desktop->HandleScriptCommand({"wlogin", "oid:uid"}, error));
    frames(1);
    EXPECT_EQ(codes.back(), "oid:uid");

    sdk->PlayVideoAd(AdType::Normal, nullptr);
    // A word the command does not know is refused without using up the request, so the video is
    // still pending and can be answered properly.
    EXPECT_FALSE(desktop->HandleScriptCommand({"video", "maybe"}, error));
    EXPECT_TRUE(desktop->videoPending());
}

// The banner state changes inside the bridge call itself, so no frame step is needed before
// looking at it.
TEST_F(DesktopHostTest, FeedBannerFollowsShowAndClose) {
    sdk->PlayFeedAd();
    EXPECT_TRUE(desktop->feedShown());
    sdk->CloseFeedAd();
    EXPECT_FALSE(desktop->feedShown());
}

TEST_F(DesktopHostTest, OverlayButtonsAnswerAsThePlayerDoes) {
    // Checks that the button is visible in the hierarchy before clicking, so a hidden panel fails
    // the test. A failed ASSERT leaves only this lambda, and the test body carries on after it.
    auto click = [&](const char* name) {
        eng::Node* n = eng::App::Get().Root()->FindDeep(name);
        ASSERT_NE(n, nullptr) << name;
        ASSERT_TRUE(n->activeInHierarchy()) << name;
        EXPECT_TRUE(n->GetComponent<eng::Button>()->Click()) << name;
    };
    int paid = 0;
    sdk->PlayVideoAd(AdType::Normal, [&] { ++paid; });
    // A view opened after the advert still sits below it.
    eng::App::Get().Root()->CreateChild("ui_lateView");
    frames(1);
    EXPECT_EQ(eng::App::Get().Root()->children().back()->name, "DesktopHost");
    auto countdown = [] {
        return eng::App::Get().Root()->FindDeep("txtHostVideoTime")->GetComponent<eng::Text>()->text;
    };
    // The space belongs to the check: it ends the number, so "30" could not pass for 3. After one
    // step about 2.98 s are left and the text still says 3, so the value is not cut down to 2.
    EXPECT_EQ(countdown().substr(0, 2), "3 ");
    frames(59);  // one second of frame steps, which do not add up to exactly one
    EXPECT_EQ(countdown().substr(0, 2), "2 ");
    click("btnHostVideoClose");  // too early
    frames(1);
    EXPECT_EQ(paid, 0);
    EXPECT_FALSE(eng::App::Get().Root()->FindDeep("HostVideo")->activeSelf());

    std::vector<std::string> codes;
    sdk->WLogin([&](const std::string& c) { codes.push_back(c); });
    click("btnHostWLoginAllow");
    frames(1);
    sdk->WLogin([&](const std::string& c) { codes.push_back(c); });
    click("btnHostWLoginDeny");
    frames(1);
    // Allow sends the code from the configuration and Deny sends an empty one, in the order the
    // buttons were clicked.
    EXPECT_EQ(codes, (std::vector<std::string>{desktop->config().wechatCode, ""}));

    std::optional<bool> skip;
    sdk->PlayFullScreenAd([&](bool s) { skip = s; });
    click("btnHostFullScreenSkip");
    frames(1);
    EXPECT_EQ(skip, true);

    sdk->host().ShowRecommendationList();
    std::vector<std::string> listed;
    // The panel holds other texts too, so only the nodes carrying a name are collected. The
    // comparison below also fixes their order.
    for (eng::Text* t :
         eng::App::Get().Root()->FindDeep("HostRecommend")->GetComponentsInChildren<eng::Text>())
        if (t->node()->name == "txtHostRecommendName") listed.push_back(t->text);
    EXPECT_EQ(listed, desktop->config().recommendations);
    click("btnHostRecommendClose");
    EXPECT_FALSE(desktop->recommendationShown());
}
