// The settings and notice views in the real main scene: the music and sound switches, the locked
// close buttons (and a delay of 0 or less that locks nothing), and the notice's message.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "ui/MainSceneFixture.h"

namespace {

// Drives the real main scene by node name: a test sets config or sound state first, then calls
// loadMain, then taps buttons and checks what is shown, enabled or written. The half-second delay
// set here is what the 0.55-second waits below are measured against.
class SettingNotice : public MainSceneTest {
  protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        setConfig({{"delayTime", "0.5"}});
    }
};

TEST_F(SettingNotice, EachSwitchTogglesAndTheImagesFollowEveryPress) {
    // One row per switch, so both run through the same steps. The last member is a pointer to the
    // AudioManager getter, which lets the loop read either flag.
    const struct {
        const char *button, *on, *off, *prefKey, *logChange;
        int (AudioManager::*flag)() const;
    } switches[] = {
        {"btnMusic", "musicOn", "musicOff", AudioManager::kSoundKey,
         "Music Change:", &AudioManager::GetSoundInfo},
        {"btnSound", "soundOn", "soundOff", AudioManager::kSoundEffectKey,
         "Sound Change:", &AudioManager::GetSoundEffectInfo},
    };
    loadMain();
    tap("btnSetting");
    for (const auto& s : switches) {
        ASSERT_NE(shown(s.on), nullptr) << s.button;
        EXPECT_EQ(shown(s.off), nullptr);
        // A new capture for each switch keeps the log lines of the music round out of the sound
        // round.
        eng::LogCapture log;
        tap(s.button);
        // The flag runs the opposite way to the picture: 1 means off and 0 means on, in the
        // manager and in the stored preference alike. The fallback of -1 makes a key that was not
        // written fail the check.
        EXPECT_EQ((audio->*s.flag)(), 1) << s.button << " off";
        EXPECT_EQ(eng::Prefs::GetInt(s.prefKey, -1), 1);
        EXPECT_TRUE(log.contains(std::string(s.logChange) + "False")) << "it was on";
        EXPECT_EQ(shown(s.on), nullptr);
        EXPECT_NE(shown(s.off), nullptr);
        tap(s.button);
        EXPECT_EQ((audio->*s.flag)(), 0) << s.button << " on again";
        EXPECT_TRUE(log.contains(std::string(s.logChange) + "True"));
        EXPECT_NE(shown(s.on), nullptr);
        EXPECT_EQ(shown(s.off), nullptr);
    }
}

TEST_F(SettingNotice, SettingsOpenedWithTheMusicOffShowItOffAndCloseOnceUnlocked) {
    // Changed before the scene loads and without a press, so the images must come from the stored
    // state when the view opens.
    audio->ChangeSoundStates(false);
    loadMain();
    tap("btnSetting");
    EXPECT_NE(shown("musicOff"), nullptr);
    EXPECT_EQ(shown("musicOn"), nullptr);
    EXPECT_NE(shown("soundOn"), nullptr);
    EXPECT_FALSE(interactable("ui_setting/btnClose"));
    // A tap on the locked button has to leave the view open, not just look disabled.
    tap("ui_setting/btnClose");
    EXPECT_NE(shown("ui_setting"), nullptr) << "locked";
    wait(0.55f);
    EXPECT_TRUE(interactable("ui_setting/btnClose"));
    tap("ui_setting/btnClose");
    EXPECT_EQ(shown("ui_setting"), nullptr);
    // Reopening locks it again.
    tap("btnSetting");
    EXPECT_FALSE(interactable("ui_setting/btnClose"));
}

TEST_F(SettingNotice, TheNoticeShowsItsMessageAndUnlocksAfterTheDelay) {
    loadMain();
    // The notice locks differently from the settings: its close button is hidden during the delay,
    // while its confirm button stays visible but cannot be pressed.
    ui->ShowUI("ui_notice", {std::string("观看成功！")});
    EXPECT_EQ(textOf("ui_notice/desc"), "观看成功！");
    EXPECT_EQ(shown("ui_notice/btnClose"), nullptr) << "no close button during the delay";
    EXPECT_FALSE(interactable("ui_notice/btnSure"));
    tap("ui_notice/btnSure");
    EXPECT_NE(shown("ui_notice"), nullptr);
    wait(0.55f);
    EXPECT_TRUE(interactable("ui_notice/btnSure"));
    ASSERT_NE(shown("ui_notice/btnClose"), nullptr);
    tap("ui_notice/btnSure");
    EXPECT_EQ(shown("ui_notice"), nullptr);

    // A number in place of the text still opens the notice. The earlier message must not remain,
    // and the close button must work as usual after the delay.
    ui->ShowUI("ui_notice", {42});
    EXPECT_EQ(textOf("ui_notice/desc"), "") << "a message that is not text shows nothing";
    wait(0.55f);
    tap("ui_notice/btnClose");
    EXPECT_EQ(shown("ui_notice"), nullptr);
}

TEST_F(SettingNotice, ADelayOfZeroOrLessLeavesNothingLocked) {
    for (const char* delay : {"0", "-2"}) {
        // The delay is set before each load, so every round starts the scene with its own value.
        setConfig({{"delayTime", delay}});
        loadMain();
        tap("btnSetting");
        EXPECT_TRUE(interactable("ui_setting/btnClose")) << delay;
        tap("ui_setting/btnClose");
        ui->ShowUI("ui_notice", {std::string("x")});
        EXPECT_NE(shown("ui_notice/btnClose"), nullptr) << delay;
        EXPECT_TRUE(interactable("ui_notice/btnSure")) << delay;
        // The reward screens keep their close buttons the same way.
        ui->ShowUI("ui_dailyVideo");
        EXPECT_TRUE(interactable("ui_dailyVideo/btnClose")) << delay;
        ui->ReturnHome();
    }
}

}  // namespace
