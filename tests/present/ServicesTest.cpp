/*
 * Exercises the services around the scene: scene changes, device identity and file output, picture
 * and sound decoding, reading ahead, and skeleton animation. Many tests write small files to a
 * temporary directory, point a service at it and check both the result and the logged reason for a
 * refusal. Such paths, caches and registrations are shared by the whole process, so what a test
 * changes can reach the tests after it. Where time matters, step() advances it by a sixtieth of a
 * second, so durations are counted in frames.
 */
#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "PresentFixture.h"
#include "engine/Audio.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scenes.h"
#include "engine/SkeletonAnimation.h"
#include "engine/Texture.h"

using namespace eng;
namespace fs = std::filesystem;

TEST_F(PresentTest, SceneLoadTakesEffectNextFrameAndKeepsMarkedNodes) {
    Node* managers = root()->CreateChild("Managers");
    // The mark is set on the parent alone; its child must survive the scene change along with it.
    managers->keepOnLoad = true;
    managers->CreateChild("AudioManager");
    NodeRef old = root()->CreateChild("OldScene")->Ref();
    int setups = 0;
    Scenes::Register("Game", [&](Node* sceneRoot) {
        ++setups;
        sceneRoot->CreateChild("Board");
    });
    Scenes::Load("Game");
    EXPECT_TRUE(old) << "nothing changes before the next frame";
    step();
    EXPECT_FALSE(old);
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(Scenes::Current(), "Game");
    EXPECT_NE(root()->Find("Managers/AudioManager"), nullptr);
    EXPECT_NE(root()->Find("Game/Board"), nullptr);
    // The registered setup refers to a local counter, so it is dropped before the test returns.
    Scenes::Register("Game", nullptr);
}

TEST(DeviceTest, IdentifierIsAHashOfTheMachineIdNeverTheId) {
    fs::path f = fs::temp_directory_path() / "pintu-machine-id";
    std::ofstream(f) << "0123456789abcdef0123456789abcdef\n";
    Device::SetMachineIdPath(f.string());
    std::string id = Device::UniqueIdentifier();
    EXPECT_EQ(id.size(), 64u);
    // Finding even half of the machine id in the result would mean it had been passed on instead
    // of hashed.
    EXPECT_EQ(id.find("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(Device::UniqueIdentifier(), id) << "stable";
    std::ofstream(f) << "ffffffffffffffffffffffffffffffff\n";
    // The path was not set again, so the identifier has to follow the present content of the file
    // and not an earlier reading.
    EXPECT_NE(Device::UniqueIdentifier(), id);

    // No usable machine id: a random GUID of 32 lower-case hex digits, kept for the run.
    for (const char* content : std::initializer_list<const char*>{"", "uninitialized\n", nullptr}) {
        SCOPED_TRACE(content ? content : "no file");
        if (content)
            std::ofstream(f) << content;
        else
            fs::remove(f);
        Device::SetMachineIdPath(f.string());
        std::string guid = Device::UniqueIdentifier();
        EXPECT_EQ(guid.size(), 32u);
        EXPECT_EQ(guid.find_first_not_of("0123456789abcdef"), std::string::npos) << guid;
        EXPECT_EQ(Device::UniqueIdentifier(), guid);
    }
    Device::SetMachineIdPath("/etc/machine-id");
    fs::remove(f);
}

TEST(DeviceTest, OnlyWebAddressesAreOpened) {
    LogCapture cap;
    Device::lastOpenedURL.clear();
    // These are a local file, something that reads as a command line option, a script address, and
    // a web address with a space in it.
    for (const char* bad : {"file:///etc/passwd", "--help", "javascript:alert(1)", "https://a b"})
        EXPECT_FALSE(Device::OpenURL(bad)) << bad;
    EXPECT_EQ(Device::lastOpenedURL, "");
    EXPECT_TRUE(Device::OpenURL("https://example.com/?a=1;b=$(x)"));  // not displayed: only logged
    // The characters ; and $( ) mean something to a shell, so the address must arrive unchanged,
    // not expanded or cut.
    EXPECT_EQ(Device::lastOpenedURL, "https://example.com/?a=1;b=$(x)");
}

TEST(DeviceTest, PngEncodingRoundTripsAndFilesAreWrittenWhole) {
    auto t = Texture::Create(3, 2, Color::Hex(0x336699));
    // The last pixel gets its own colour and a half alpha, so a mix-up of rows and columns or a
    // lost alpha shows after the round trip.
    t->SetPixel(2, 1, 0xff000080);
    auto png = Device::EncodePNG(*t);
    ASSERT_TRUE(png);
    // A PNG file begins with one byte that is not text, and these three letters follow it.
    EXPECT_EQ(png->substr(1, 3), "PNG");
    auto back = Texture::FromEncoded(*png, "back");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 3);
    EXPECT_EQ(back->PixelAt(0, 0), 0x336699ffu);
    EXPECT_EQ(back->PixelAt(2, 1), 0xff000080u);
    fs::path dir = fs::temp_directory_path() / "pintu-device-write";
    std::string error;
    // Neither directory exists yet, so WriteFile has to create both.
    ASSERT_TRUE(Device::WriteFile((dir / "KVphoto" / "a.png").string(), *png, &error)) << error;
    EXPECT_EQ(fs::file_size(dir / "KVphoto" / "a.png"), png->size());
    // The bytes go to a name ending in .part, which must be gone once the finished file has its
    // real name.
    EXPECT_FALSE(fs::exists(dir / "KVphoto" / "a.png.part"));
    // A disk that fills up: the bytes are taken into the buffer and refused when it goes out.
    fs::create_symlink("/dev/full", dir / "KVphoto" / "b.png.part");
    EXPECT_FALSE(Device::WriteFile((dir / "KVphoto" / "b.png").string(), *png, &error));
    // symlink_status looks at the name itself and does not follow a link, so a .part link renamed
    // by mistake would be found.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "KVphoto" / "b.png")));
    fs::remove_all(dir);
}

namespace {
// The CRC-32 that PNG chunks use, worked out bit by bit from the low end. It starts with all bits
// set and inverts the result at the end.
uint32_t Crc32(std::string_view bytes) {
    uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}
}  // namespace

TEST(TextureTest, HugeAndCutPicturesAreRefusedWithAReason) {
    auto png = *Device::EncodePNG(*Texture::Create(4, 4, Color::White()));
    // The same picture claiming 60000 x 60000 pixels, its header checksum made right again.
    std::string huge = png;
    // Width and height are at bytes 16 and 20 of a PNG, high byte first, and 0xea60 is 60000. The
    // braces build the string from single characters; a plain literal would end at the first zero.
    for (size_t at : {16u, 20u}) huge.replace(at, 4, std::string{'\0', '\0', '\xea', '\x60'});
    // The checksum covers the chunk's 4 type bytes and 13 data bytes, from byte 12 on, and is
    // stored right behind them at 12 + 17 = 29. With a stale one the picture could be refused for
    // that instead of its size.
    uint32_t crc = Crc32(std::string_view(huge).substr(12, 17));
    huge.replace(29, 4, std::string{char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)});
    fs::path dir = fs::temp_directory_path() / "pintu-bad-pictures";
    fs::create_directories(dir / "art" / "puzzle");
    std::ofstream(dir / "art/puzzle/huge.png", std::ios::binary) << huge;
    std::ofstream(dir / "art/puzzle/cut.png", std::ios::binary) << png.substr(0, png.size() / 2);
    Resources::SetRoot(dir.string());
    LogCapture cap;
    EXPECT_FALSE(Texture::FromEncoded(huge, "huge"));
    EXPECT_TRUE(cap.hasError("picture huge is too large (60000 x 60000"));
    for (const char* name : {"puzzle/huge", "puzzle/cut"}) {
        auto t = Resources::LoadTexture(name);
        // A picture that cannot be read still gives a texture, marked as a placeholder, so callers
        // get no null here.
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->placeholder()) << name;
        EXPECT_TRUE(
            cap.hasError(std::string("picture unreadable: ") + dir.string() + "/art/" + name + ".png"));
    }
    Resources::SetRoot("assets");
    fs::remove_all(dir);
}

namespace {
// A mono 16-bit WAV of n frames at 44100 Hz.
std::string Wav(int frames, uint32_t rate = 44100) {
    std::string data(frames * 2, '\0');
    // Samples are stored low byte first, so setting the odd bytes makes sample i equal to (i % 64)
    // * 256.
    for (int i = 0; i < frames; ++i) data[2 * i + 1] = static_cast<char>(i % 64);
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // The size after "RIFF" counts what follows it: 36 bytes of header and then the data. The two
    // ones are the PCM format and a single channel, and each frame takes 2 bytes.
    return "RIFF" + u32(36 + data.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(rate) +
           u32(rate * 2) + u16(2) + u16(16) + "data" + u32(data.size()) + data;
}
}  // namespace

TEST_F(PresentTest, SilentPlayersKeepTimeWithPitchAndLoop) {
    Audio::Init(/*silent=*/true);
    auto clip = AudioClip::FromWav(Wav(44100), "one_second");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->seconds(), 1.0, 1e-3);
    Node* n = root()->CreateChild("audio");
    auto* a = n->AddComponent<AudioSource>();
    a->clip = clip;
    a->Play();
    for (int i = 0; i < 30; ++i) step();
    EXPECT_TRUE(a->isPlaying());
    a->pitch = 2;  // the low-time warning: the rest plays twice as fast
    // 30 frames have played 0.5 s of the clip. 14 more at double speed add 0.47 s, just short of
    // its end, and two more pass it.
    for (int i = 0; i < 14; ++i) step();
    EXPECT_TRUE(a->isPlaying());
    for (int i = 0; i < 2; ++i) step();
    EXPECT_FALSE(a->isPlaying()) << "0.5 s at speed 1 and 0.5 s of clip at speed 2 took 0.75 s";
    auto* music = n->AddComponent<AudioSource>();
    music->clip = clip;
    music->loop = true;
    music->Play();
    // 150 frames are 2.5 s, so the one-second clip has started over twice.
    for (int i = 0; i < 150; ++i) step();
    EXPECT_TRUE(music->isPlaying());
    music->Stop();
    EXPECT_FALSE(music->isPlaying());
    LogCapture cap;
    EXPECT_EQ(AudioClip::Load("no_such_clip"), nullptr);
    EXPECT_TRUE(cap.hasError("sound missing"));
    Audio::Shutdown();
}

// The App (and with it the scene) is freed after every function-local static, so players,
// animations and pictures still in the scene at exit must not reach registries or caches
// that are gone by then.
namespace {
[[noreturn]] void ExitWithASceneAlive() {
    App::Reset();
    Engine::Install();
    Audio::Init(/*silent=*/true);
    Resources::SetRoot(PINTU_ASSETS);
    Node* n = App::Get().Root()->CreateChild("left at exit");
    auto* music = n->AddComponent<AudioSource>();
    music->clip = AudioClip::FromWav(Wav(4410), "tenth");
    music->loop = true;
    music->Play();
    n->AddComponent<SkeletonAnimation>()->SetData("xiaoren");
    n->CreateChild("pic")->AddComponent<Image>()->sprite = Resources::LoadSprite("puzzle/pic_pt_1");
    App::Get().Step(1.0f / 60);
    // exit runs the destructors of static objects but does not unwind this function, so the scene
    // is still populated when they begin.
    std::exit(0);
}
}  // namespace

TEST(AudioClipTest, OtherRatesAreConvertedAbsurdOnesAndEmptyOnesRefused) {
    // The game's own format is kept as it is: one channel, the file's samples.
    auto own = AudioClip::FromWav(Wav(300), "own");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->channels, 1);
    ASSERT_EQ(own->frames(), 300u);
    // Sample 70 was written as 70 % 64 = 6 in the high byte, which is 1536.
    EXPECT_EQ(own->samples[70], (70 % 64) << 8);
    auto eighth = AudioClip::FromWav(Wav(1000, 8000), "eighth");
    ASSERT_TRUE(eighth);
    // 1000 frames at 8000 Hz last 0.125 s, and converting the rate must not change that.
    EXPECT_NEAR(eighth->seconds(), 0.125, 1e-3);
    // A header claiming 1 Hz: converting it to our rate would need tens of gigabytes.
    LogCapture cap;
    EXPECT_FALSE(AudioClip::FromWav(Wav(100000, 1), "slow"));
    EXPECT_TRUE(cap.hasError("sound slow has an unsupported rate of 1 Hz"));
    EXPECT_FALSE(AudioClip::FromWav(Wav(0), "empty"));
    EXPECT_TRUE(cap.hasError("sound empty has no samples"));
}

// Files read ahead on worker threads load as they would unread, broken ones included.
TEST(ResourcesTest, PrefetchedFilesLoadAsTheyWouldUnread) {
    fs::path root = fs::temp_directory_path() / ("pintu-prefetch-" + std::to_string(::getpid()));
    fs::create_directories(root / "art/ui");
    auto pic = Texture::Create(3, 2, Color::Hex(0x336699), "pic");
    auto png = Device::EncodePNG(*pic);
    ASSERT_TRUE(png);
    ASSERT_TRUE(Device::WriteFile((root / "art/ui/good.png").string(), *png));
    std::ofstream(root / "art/ui/bad.png") << "not a picture";
    std::ofstream(root / "art/ui/notes.txt") << "kept for ReadText";
    Resources::SetRoot(root.string());
    LogCapture cap;
    // The checks below must hold whether or not a worker has finished a file by the time it is
    // asked for.
    Resources::Prefetch("art/ui", ".png");
    Resources::Prefetch("art/ui", ".txt");
    TexturePtr good = Resources::LoadTexture("ui/good");
    EXPECT_EQ(good->width(), 3);
    EXPECT_EQ(good->PixelAt(2, 1), 0x336699ffu);
    EXPECT_EQ(good->name(), "ui/good");
    // Comparing the pointers shows that the second call gave the same texture and did not decode
    // another.
    EXPECT_EQ(Resources::LoadTexture("ui/good"), good) << "cached as any other";
    EXPECT_TRUE(Resources::LoadTexture("ui/bad")->placeholder());
    // The broken picture is reported when it is loaded, just as if it had not been read ahead.
    EXPECT_TRUE(cap.hasError("picture unreadable"));
    EXPECT_EQ(Resources::ReadText("art/ui/notes.txt").value_or(""), "kept for ReadText");
    EXPECT_EQ(Resources::ReadText("art/ui/notes.txt").value_or(""), "kept for ReadText") << "read again";
    // Read ahead and never asked for: dropped with the caches.
    Resources::Prefetch("art/ui", ".png");
    Resources::SetRoot("assets");
    fs::remove_all(root);
}

TEST(TeardownDeathTest, ASceneStillAliveAtExitIsFreedSafely) {
    // In this style the child process starts the test program afresh and runs just this test, so
    // it inherits no threads or state from earlier ones.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWithASceneAlive(), testing::ExitedWithCode(0), "");
}

TEST_F(PresentTest, SkeletonTracksPlayClearAndReset) {
    Resources::SetRoot(PINTU_ASSETS);
    // Data cached from another root would otherwise be used here.
    SkeletonData::ClearCache();
    Node* n = root()->CreateChild("XiaoRen");
    auto* sk = n->AddComponent<SkeletonAnimation>();
    // Set before SetData, which starts this animation as soon as the data is there.
    sk->startingAnimation = "walk";
    sk->SetData("xiaoren");
    ASSERT_TRUE(sk->data());
    EXPECT_EQ(sk->CurrentAnimation(0), "walk");
    float setup = sk->WorldPose("legL").rotation;
    for (int i = 0; i < 12; ++i) step();  // 0.2 s: the legs swing
    EXPECT_LT(sk->WorldPose("legL").rotation, 28.f);
    EXPECT_NE(sk->WorldPose("legL").rotation, setup);
    // The data has no animation of this name, and the call says so by returning false.
    EXPECT_FALSE(sk->SetAnimation(1, "fly", true));

    // The track loses its name at once but fades out over 0.5 s. One frame later the leg is still
    // turned; after 41 frames, 0.68 s, the fade is over.
    sk->ClearTrack(0, 0.5f);
    EXPECT_EQ(sk->CurrentAnimation(0), "") << "fading out";
    step();
    EXPECT_NE(sk->WorldPose("legL").rotation, 0.f) << "still mixing out";
    for (int i = 0; i < 40; ++i) step();
    EXPECT_FLOAT_EQ(sk->WorldPose("legL").rotation, 0) << "back at setup once the mix ended";

    auto pulse = SkeletonData::Load("daojishi");
    ASSERT_TRUE(pulse);
    sk->SetData(pulse);
    ASSERT_TRUE(sk->SetAnimation(0, "animation", false));
    for (int i = 0; i < 9; ++i) step();  // 0.15 s: the peak of the pulse
    EXPECT_NEAR(sk->WorldPose("clock").scale.x, 1.25f, 0.02f);
    for (int i = 0; i < 60; ++i) step();
    EXPECT_NEAR(sk->WorldPose("clock").scale.x, 1.f, 1e-4) << "a one-shot holds its last key";
    sk->ClearTracks();
    sk->SetToSetupPose();
    EXPECT_FLOAT_EQ(sk->WorldPose("hand").rotation, 0);
    LogCapture cap;
    // The bone names a parent that is not in the list, so the data is refused as a whole.
    EXPECT_EQ(SkeletonData::Parse(R"({"bones":[{"name":"a","parent":"zz"}]})", "bad"), nullptr);
    EXPECT_TRUE(cap.hasError("animation data bad is malformed"));
}
