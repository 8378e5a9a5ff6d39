// The rewarded-video rules around the host's answers, against the real save store, tables and texts.
#include <gtest/gtest.h>

#include <fstream>

#include "HostTestSupport.h"
#include "data/DataManager.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "host/DesktopHost.h"
#include "net/PhotoAlbum.h"
#include "tables/LocalizationManager.h"
#include "tables/TableManager.h"
#include "ui/TipsView.h"
#include "ui/UIBase.h"
#include "ui/UIManager.h"

namespace {

class AdvertRules : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        eng::Resources::SetRoot(PINTU_ASSETS);
        useSettings(R"([{"key":"ADCD","value":"3"},{"key":"MaxEnergy","value":"10"},)"
                    R"({"key":"CreateEnergyTime","value":"300"}])");
        TableManager::RefreshTbl("WithDraw", "[]");
        TableManager::RefreshTbl("WithDrawVideo", "[]");
        eng::Node* managers = eng::App::Get().Root()->CreateChild("Managers");
        managers->AddComponent<LocalizationManager>()->RefreshDic(
            "adcdtiming=wait {0} s\nrewardadfail=not watched to the end\nsave_success=saved\n"
            "watch_vedio=coin paid\n");
        dm = eng::App::Get().Root()->CreateChild("DataManager")->AddComponent<DataManager>();
        dm->Init();
        sdk = makeBridge();
        eng::Node* tipNode = eng::App::Get().Root()->CreateChild("TipsView");
        tipNode->CreateChild("Bg")->AddComponent<eng::Image>();
        tipText = tipNode->CreateChild("TipsText")->AddComponent<eng::Text>();
        tipNode->AddComponent<TipsView>();
    }
    void TearDown() override {
        HostFixture::TearDown();
        TableManager::allDics.clear();
        eng::Resources::SetRoot("assets");
    }
    void useSettings(const std::string& rows) { TableManager::RefreshTbl("Config", rows); }

    // The record as the store holds it now.
    PlayerData stored() const {
        PlayerData p;
        auto text = DataManager::SaveCipher(DataManager::DefaultSaveKey)
                        .Decrypt(eng::Prefs::GetString(DataManager::PlayerKey));
        EXPECT_TRUE(text && eng::FromJson(*text, p)) << "the stored record loads";
        return p;
    }
    // Starts a fresh cooldown the way a paid-out video does.
    void watchOne() {
        dm->SetADCDTimes(0);
        sdk->PlayVideoAd(AdType::Normal, nullptr);
        sdk->HandleHostMessage("PlayVideoCallBack", adInfo);
        ASSERT_FLOAT_EQ(dm->ADCDTimes(), 3);
    }

    DataManager* dm = nullptr;
    SDKManager* sdk = nullptr;
    // The text the tip view was last given since the previous look ("" for none).
    std::string tipShown() { return std::exchange(tipText->text, ""); }

    eng::Text* tipText = nullptr;
    const std::string adInfo = DesktopHost({}, "").MakeAdInfo(1);
};

}  // namespace

TEST_F(AdvertRules, CooldownRefusesWithTheSecondsLeftRoundedUp) {
    struct Case {
        int framesAfter;
        const char* tip;  // nullptr: the request goes to the host
    };
    for (Case c : {Case{1, "wait 3 s"}, Case{60, "wait 2 s"}, Case{72, "wait 2 s"}, Case{120, "wait 1 s"},
                   Case{179, "wait 1 s"}, Case{181, nullptr}}) {
        watchOne();
        frames(c.framesAfter);
        tipShown();
        size_t calls = host.count("playVideoAd");
        bool ran = false;
        sdk->PlayVideoAd(AdType::Sign, [&] { ran = true; });
        if (c.tip) {
            EXPECT_EQ(tipShown(), c.tip) << c.framesAfter << " frames";
            EXPECT_EQ(host.count("playVideoAd"), calls) << "nothing is sent while the cooldown runs";
            EXPECT_FALSE(sdk->hasPendingVideo());
        } else {
            EXPECT_EQ(tipShown(), "") << c.framesAfter << " frames";
            EXPECT_EQ(host.count("playVideoAd"), calls + 1);
            EXPECT_EQ(sdk->pendingAdType(), AdType::Sign);
        }
        sdk->HandleHostMessage("PlayVideoCallBack", "");
        EXPECT_FALSE(ran);
    }
}

TEST_F(AdvertRules, AnsweredVideoCreditsByAuditModeTypeAndAdvertInfo) {
    struct Case {
        const char* name;
        bool audit;
        AdType type;
        std::string data;
        int coins;          // credited to the saved record
        bool paid;          // handler ran and the cooldown started
        const char* error;  // logged, or nullptr
        bool reported;      // the watch is reported to the server
    };
    const Case cases[] = {
        {"paid out", false, AdType::Normal, adInfo, 1, true, nullptr, true},
        {"not watched", false, AdType::Normal, "", 0, false, nullptr, false},
        {"audit mode, no info", true, AdType::Normal, "", 1, true, nullptr, false},
        {"audit mode, info", true, AdType::WinPhone, adInfo, 1, true, nullptr, false},
        {"daily video", false, AdType::DailyVideo, adInfo, 0, true, nullptr, false},
        {"info not JSON", false, AdType::Normal, "{not json", 1, true, "advert info", false},
        {"info an array", false, AdType::Sign, "[1,2]", 1, true, "advert info", false},
        {"ints as text", false, AdType::Normal, R"({"a_networkFirmId":"15"})", 1, true, "advert info", false},
    };
    for (const Case& c : cases) {
        dm->SetADCDTimes(0);
        dm->PlayerData()->adCoin = 0;
        dm->PlayerData()->adCount = 0;
        dm->SavePlayerData();
        SDKManager::SetInAudit(c.audit);
        tipShown();
        int ran = 0;
        sdk->PlayVideoAd(c.type, [&] { ++ran; });
        eng::LogCapture log;
        host.SendToBridge("PlayVideoCallBack", c.data);
        frames(1);

        EXPECT_EQ(stored().adCoin, c.coins) << c.name;
        EXPECT_EQ(stored().adCount, c.coins) << c.name;
        EXPECT_EQ(ran, c.paid ? 1 : 0) << c.name;
        EXPECT_EQ(dm->ADCDTimes() > 2.9f, c.paid) << c.name;
        // The coin tip belongs to real, credited videos outside audit mode.
        std::string expectedTip;
        if (!c.paid) expectedTip = "not watched to the end";
        if (!c.audit && c.coins == 1) expectedTip = "coin paid";
        EXPECT_EQ(tipShown(), expectedTip) << c.name;
        if (c.error) {
            EXPECT_TRUE(log.hasError(c.error)) << c.name;
        }
        // The watch is reported (or its failure to go out logged) only with true advert info.
        EXPECT_EQ(log.contains("addadcount"), c.reported) << c.name;
        EXPECT_FALSE(sdk->hasPendingVideo()) << c.name;
    }
}

TEST_F(AdvertRules, AnswerWithNoPendingRequestCreditsAsTheLastKindAsked) {
    // Nothing asked yet in this run: the coin is still credited.
    host.SendToBridge("PlayVideoCallBack", adInfo);
    frames(1);
    EXPECT_EQ(stored().adCoin, 1);
    EXPECT_GT(dm->ADCDTimes(), 2.9f);

    // A late second answer after a daily video is another daily video: no coin, cooldown again.
    dm->SetADCDTimes(0);
    int ran = 0;
    sdk->PlayVideoAd(AdType::DailyVideo, [&] { ++ran; });
    sdk->HandleHostMessage("PlayVideoCallBack", adInfo);
    dm->SetADCDTimes(0);
    sdk->HandleHostMessage("PlayVideoCallBack", adInfo);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(stored().adCoin, 1);
    EXPECT_GT(dm->ADCDTimes(), 2.9f);

    // An empty stray answer outside audit mode costs nothing and credits nothing.
    dm->SetADCDTimes(0);
    sdk->HandleHostMessage("PlayVideoCallBack", "");
    EXPECT_EQ(stored().adCoin, 1);
    EXPECT_EQ(dm->ADCDTimes(), 0);
}

TEST_F(AdvertRules, FeedDelayComesFromTheSettingsTable) {
    useSettings(R"([{"key":"FeedAdDelaySeconds","value":"0.5"}])");
    int after = 0;
    sdk->PlayFeedAd(nullptr, [&] { ++after; });
    frames(29);
    EXPECT_EQ(after, 0);
    frames(2);
    EXPECT_EQ(after, 1);
}

TEST_F(AdvertRules, BackKeyOpensTheQuitViewAndASavedPictureSaysSo) {
    eng::Node* views = eng::App::Get().Root()->CreateChild("UIManager");
    auto* ui = views->AddComponent<UIManager>();
    eng::Node* quit = views->CreateChild("ui_gamequit");
    quit->SetActive(false);
    ui->AllUI.push_back(quit->AddComponent<UIBase>());
    ui->Setup();
    host.SendToBridge("GameQuit");
    frames(1);
    ASSERT_NE(ui->CurrentUI(), nullptr);
    EXPECT_EQ(ui->CurrentUI()->node()->name, "ui_gamequit");
    EXPECT_TRUE(quit->activeSelf());

    eng::Settings::Set("photoFolder", (dir / "photos").string());
    EXPECT_TRUE(PhotoAlbum::SaveTexture("png", "a.png"));
    EXPECT_EQ(tipShown(), "saved");

    // A photo folder that cannot be made: an error, and no tip claiming the picture was saved.
    std::ofstream(dir / "blocker") << "a file where the folder would go";
    eng::Settings::Set("photoFolder", (dir / "blocker" / "photos").string());
    eng::LogCapture log;
    EXPECT_FALSE(PhotoAlbum::SaveTexture("png", "b.png"));
    EXPECT_TRUE(log.hasError("not saved"));
    EXPECT_EQ(tipShown(), "");
}
