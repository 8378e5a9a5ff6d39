// Play scripts on the win-a-phone screen and the picture book, answered by the desktop host,
// headless with a fixed clock and seed; the outcome is read from the saved record, the photo
// folder and the screens themselves.
#include <fstream>
#include <sstream>

#include "WinPhoneScene.h"
#include "engine/Script.h"
#include "engine/Texture.h"
#include "features/winphone/WinPhoneView.h"
#include "tables/StageTbl.h"

namespace {

class PlayScript : public WinPhoneScene {
  protected:
    // Made once the test's folder is known, so its statistics file lands there.
    HostActivity* hostForScene() override {
        desktop = std::make_unique<DesktopHost>(DesktopHost::Config{}, (dir / "events.jsonl").string());
        return desktop.get();
    }
    void TearDown() override {
        eng::Script::Reset();
        eng::Script::SetHostHandler(nullptr);
        WinPhoneScene::TearDown();
    }
    // Runs the shipped script (its shots go to the build's shots folder); the exit code.
    int play(const char* name) {
        std::ifstream in(std::filesystem::path(PINTU_SOURCE_DIR) / "tests/features_winphone/play" / name);
        std::stringstream text;
        text << in.rdbuf();
        std::string script = text.str();
        std::string shots = (std::filesystem::path(PINTU_BINARY_DIR) / "shots").string();
        std::filesystem::create_directories(shots);
        for (size_t at = script.find("SHOTS"); at != std::string::npos; at = script.find("SHOTS", at))
            script.replace(at, 5, shots);
        eng::Script::SetHostHandler([this](const std::vector<std::string>& args, std::string& error) {
            return desktop->HandleScriptCommand(args, error);
        });
        std::string error;
        EXPECT_TRUE(eng::Script::LoadText(script, name, &error)) << error;
        // Shots need a frame to read: the display is open for the run.
        eng::Display::Open(true);
        for (int frames = 0; eng::Script::Running() && !eng::App::Get().quitRequested() && frames < 20000;
             ++frames)
            eng::App::Get().Step(1.0f / 60);
        eng::Display::Close();
        return eng::App::Get().exitCode();
    }
    PlayerData stored() {
        PlayerData p;
        auto text = DataManager::SaveCipher(DataManager::DefaultSaveKey)
                        .Decrypt(eng::Prefs::GetString(DataManager::PlayerKey));
        EXPECT_TRUE(text && eng::FromJson(*text, p));
        return p;
    }
    std::unique_ptr<DesktopHost> desktop;
};

TEST_F(PlayScript, SignInAndSpinForVideosAtLevelSix) {
    player().GameLevel = 6;
    data->SavePlayerData();
    ui->ShowUI("ui_winPhone");
    ASSERT_EQ(play("sign_and_spin.txt"), 0);
    PlayerData saved = stored();
    const WinPhoneData& w = saved.winphoneData;
    EXPECT_EQ(w.HasSignCount, 1);
    EXPECT_EQ(w.PlayCount, 1);
    ASSERT_EQ(w.DrawCountList.size(), 1u);
    EXPECT_EQ(saved.adCoin, 2) << "both videos paid a coin";
    // Day 1 paid 10 phone chips; the spin paid what its cell shows.
    auto* view = find("ui_winPhone")->GetComponent<WinPhoneView>();
    const TurntableRewardInfo& won = view->rewardInfos()[w.DrawCountList[0].Id];
    int chips = won.rewardType == WinPhoneMiscTbl::ENERGY ? 0 : won.count;
    EXPECT_EQ(w.PhoneChipCount + w.RMBChipCount, 10 + chips);
    EXPECT_EQ(view->baseInfo().remainPlayCount, 0);
    EXPECT_TRUE(shown("ui_reward")) << "the dialog shows the spin's gain";
    EXPECT_EQ(text("desc"), "x" + std::to_string(won.count));
}

TEST_F(PlayScript, TheBookAfterTwoWinsSavesAPictureIntoThePhotoFolder) {
    data->unLockBook(1);
    data->unLockBook(2);
    ui->ShowUI("ui_book");
    ASSERT_EQ(play("book_save.txt"), 0);
    EXPECT_EQ(text("ui_saveBook/title"), TableManager::GetTable<StageTbl>()->list[1].StageName);
    std::vector<std::filesystem::path> files;
    for (auto& e : std::filesystem::directory_iterator(photos)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".png");
    std::ifstream in(files[0], std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto png = eng::Texture::FromEncoded(bytes.str(), "saved");
    ASSERT_TRUE(png && !png->placeholder());
    EXPECT_EQ(png->width(), 650);
    EXPECT_EQ(png->height(), 650);
}

}  // namespace
