// The audio switches and player pool, the grey look of disabled buttons, the animation restart and
// the avatar queue, on the real engine (silent mixer, loopback HTTP).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/App.h"
#include "engine/AudioClip.h"
#include "engine/Button.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/SkeletonAnimation.h"
#include "engine/Text.h"
#include "engine/Texture.h"
#include "net/RawServer.h"
#include "ui/AtlasManager.h"
#include "ui/AudioManager.h"
#include "ui/HeadIcon.h"
#include "ui/SkeletonPlay.h"
#include "ui/UIManager.h"

namespace {

// A mono 16-bit 44.1 kHz WAV of the given length (a quiet square wave).
std::string wav(float seconds) {
    // The fraction of a frame is dropped: 0.25 seconds gives 11025 frames.
    uint32_t frames = static_cast<uint32_t>(seconds * 44100);
    std::string out;
    auto u32 = [&](uint32_t v) {
        // WAV numbers are little-endian, so the lowest byte is written first.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<char>(v & 0xff));
        out.push_back(static_cast<char>(v >> 8));
    };
    out += "RIFF";
    // The RIFF size counts the bytes after this field: 36 of remaining header plus 2 for each
    // frame. For 11025 frames that is 22086.
    u32(36 + frames * 2);
    out += "WAVEfmt ";
    // The format block is 16 bytes long: PCM, one channel, the sample rate, bytes per second,
    // bytes per frame and bits per sample. The rates must agree with the 2-byte mono frames
    // written below.
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(44100 * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(frames * 2);
    // The sign flips after each 50 samples, so one wave takes 100 samples, or 441 Hz. The cast
    // keeps the bit pattern of the negative value.
    for (uint32_t i = 0; i < frames; ++i) u16(static_cast<uint16_t>((i / 50) % 2 ? 2000 : -2000));
    return out;
}

class Services : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/pintu-ui-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        _dir = tmpl;
        eng::Prefs::Open(_dir);
        eng::App::Reset();
        eng::Engine::Install();
    }
    void TearDown() override {
        eng::Input::Reset();
        eng::App::Reset();
        eng::Http::Shutdown();
        eng::Prefs::Close();
        // Removed last, after the preference store in it has been closed.
        std::filesystem::remove_all(_dir);
    }
    eng::Node* root() { return eng::App::Get().Root(); }
    void step(float dt = 1.0f / 60) { eng::App::Get().Step(dt); }

    // A manager over two short clips and the music, as if laid out in the scene.
    AudioManager* makeAudio() {
        eng::Node* n = root()->CreateChild("AudioManager");
        auto* m = n->AddComponent<AudioManager>();
        m->AudioClipList = {eng::AudioClip::FromWav(wav(2), "main"),
                            eng::AudioClip::FromWav(wav(0.25f), "click"),
                            eng::AudioClip::FromWav(wav(0.25f), "success")};
        // The list was filled by hand, so the clips must be indexed before they can be found by
        // name.
        m->IndexClips();
        return m;
    }
    static int playing(const AudioManager* m) {
        int n = 0;
        for (auto* p : m->players()) n += p->isPlaying();
        return n;
    }

    std::string _dir;
};

TEST_F(Services, EffectsSwitchedOffLeaveTheMusicPlaying) {
    AudioManager* m = makeAudio();
    // Switched off before anything plays. Of the three calls that follow, only the music may start
    // a player.
    m->ChangeSoundEffectStates(false);
    m->PlayMain();
    m->Click();
    m->Success();
    ASSERT_NE(m->mainAudio, nullptr);
    EXPECT_TRUE(m->mainAudio->isPlaying());
    EXPECT_FLOAT_EQ(m->mainAudio->volume, 0.8f);
    EXPECT_TRUE(m->mainAudio->loop);
    EXPECT_EQ(playing(m), 1);
    // The stored value is inverted: 1 means switched off, and 0, also the value before any change,
    // means on.
    EXPECT_EQ(eng::Prefs::GetInt("soundEffect"), 1);
    m->ChangeMainSpeed(2);
    EXPECT_FLOAT_EQ(m->mainAudio->pitch, 2);
    // Switched back on, effects play again.
    m->ChangeSoundEffectStates(true);
    m->Click();
    EXPECT_EQ(playing(m), 2);
}

TEST_F(Services, MusicSwitchedOffPlaysNothingAndIsRememberedAcrossLaunches) {
    AudioManager* m = makeAudio();
    m->PlayMain();
    // The manager clears mainAudio when the music is switched off, so the player is remembered
    // here to check that it really stopped.
    eng::AudioSource* first = m->mainAudio;
    m->ChangeSoundStates(false);
    EXPECT_EQ(m->mainAudio, nullptr);
    EXPECT_FALSE(first->isPlaying());
    // While the switch is off, a request to play is dropped and does not create a music player.
    m->PlayMain();
    m->ChangeMainSpeed(2);  // no music: nothing to speed up
    EXPECT_EQ(m->mainAudio, nullptr);
    EXPECT_EQ(playing(m), 0);
    m->Click();  // effects are a separate switch
    EXPECT_EQ(playing(m), 1);
    EXPECT_EQ(m->GetSoundInfo(), 1);

    // The next launch reads the switch back.
    eng::App::Reset();
    eng::Engine::Install();
    AudioManager* again = makeAudio();
    EXPECT_EQ(again->GetSoundInfo(), 1);
    EXPECT_EQ(again->GetSoundEffectInfo(), 0);
    // Turning the switch on starts the music by itself; no PlayMain call is needed.
    again->ChangeSoundStates(true);
    ASSERT_NE(again->mainAudio, nullptr);
    EXPECT_TRUE(again->mainAudio->isPlaying());
    EXPECT_EQ(again->mainAudio->clip->name, "main");
    EXPECT_EQ(eng::Prefs::GetInt("sound"), 0);
}

TEST_F(Services, TheGamesClipsAreReadFromTheAssetsAsEachIsFirstPlayed) {
    std::filesystem::create_directories(_dir + "/assets/art/sound");
    // Only these two clips get files. The one that Fail asks for is left out on purpose.
    for (const char* name : {"main", "click"}) {
        std::ofstream out(_dir + "/assets/art/sound/" + name + ".wav", std::ios::binary);
        out << wav(0.5f);
    }
    eng::Resources::SetRoot(_dir + "/assets");
    // Clips of the same names may be cached from an earlier test, so the cache is cleared before
    // and after to make this test read its own files and leave none behind.
    eng::AudioClip::ClearCache();
    eng::LogCapture log;
    auto* m = root()->CreateChild("AudioManager")->AddComponent<AudioManager>();
    EXPECT_TRUE(m->AudioClipList.empty()) << "nothing is read before it plays";
    m->PlayMain();
    ASSERT_EQ(m->AudioClipList.size(), 1u);
    EXPECT_EQ(m->AudioClipList[0]->name, "main");
    ASSERT_NE(m->mainAudio, nullptr);
    EXPECT_TRUE(m->mainAudio->isPlaying());
    m->Click();
    m->Click();
    EXPECT_EQ(m->AudioClipList.size(), 2u) << "read once";
    // A clip of the game whose file is missing stays silent and is reported once.
    m->Fail();
    m->Fail();
    // The music and two overlapping clicks are playing, since no frame has passed. The two Fail
    // calls add nothing.
    EXPECT_EQ(playing(m), 3);
    // Two failed attempts give one error, so a missing clip has to be remembered and not looked up
    // afresh on each call.
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_TRUE(log.hasError("sound missing"));
    EXPECT_EQ(m->GetClip("not a clip of the game"), nullptr);
    eng::Resources::SetRoot("");
    eng::AudioClip::ClearCache();
}

TEST_F(Services, ThePoolGrowsOnlyWhileEveryPlayerIsBusy) {
    AudioManager* m = makeAudio();
    m->Click();
    m->Click();
    // The second click finds the first player busy and adds another.
    EXPECT_EQ(m->players().size(), 2u);
    m->Click();
    EXPECT_EQ(m->players().size(), 3u);
    // Once the clips have ended, the first player is free again.
    for (int i = 0; i < 30; ++i) step();
    // Thirty frames are half a second, twice the length of the effect clips.
    EXPECT_EQ(playing(m), 0);
    m->Success();
    // The pool neither shrinks nor grows here: the free player at the front is reused.
    EXPECT_EQ(m->players().size(), 3u);
    EXPECT_TRUE(m->players()[0]->isPlaying());
    EXPECT_EQ(m->players()[0]->clip->name, "success");
    // An effect no clip carries plays nothing; music without a clip starts a silent player.
    m->PlayEffectAudio("nosuch", 1, false);
    EXPECT_EQ(playing(m), 1);
    // The first player is busy with the success clip, so the second one is taken, and it is left
    // without a clip. Neither call sets mainAudio.
    m->PlayAudio("nosuch", 1, false);
    EXPECT_EQ(m->players()[1]->clip, nullptr);
    EXPECT_EQ(m->mainAudio, nullptr);
}

TEST_F(Services, ButtonsUnderTheViewManagerPlayTheClick) {
    AudioManager* audio = makeAudio();
    eng::Node* mgr = root()->CreateChild("UIManager");
    auto* ui = mgr->AddComponent<UIManager>();
    eng::Node* view = mgr->CreateChild("ui_setting");
    eng::Node* btn = view->CreateChild("btnMusic");
    btn->AddComponent<eng::Image>();
    btn->AddComponent<eng::Button>();
    // The view must be in the list before Setup runs, because Setup is what ties the click sound
    // to its buttons. The test adds no listener of its own.
    ui->AllUI.push_back(view->AddComponent<UIBase>());
    ui->Setup();
    ASSERT_TRUE(btn->GetComponent<eng::Button>()->Click());
    ASSERT_EQ(playing(audio), 1);
    EXPECT_EQ(audio->players()[0]->clip->name, "click");
}

TEST_F(Services, ADisabledButtonIsGreyAndUnclickable) {
    auto* atlas = root()->CreateChild("AtlasManager")->AddComponent<AtlasManager>();
    eng::Node* b = root()->CreateChild("btnClose");
    // The button needs a size for the injected pointer to hit it.
    b->size = {200, 80};
    auto* img = b->AddComponent<eng::Image>();
    auto* button = b->AddComponent<eng::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    auto* icon = b->CreateChild("icon")->AddComponent<eng::Image>();
    auto* label = b->CreateChild("label")->AddComponent<eng::Text>();
    eng::Node* hidden = b->CreateChild("badge");
    auto* badge = hidden->AddComponent<eng::Image>();
    // Hidden before the button is disabled, so that the grey pass meets an inactive graphic and
    // must leave it alone.
    hidden->SetActive(false);

    atlas->SetButtonEnable(button, false);
    EXPECT_FALSE(button->interactable);
    EXPECT_TRUE(img->gray && icon->gray && label->gray);
    EXPECT_FALSE(badge->gray);  // only shown graphics change
    eng::Vec2 centre = eng::Input::WorldToDesign(b->WorldPosition());
    eng::Input::Inject(eng::PointerAction::Down, centre);
    step();
    eng::Input::Inject(eng::PointerAction::Up, centre);
    step();
    // The same press and release counts once after the button is enabled again, so the zero here
    // comes from the disabled state and not from a missed position.
    EXPECT_EQ(clicks, 0);

    atlas->SetButtonEnable(button, true);
    EXPECT_TRUE(button->interactable);
    EXPECT_FALSE(img->gray || icon->gray || label->gray);
    eng::Input::Inject(eng::PointerAction::Down, centre);
    step();
    eng::Input::Inject(eng::PointerAction::Up, centre);
    step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(atlas->GetSprite(""), nullptr);
}

TEST_F(Services, SkeletonPlayRestartsFromTheSetupPose) {
    eng::Node* n = root()->CreateChild("ren");
    auto* skel = n->AddComponent<eng::SkeletonAnimation>();
    skel->startingAnimation = "walk";
    skel->startingLoop = true;
    skel->SetData("xiaoren");
    auto* play = n->AddComponent<SkeletonPlay>();
    // Twenty frames are a third of a second, enough for the track time to be clearly past zero
    // before the restart.
    for (int i = 0; i < 20; ++i) step();
    ASSERT_GT(skel->TrackTime(0), 0.2f);
    play->Play("idle", false);
    EXPECT_EQ(skel->CurrentAnimation(0), "idle");
    EXPECT_FLOAT_EQ(skel->TrackTime(0), 0);
    // Without arguments the starting animation is played again, here "walk", even though "idle"
    // was the last one shown.
    play->Play();
    EXPECT_EQ(skel->CurrentAnimation(0), "walk");
    EXPECT_FLOAT_EQ(skel->TrackTime(0), 0);
}

TEST_F(Services, AvatarsDownloadOnceAndAFailureMovesTheQueueOn) {
    auto tex = eng::Texture::Create(4, 4, eng::Color::White(), "face");
    std::string png = *eng::Device::EncodePNG(*tex);
    nettest::RawServer server([&](const std::string& raw) -> std::optional<std::string> {
        // HeadIcon appends 96 to the address it is given, so the server sees gone96. The trailing
        // space makes the whole path match and not just its beginning.
        if (raw.find("GET /gone96 ") == 0) return nettest::RawServer::Http(404, "no");
        return nettest::RawServer::Http(200, png);
    });
    auto* icons = root()->CreateChild("HeadIcon")->AddComponent<HeadIcon>();
    std::vector<std::string> answered;
    eng::SpritePtr first, second;
    icons->GetIcon(server.base() + "face", [&](const std::string& url, const eng::SpritePtr& s) {
        answered.push_back(url);
        first = s;
    });
    // A failed download does not call back, so this address must be absent from the answers. The
    // request sits between two good ones to show that the queue moves past it.
    icons->GetIcon(server.base() + "gone",
                   [&](const std::string& url, const eng::SpritePtr&) { answered.push_back(url); });
    icons->GetIcon(server.base() + "face", [&](const std::string& url, const eng::SpritePtr& s) {
        answered.push_back(url);
        second = s;
    });
    eng::LogCapture log;
    // The download runs in real time, so the loop steps with a zero delta and yields to let other
    // threads work. The limit turns a download that never ends into a failed check and not a hang.
    for (int i = 0; i < 400000 && icons->pending() > 0; ++i) {
        step(0);
        std::this_thread::yield();
    }
    ASSERT_EQ(icons->pending(), 0u);
    EXPECT_EQ(answered, (std::vector<std::string>{server.base() + "face96", server.base() + "face96"}));
    ASSERT_NE(first, nullptr);
    // Both callbacks receive the very same sprite object, not two decoded copies.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->width, 4);
    EXPECT_EQ(first->pivot.x, 0);
    // One request for face and one for gone make 2.
    EXPECT_EQ(server.count(), 2u);  // the repeat came from the cache
    EXPECT_TRUE(log.hasError("head icon download failed: " + server.base() + "gone96"));
}

}  // namespace
