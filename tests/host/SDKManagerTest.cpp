/*
 * Checks the bridge against a recording host: which host call a game request turns into, and what
 * an answer does to the handler waiting for it. Answers have two ways in. SendToBridge queues
 * them, from other threads too, until the next frame step, while HandleHostMessage runs the
 * handler at once. Other tests cover the audit flag and the photo folder, which depend on the
 * preferences, settings and clock that the fixture resets.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "HostTestSupport.h"
#include "net/PhotoAlbum.h"
#include "engine/Log.h"
#include "engine/Texture.h"

namespace {

// std::get throws when the argument holds another type, so this and num() check the type as well
// as the value.
std::string str(const HostArg& a) {
    return std::get<std::string>(a);
}
int num(const HostArg& a) {
    return std::get<int>(a);
}

}  // namespace

TEST_F(HostFixture, GameCallsReachTheHostByMethodNameWithTheirArguments) {
    SDKManager* sdk = makeBridge();
    host.ints["getVersion"] = 7;
    host.bools["checkUpdate"] = true;
    host.strings["getGameId"] = "g-1";
    host.strings["getVersionURL"] = "http://v/version.json";

    sdk->host().SDKRegister("guid-new");
    sdk->host().SDKLogin("guid-1");
    sdk->host().UIEvent("ui_setting", "btnClose");
    sdk->host().Guide(3);
    sdk->host().ClickLogin();
    sdk->host().GameEntrance();
    sdk->host().ShowRecommendationList();
    sdk->PlayVideoAd(AdType::WinPhone, nullptr);
    EXPECT_EQ(sdk->host().GetVersion(), 7);
    EXPECT_TRUE(sdk->host().BeCheckUpdate());
    // No canned answer is set for checkAudit, so the recording host gives false.
    EXPECT_FALSE(sdk->host().BeCheckAudit());
    EXPECT_EQ(sdk->host().GetGameId(), "g-1");
    EXPECT_EQ(sdk->host().GetVersionURL(), "http://v/version.json");

    std::vector<std::string> names;
    for (auto& c : host.calls) names.push_back(c.method);
    // The full list in call order: a missing, extra or misspelled host call fails here. It also
    // keeps the indexes below pointing at the right calls.
    EXPECT_EQ(names,
              (std::vector<std::string>{"SDKRegister", "SDKLogin", "uiEvent", "guide", "clickLogin",
                                        "gameEntrance", "showRecommendationList", "playVideoAd", "getVersion",
                                        "checkUpdate", "checkAudit", "getGameId", "getVersionURL"}));
    EXPECT_EQ(str(host.calls[0].args.at(0)), "guid-new");
    EXPECT_EQ(str(host.calls[2].args.at(0)), "ui_setting");
    EXPECT_EQ(str(host.calls[2].args.at(1)), "btnClose");
    EXPECT_EQ(num(host.calls[3].args.at(0)), 3);
    EXPECT_EQ(num(host.calls[7].args.at(0)), 3);  // WinPhone
    EXPECT_EQ(sdk->GetCryptionKey(), "d5c39fa26e7b4c18");
}

TEST_F(HostFixture, HostCallFromAnotherThreadRunsOnTheMainThreadBetweenFrames) {
    SDKManager* sdk = makeBridge();
    std::thread::id ranOn;
    int runs = 0;
    sdk->PlayFullScreenAd([&](bool) {
        ranOn = std::this_thread::get_id();
        ++runs;
    });
    // The handler must not run on this thread. Joining before the check means the message is
    // already queued, and that runs is not read while another thread could write it.
    std::thread hostThread([&] { host.SendToBridge("PlayFullScreenCallBack", "true"); });
    hostThread.join();
    EXPECT_EQ(runs, 0) << "delivered before the frame loop ran";
    frames(1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // Further steps show that a delivered message leaves the queue and is not run again.
    frames(2);
    EXPECT_EQ(runs, 1);
}

TEST_F(HostFixture, ManyCallbacksFromManyThreadsAreAllDeliveredInTheNextFrame) {
    SDKManager* sdk = makeBridge();
    int logins = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) host.SendToBridge("WLoginCallBack", "o:u");
        });
    // Each delivered login answer re-arms the next one, so every one of the 200 is counted.
    std::function<void(const std::string&)> again = [&](const std::string&) {
        ++logins;
        sdk->WLogin(again);
    };
    sdk->WLogin(again);
    // With all senders finished, the 4 x 50 messages are queued before the single step, which must
    // deliver the whole batch.
    for (auto& t : threads) t.join();
    frames(1);
    EXPECT_EQ(logins, 200);
}

TEST_F(HostFixture, FullScreenSkipIsTheExactTextTrue) {
    SDKManager* sdk = makeBridge();
    struct Case {
        const char* msg;
        bool skip;
    };
    // Only the exact lower-case text counts: other capitals, a trailing space and an empty answer
    // all mean no skip.
    for (Case c : {Case{"true", true}, Case{"True", false}, Case{"TRUE", false}, Case{"", false},
                   Case{"true ", false}, Case{"false", false}}) {
        // Empty until the handler runs, which separates "called with false" from "not called".
        std::optional<bool> got;
        sdk->PlayFullScreenAd([&](bool skip) { got = skip; });
        sdk->HandleHostMessage("PlayFullScreenCallBack", c.msg);
        ASSERT_TRUE(got.has_value()) << c.msg;
        EXPECT_EQ(*got, c.skip) << '"' << c.msg << '"';
    }
    EXPECT_EQ(host.count("playFullScreen"), 6u);
}

TEST_F(HostFixture, EachPendingHandlerRunsOnceAndANewRequestReplacesIt) {
    SDKManager* sdk = makeBridge();
    int first = 0, second = 0, interstitial = 0;
    sdk->PlayFullScreenAd([&](bool) { ++first; });
    sdk->PlayFullScreenAd([&](bool) { ++second; });
    sdk->HandleHostMessage("PlayFullScreenCallBack", "true");
    sdk->HandleHostMessage("PlayFullScreenCallBack", "true");
    // The replaced handler is dropped without being told, and the second answer finds nothing
    // pending, so second stays at 1.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    sdk->PlayInteractionAd([&] { ++interstitial; });
    sdk->HandleHostMessage("PlayInteractionCallBack", "");
    sdk->HandleHostMessage("PlayInteractionCallBack", "");
    EXPECT_EQ(interstitial, 1);
    EXPECT_EQ(host.count("showInteractionAd"), 1u);

    // Callers pass no handler at all; the answer is then simply taken.
    sdk->PlayFullScreenAd(nullptr);
    sdk->HandleHostMessage("PlayFullScreenCallBack", "true");
}

TEST_F(HostFixture, WeChatLoginAnswerGoesToThePendingHandlerOnlyOnce) {
    SDKManager* sdk = makeBridge();
    sdk->HandleHostMessage("WLoginCallBack", "o:u");  // nothing pending: nothing happens, nothing breaks

    std::vector<std::string> codes;
    sdk->WLogin([&](const std::string& code) { codes.push_back(code); });
    EXPECT_EQ(host.count("wLogin"), 1u);
    sdk->HandleHostMessage("WLoginCallBack", "openid-1:userid-1");
    sdk->HandleHostMessage("WLoginCallBack", "openid-2:userid-2");
    EXPECT_EQ(codes, (std::vector<std::string>{"openid-1:userid-1"}));

    sdk->WLogin([&](const std::string& code) { codes.push_back("failed:" + code); });
    sdk->HandleHostMessage("WLoginCallBack", "");
    // An empty code is still delivered: the handler has to treat it as a failed login, because no
    // separate failure call arrives.
    EXPECT_EQ(codes.back(), "failed:");
}

TEST_F(HostFixture, UnknownHostMethodIsLoggedAndDropped) {
    // The bridge has to exist so that the message is accepted and delivered; without one,
    // SendToBridge itself fails, as the next test shows.
    makeBridge();
    eng::LogCapture log;
    host.SendToBridge("NoSuchCallBack", "x");
    frames(1);
    EXPECT_TRUE(log.hasError("NoSuchCallBack"));
}

TEST_F(HostFixture, HostCallAfterTheBridgeIsGoneIsLostWithAnError) {
    SDKManager* sdk = makeBridge();
    sdk->node()->Destroy();
    // The step lets the destruction take effect before the host tries to send.
    frames(1);
    eng::LogCapture log;
    // The sender learns of the loss from the return value as well as from the log.
    EXPECT_FALSE(host.SendToBridge("PlayVideoCallBack", ""));
    EXPECT_TRUE(log.hasError("PlayVideoCallBack"));
}

TEST_F(HostFixture, FeedAdvertRunsBeforeAtOnceAndAfterOnceTheDelayHasPassed) {
    SDKManager* sdk = makeBridge();
    int before = 0, after = 0;
    sdk->PlayFeedAd([&] { ++before; }, [&] { ++after; });
    EXPECT_EQ(before, 1);
    EXPECT_TRUE(sdk->isShowFeed());
    EXPECT_EQ(host.count("showFeedAd"), 1u);
    // 66 steps are 1.1 s and too early; the 12 that follow make 78 steps, or 1.3 s. The delay
    // therefore lies between the two, with a margin on each side for rounding.
    frames(66);  // 1.1 s
    EXPECT_EQ(after, 0);
    frames(12);  // 1.3 s
    EXPECT_EQ(after, 1);

    sdk->CloseFeedAd();
    sdk->CloseFeedAd();  // already hidden: no second host call
    EXPECT_FALSE(sdk->isShowFeed());
    EXPECT_EQ(host.count("closeFeedAd"), 1u);

    sdk->PlayFeedAd();  // no actions at all, as views open it
    // 90 steps are 1.5 s, well past the delay, so the bridge reaches the point where it would run
    // the second action and must cope with there being none.
    frames(90);
}

TEST_F(HostFixture, CheckAuditTimePrefersTheStoredFlagOverTheHostDate) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        const char* auditTime;
        // The audit flag as it stood before the check, which shows whether a case sets, clears or
        // leaves it.
        bool before;
        bool expected;
    };
    // A stored value decides alone: 1 turns the flag on, and 0 or 2 turns it off. Without one,
    // only a later date turns it on. The clock stands at noon on 2026-03-10, so "2026-03-10", read
    // as midnight, is already 12 hours past, while "2026-03-11" is still ahead. A past date does
    // not clear a flag that was on, and text in any other form than yyyy-MM-dd does not set it.
    const Case cases[] = {
        {"stored 0 beats a future date", 0, "2026-03-11", false, false},
        {"stored 0 clears an earlier flag", 0, "2026-03-11", true, false},
        {"stored 1", 1, "2000-01-01", false, true},
        {"stored 2 is not 1", 2, "2026-03-11", false, false},
        {"no flag, future date", std::nullopt, "2026-03-11", false, true},
        {"no flag, today is not later than now", std::nullopt, "2026-03-10", false, false},
        {"no flag, past date leaves it on", std::nullopt, "2026-03-01", true, true},
        {"no flag, not a date", std::nullopt, "2026/03/11", false, false},
        {"no flag, date with time", std::nullopt, "2026-03-11 00:00:00", false, false},
    };
    SDKManager* sdk = makeBridge();
    for (const Case& c : cases) {
        // Without this, the flag stored by an earlier case would decide the cases that have none.
        eng::Prefs::DeleteAll();
        if (c.stored) eng::Prefs::SetInt("InAudit38qmdvw", *c.stored);
        host.strings["auditTime"] = c.auditTime;
        SDKManager::SetInAudit(c.before);
        sdk->CheckAuditTime();
        EXPECT_EQ(SDKManager::InAudit(), c.expected) << c.name;
    }
}

TEST_F(HostFixture, SaveTextureCreatesThePhotoFolderAndRefusesPaths) {
    makeBridge();
    std::filesystem::path photos = dir / "pictures" / "KVphoto";
    eng::Settings::Set("photoFolder", photos.string());
    ASSERT_FALSE(std::filesystem::exists(photos));

    EXPECT_TRUE(PhotoAlbum::SaveTexture("\x89PNG-one", "2026-03-10-12-00-00.png"));
    EXPECT_TRUE(PhotoAlbum::SaveTexture("\x89PNG-two", "2026-03-10-12-00-00.png"));  // replaces
    std::ifstream in(photos / "2026-03-10-12-00-00.png", std::ios::binary);
    // The empty braces make the end-of-stream iterator, so the whole file is read. The extra
    // parentheses keep the line from being parsed as a function declaration.
    std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, "\x89PNG-two");

    // A picture is written as PNG that reads back the same.
    auto picture = eng::Texture::Create(3, 2, eng::Color::Hex(0x336699));
    EXPECT_TRUE(PhotoAlbum::SaveTexture(*picture, "pic.png"));
    std::ifstream png(photos / "pic.png", std::ios::binary);
    auto back = eng::Texture::FromEncoded(std::string((std::istreambuf_iterator<char>(png)), {}));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 3);
    // (2, 1) is the far corner of the 3 by 2 picture, so a wrong row length or a cut-off file
    // would show here.
    EXPECT_EQ(back->PixelAt(2, 1), picture->PixelAt(2, 1));

    // Parent steps, a subfolder, a backslash, an absolute path and an empty name: anything but a
    // plain file name is refused.
    for (const char* bad : {"../escape.png", "sub/pic.png", "..", "..\\pic.png", "/tmp/abs.png", ""}) {
        eng::LogCapture log;
        EXPECT_FALSE(PhotoAlbum::SaveTexture("x", bad)) << bad;
        EXPECT_TRUE(log.hasError("not a bare file name")) << bad;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "pictures" / "escape.png"));
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(photos)) files += e.is_regular_file();
    // The first name was written twice and replaced, so with pic.png there are two files.
    EXPECT_EQ(files, 2u) << "nothing but the two pictures";
}

TEST_F(HostFixture, PhotoFolderDefaultsToThePicturesFolder) {
    ::setenv("XDG_PICTURES_DIR", (dir / "Bilder").c_str(), 1);
    // The KVphoto folder is added below whatever the environment variable names; without the
    // variable, the base is Pictures in the home directory.
    EXPECT_EQ(PhotoAlbum::PhotoFolder(), (dir / "Bilder" / "KVphoto").string());
    ::unsetenv("XDG_PICTURES_DIR");
    const char* home = std::getenv("HOME");
    // With no HOME set there is nothing to compare against, so this half is skipped.
    if (home) {
        EXPECT_EQ(PhotoAlbum::PhotoFolder(), (std::filesystem::path(home) / "Pictures" / "KVphoto").string());
    }
}

TEST_F(HostFixture, BridgeWithoutAHostLogsInsteadOfCrashing) {
    // Cleared before the bridge is built, so the bridge has no host from the start. Calls then log
    // an error and return 0 or false.
    HostActivity::SetCurrent(nullptr);
    SDKManager* sdk = makeBridge();
    eng::LogCapture log;
    sdk->host().SDKLogin("g");
    EXPECT_EQ(sdk->host().GetVersion(), 0);
    EXPECT_FALSE(sdk->host().BeCheckUpdate());
    EXPECT_TRUE(log.hasError("no host activity"));
}

TEST_F(HostFixture, GetAsThatDoesNotDecryptGivesNothingAndAnError) {
    SDKManager* sdk = makeBridge();
    // Nothing at all, text that is not Base64, and text that is Base64 but not a sealed value. All
    // three must end in an empty result and a logged error that names the method.
    for (const char* answer : {"", "not base64!", "QUJD"}) {
        host.strings["getAs"] = answer;
        eng::LogCapture log;
        EXPECT_EQ(sdk->host().GetAs(), "") << answer;
        EXPECT_TRUE(log.hasError("getAs")) << answer;
    }
}
