/*
 * Checks how the player's record is encrypted, stored, loaded and changed through DataManager, and
 * how energy, withdrawal tiers, video bars and advert counts behave on top of it. A typical test
 * sets the tables and stored record, starts a manager, acts on it, then compares the record in
 * memory with the one decrypted from the store. Tables and record have to be in place before Init,
 * because the load reads both. Tests that restart reset the app but keep the preference store, so
 * the next manager finds what the last one saved. Network tests use a loopback server and pump
 * frames until the answer has been handled.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

#include "DataFixture.h"
#include "data/DataManager.h"
#include "data/VideoUtil.h"
#include "engine/Crypto.h"
#include "engine/Image.h"
#include "engine/Json.h"
#include "engine/Text.h"
#include "features/ads/VideoPayout.h"
#include "features/withdraw/WeChatUtil.h"
#include "host/HostTestSupport.h"
#include "net/AddAdCountReq.h"
#include "net/NetWork.h"
#include "net/RawServer.h"
#include "net/Request.h"
#include "tables/LocalizationManager.h"
#include "ui/TipsView.h"

namespace {

// The helpers read and write the encrypted record directly in eng::Prefs, past the manager. That
// lets a test tell a change that was saved from one that exists only in memory.
class SaveStore : public DataFixture {
  protected:
    // The base SetUp goes first because it opens the store and resets the app. The defaults are a
    // ceiling of 10 and one point per 300 seconds; a test needing other values calls UseTables
    // again before it starts a manager.
    void SetUp() override {
        DataFixture::SetUp();
        UseTables({{"MaxEnergy", "10"}, {"CreateEnergyTime", "300"}}, "[]", "[]");
    }

    // Returns a new cipher on each call, so nothing kept from an earlier encryption can influence
    // a check made with it.
    DataManager::SaveCipher Cipher() const { return DataManager::SaveCipher(DataManager::DefaultSaveKey); }

    // Puts a record into the store the way the game writes it.
    void Store(const PlayerData& p) {
        // Writes the record as given and leaves its EndTime alone, unlike a save by the manager,
        // so a test can choose how long ago the save was made.
        eng::Prefs::SetString(DataManager::PlayerKey, *Cipher().Encrypt(eng::ToJson(p)));
    }

    // The record the store holds now.
    PlayerData Stored() const {
        // A record that does not decrypt or parse fails the test without stopping it, and the
        // caller then compares against a default or partly filled record. Look at this failure
        // first when several appear together.
        PlayerData p;
        auto text = Cipher().Decrypt(eng::Prefs::GetString(DataManager::PlayerKey));
        EXPECT_TRUE(text && eng::FromJson(*text, p)) << "the stored record loads";
        return p;
    }

    // Positive secondsAgo puts the save in the past, negative in the future. With the fixture's
    // clock at 12:00:00, 1000 gives an EndTime of 11:43:20.
    PlayerData SavedRecord(int energy, double secondsAgo) {
        PlayerData p = PlayerData::CreatePlayerData();
        p.Energy = energy;
        p.EndTime = eng::Clock::Now().AddSeconds(-secondsAgo).Ticks();
        return p;
    }

    // Init loads the record and the tables as they are at this moment, so both must be prepared
    // before the call. After App::Reset, call it again and use the new pointer.
    DataManager* Started() {
        DataManager* dm = MakeManager();
        dm->Init();
        return dm;
    }
};

// The fixed reference text pins the stored form itself, which a round trip alone could not do. The
// 21 bytes of the sample are padded to 32, which gives 44 Base64 characters ending in one "=".
TEST_F(SaveStore, CipherWritesTheStandardAes256EcbBase64Form) {
    // Reference texts made with: openssl enc -aes-256-ecb -K <hex of the key> -nosalt -base64 -A
    EXPECT_EQ(*Cipher().Encrypt(R"({"IsNewPlayer":false})"), "AlIANTbCKt6EXdyDDt+ojMxB27msyToEVeNIC+FlOvQ=");
    EXPECT_EQ(*Cipher().Decrypt("AlIANTbCKt6EXdyDDt+ojMxB27msyToEVeNIC+FlOvQ="), R"({"IsNewPlayer":false})");
    // A text written with a byte-order mark reads without it.
    EXPECT_EQ(*Cipher().Decrypt("08DuaKK2d9J97tY7aQDYabe0medV7fFqe7cGHIwpczM="), R"({"GameLevel":7})");
    // Every length of cipher text (one, two or no padding characters) reads back.
    for (size_t n = 0; n < 40; ++n) {
        // Padding brings lengths 0 to 15 to 16 bytes, 16 to 31 to 32 bytes and 32 to 39 to 48
        // bytes. Their Base64 forms end in two, one and no "=" characters, so the loop meets each
        // ending.
        std::string text(n, 'a' + static_cast<char>(n % 26));
        auto stored = Cipher().Encrypt(text);
        ASSERT_TRUE(stored);
        EXPECT_EQ(*stored, eng::Base64Encode(*eng::AesEcbEncrypt(DataManager::DefaultSaveKey, text))) << n;
        EXPECT_EQ(Cipher().Decrypt(*stored), text) << n;
    }
}

// One cipher encrypts every save and keeps the stored form of the blocks that did not change:
// whatever changed, the text must be what a fresh encryption gives.
TEST_F(SaveStore, ACipherUsedAgainWritesWhatAFreshOneWrites) {
    // Builds 1490 bytes: ten entries of 24 bytes and fifty of 25. That is long enough to span many
    // blocks and to be cut to 960 bytes further down.
    std::string record;
    for (int i = 0; i < 60; ++i) record += "{\"id\":" + std::to_string(i) + ",\"Progress\":0.5},";
    // change edits the text in place, so the edits pile up from case to case and the order of the
    // list matters.
    struct Case {
        const char* what;
        std::function<void(std::string&)> change;
    };
    // A group is 48 bytes, the smallest size that is both whole 16-byte AES blocks and whole
    // 3-byte Base64 units, and it becomes exactly 64 characters. A flipped byte alters one block,
    // while an inserted or removed one shifts the blocks after it. The cut to 960 bytes needs a
    // full extra block of padding; 959 bytes pad to exactly 960, so the Base64 text has no "=".
    const Case cases[] = {
        {"first text", [](std::string&) {}},
        {"the same again", [](std::string&) {}},
        {"the first byte", [](std::string& t) { t[0] = '['; }},
        {"the last byte", [](std::string& t) { t.back() = '}'; }},
        {"a byte in the middle", [](std::string& t) { t[t.size() / 2] ^= 1; }},
        {"a byte put in the middle", [](std::string& t) { t.insert(t.size() / 2, "7"); }},
        {"a byte taken from the start", [](std::string& t) { t.erase(0, 1); }},
        {"a group longer", [](std::string& t) { t += std::string(48, 'x'); }},
        {"a group shorter", [](std::string& t) { t.resize(t.size() - 48); }},
        {"cut to a whole number of groups", [](std::string& t) { t.resize(48 * 20); }},
        {"one byte short of it", [](std::string& t) { t.pop_back(); }},
        {"one block", [](std::string& t) { t.resize(16); }},
        {"empty", [](std::string& t) { t.clear(); }},
        {"long again", [&record](std::string& t) { t = record; }},
    };
    // This one object lives through the whole loop, so each result is produced with whatever it
    // kept from the text before. The expected value comes from a one-shot encryption that keeps
    // nothing.
    DataManager::SaveCipher cipher(DataManager::DefaultSaveKey);
    std::string text = record;
    for (const Case& c : cases) {
        c.change(text);
        std::optional<std::string> kept = cipher.Encrypt(text);
        ASSERT_TRUE(kept) << c.what;
        const std::string& stored = *kept;
        EXPECT_EQ(stored, eng::Base64Encode(*eng::AesEcbEncrypt(DataManager::DefaultSaveKey, text)))
            << c.what;
        // Decrypts with a new cipher, so the text must be readable without the state of the one
        // that wrote it.
        EXPECT_EQ(Cipher().Decrypt(stored), text) << c.what;
    }
}

TEST_F(SaveStore, FirstStartFillsEnergyToTheCeilingAndSavesTheNewRecord) {
    // A ceiling of 30 instead of the fixture's 10 shows that the starting energy is taken from the
    // setting.
    UseTables({{"MaxEnergy", "30"}, {"CreateEnergyTime", "300"}}, "[]", "[]");
    DataManager* dm = Started();
    ASSERT_NE(dm->PlayerData(), nullptr);
    EXPECT_EQ(dm->PlayerData()->Energy, 30);
    EXPECT_TRUE(dm->PlayerData()->IsNewPlayer);
    PlayerData stored = Stored();
    EXPECT_EQ(stored.Energy, 30);
    EXPECT_TRUE(stored.IsNewPlayer);
    // The clock is fixed, so the save's time stamp can be compared exactly.
    EXPECT_EQ(stored.EndTime, eng::Clock::Now().Ticks());
    EXPECT_EQ(stored.GUID, dm->PlayerData()->GUID);
    // The first value is the time left until the next point, the second the length of the whole
    // interval. They are equal because no frame has run yet.
    EXPECT_EQ(dm->CreateEnergyTime(), 300.0f);
    EXPECT_EQ(dm->CreateEnergyMaxTime(), 300.0f);
}

// One row of the rule for time away: whole intervals since the save are added as points up to the
// ceiling, and energy already at or above the ceiling is left alone. The interval is text because
// it goes into the settings table as it stands.
struct AwayCase {
    const char* name;
    int stored;
    int ceiling;
    const char* interval;
    double secondsAgo;  // negative: the save lies in the future
    int expected;
};

TEST_F(SaveStore, EnergyEarnedWhileAway) {
    // With 300-second intervals, 1000 seconds hold 3 whole ones, so 2 becomes 5, while 899.9
    // seconds hold only 2, giving 4. 10000 seconds would add 33, so 2 stops at 10, yet a stored 12
    // is not pulled down. A zero or negative interval must neither divide by zero nor take points
    // away.
    const AwayCase cases[] = {
        {"under the ceiling", 2, 10, "300", 1000, 5},
        {"remainder dropped", 2, 10, "300", 899.9, 4},
        {"exactly one interval", 2, 10, "300", 300, 3},
        {"capped at the ceiling", 2, 10, "300", 10000, 10},
        {"above the ceiling stays", 12, 10, "300", 10000, 12},
        {"at the ceiling stays", 10, 10, "300", 10000, 10},
        {"future save earns nothing", 2, 10, "300", -5000, 2},
        {"under a second earns nothing", 2, 10, "1", 0.5, 2},
        {"zero interval adds nothing", 2, 10, "0", 10000, 2},
        {"negative interval takes nothing", 2, 10, "-300", 10000, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the app and the store are cleared, or the next case would start from the record of
        // the previous one.
        eng::App::Reset();
        eng::Prefs::DeleteAll();
        UseTables({{"MaxEnergy", std::to_string(c.ceiling)}, {"CreateEnergyTime", c.interval}}, "[]", "[]");
        Store(SavedRecord(c.stored, c.secondsAgo));
        DataManager* dm = Started();
        EXPECT_EQ(dm->PlayerData()->Energy, c.expected);
        // The store was given c.stored, so in the cases that earn points the expected value is
        // found here only if loading also saved the result.
        EXPECT_EQ(Stored().Energy, c.expected);
    }
}

TEST_F(SaveStore, LoadClearsTheNewPlayerFlagsAndRefreshesTheLoginDay) {
    PlayerData p = SavedRecord(3, 10);
    // The day before the fixture's date, so the load has to see a new day and replace the whole
    // time stamp.
    p.LoginDateTime = "2026-03-09 18:00:00";
    p.EndTime = 0;  // never saved: no energy from the time away
    Store(p);
    DataManager* dm = Started();
    EXPECT_FALSE(dm->PlayerData()->IsNewPlayer);
    EXPECT_FALSE(dm->PlayerData()->Guiding);
    EXPECT_TRUE(dm->PlayerData()->InGuide) << "written only at creation";
    // An EndTime of 0 read as a real moment would be ages ago and would fill energy to 10; it has
    // to stay at 3.
    EXPECT_EQ(dm->PlayerData()->Energy, 3);
    EXPECT_EQ(dm->PlayerData()->LoginDateTime, "2026-03-10 12:00:00");
    eng::App::Reset();
    eng::Clock::Advance(3600);
    // It is 13:00 now. The 12:00:00 stamp also proves that the first load saved its new login
    // time: had the store still held the previous day, this start would have written 13:00:00.
    EXPECT_EQ(Started()->PlayerData()->LoginDateTime, "2026-03-10 12:00:00") << "same day: unchanged";
}

// Takes the key as an argument so that a test can produce text the game's own key does not open.
std::string Encrypted(const char* key, std::string_view text) {
    return eng::Base64Encode(*eng::AesEcbEncrypt(key, text));
}

TEST_F(SaveStore, UnreadableStoredRecordIsKeptAsideAndReplacedByAFreshOne) {
    std::string bytes16(16, 'x');
    // The cases fail at successive stages of reading: Base64, block length, key and padding, JSON
    // syntax, the shape of the record and the type of a field. Each of them must end in the same
    // recovery.
    const std::pair<const char*, std::string> cases[] = {
        {"not Base64", "this is not base64!"},
        {"not whole blocks", eng::Base64Encode("short")},
        {"wrong key", Encrypted("00000000000000000000000000000000", eng::ToJson(PlayerData()))},
        {"bad padding", eng::Base64Encode(bytes16)},
        {"not JSON", Encrypted(DataManager::DefaultSaveKey, "hello")},
        {"JSON but not the record", Encrypted(DataManager::DefaultSaveKey, "[1,2,3]")},
        {"a field of the wrong type", Encrypted(DataManager::DefaultSaveKey, R"({"GameLevel":"seven"})")},
    };
    // Confirms the premise of the "bad padding" case: these 16 bytes really are refused because of
    // their padding, not for another reason.
    std::string why;
    ASSERT_FALSE(eng::AesEcbDecrypt(DataManager::DefaultSaveKey, bytes16, &why));
    EXPECT_NE(why.find("padding"), std::string::npos) << why;
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        eng::App::Reset();
        eng::Prefs::DeleteAll();
        eng::Prefs::SetString(DataManager::PlayerKey, text);
        // The capture has to exist before the start, since the error is logged while Init runs.
        eng::LogCapture log;
        DataManager* dm = Started();
        EXPECT_TRUE(log.hasError("cannot be read"));
        // The copy must be the original text unchanged, because the fresh record takes its place
        // under the main key.
        EXPECT_EQ(eng::Prefs::GetString(DataManager::PlayerCorruptKey), text);
        EXPECT_TRUE(dm->PlayerData()->IsNewPlayer);
        EXPECT_EQ(dm->PlayerData()->Energy, 0) << "only a first start fills energy";
        EXPECT_TRUE(Stored().IsNewPlayer) << "the fresh record is saved at once";
    }
}

// A missing setting is a fault of the configuration, not of the record. Init must therefore throw
// before it writes anything; treating it as an unreadable record would replace the player's
// progress.
TEST_F(SaveStore, MissingEnergySettingStopsTheLoadAndKeepsTheStoredRecord) {
    for (const char* missing : {"MaxEnergy", "CreateEnergyTime"}) {
        SCOPED_TRACE(missing);
        eng::App::Reset();
        std::map<std::string, std::string> settings{{"MaxEnergy", "10"}, {"CreateEnergyTime", "300"}};
        settings.erase(missing);
        UseTables(settings, "[]", "[]");
        // The long absence means that energy is due, so the load depends on both settings.
        Store(SavedRecord(4, 100000));
        std::string before = eng::Prefs::GetString(DataManager::PlayerKey);
        eng::LogCapture log;
        // Created apart from Init, so that only the load itself is expected to throw.
        DataManager* dm = MakeManager();
        EXPECT_ANY_THROW(dm->Init());
        EXPECT_TRUE(log.hasError(std::string("config no key:") + missing));
        EXPECT_EQ(eng::Prefs::GetString(DataManager::PlayerKey), before);
        EXPECT_FALSE(eng::Prefs::HasKey(DataManager::PlayerCorruptKey));
    }
}

TEST_F(SaveStore, FailedSaveIsLoggedAndLeavesRecordAndStoreAsTheyWere) {
    DataManager* dm = Started();
    std::string before = eng::Prefs::GetString(DataManager::PlayerKey);
    int64_t endTime = dm->PlayerData()->EndTime;
    eng::Prefs::Open("/dev/null/not-a-folder");  // a store that refuses every write
    // Moves the clock so that a time stamp left behind by the failed save would differ from the
    // old EndTime.
    eng::Clock::Advance(60);
    eng::LogCapture log;
    dm->LevelAdd();
    EXPECT_TRUE(log.hasError("not saved"));
    EXPECT_EQ(dm->PlayerData()->GameLevel, 2) << "the change itself stays in memory";
    // EndTime is the start of the time away, so it must keep matching the last save that reached
    // the store.
    EXPECT_EQ(dm->PlayerData()->EndTime, endTime);
    eng::Prefs::Open(_dir);
    EXPECT_EQ(eng::Prefs::GetString(DataManager::PlayerKey), before);
}

// A store that refuses the record: one error and one tip for the player, however many changes
// follow, and play goes on; once a save succeeds, a new failure is reported again. A failure at
// start, before any tip view is up, is told as soon as there is one.
TEST_F(SaveStore, UnsavableRecordIsLoggedAndToldOnceAndPlayGoesOn) {
    // /dev/null is a device, so no folder can be created or opened beneath it.
    const std::string refusing = "/dev/null/not-a-folder";
    eng::Node* managers = eng::App::Get().Root()->CreateChild("Managers");
    managers->AddComponent<LocalizationManager>()->RefreshDic("save_failed=cannot save\n");
    eng::Text* tipText = nullptr;
    // The Bg and TipsText children are created before the TipsView component, which looks for them
    // when it binds its widgets. Being a lambda, it lets a test choose when the view comes into
    // being.
    auto addTips = [&] {
        eng::Node* tipNode = eng::App::Get().Root()->CreateChild("TipsView");
        tipNode->CreateChild("Bg")->AddComponent<eng::Image>();
        tipText = tipNode->CreateChild("TipsText")->AddComponent<eng::Text>();
        tipNode->AddComponent<TipsView>();
    };
    // Returns the tip text and empties it, so each call tells only what has appeared since the
    // call before. Before addTips has run, tipText is null and the answer is empty.
    auto tipShown = [&] { return tipText ? std::exchange(tipText->text, "") : std::string(); };
    // Counts the errors that begin with "DataManager:" and mention "not saved", so messages from
    // other sources do not upset the totals. rfind with position 0 tests for a prefix.
    auto failures = [](const eng::LogCapture& log) {
        int n = 0;
        for (const auto& e : log.errors())
            n += e.rfind("DataManager:", 0) == 0 && e.find("not saved") != std::string::npos;
        return n;
    };

    {
        SCOPED_TRACE("unwritable from the start");
        eng::Prefs::Open(refusing);
        eng::LogCapture log;
        // The first save, made during Init, already fails and accounts for the single error. The
        // three level-ups that follow fail without another one and take GameLevel from 1 to 4.
        DataManager* dm = Started();
        for (int i = 0; i < 3; ++i) dm->LevelAdd();
        EXPECT_EQ(failures(log), 1);
        EXPECT_EQ(dm->PlayerData()->GameLevel, 4) << "the game goes on with the changes in memory";
        addTips();
        // The view did not exist when the save failed, so the waiting tip can only appear on a
        // later frame.
        eng::App::Get().Step(1.0f / 60);
        EXPECT_EQ(tipShown(), "cannot save");
        dm->LevelAdd();
        // Several frames run so that a second tip, if one were waiting, would have time to show.
        for (int i = 0; i < 3; ++i) eng::App::Get().Step(1.0f / 60);
        EXPECT_EQ(tipShown(), "");
        EXPECT_EQ(failures(log), 1);
    }
    // The reset app needs a new Managers node and string table. addTips below also replaces
    // tipText, which was taken from the earlier tree.
    eng::App::Reset();
    eng::Prefs::Open(_dir);
    managers = eng::App::Get().Root()->CreateChild("Managers");
    managers->AddComponent<LocalizationManager>()->RefreshDic("save_failed=cannot save\n");
    {
        SCOPED_TRACE("refused mid-run, then saved, then refused again");
        addTips();
        DataManager* dm = Started();
        // Captured after the start, whose save succeeds, so the count of failures begins at 0.
        eng::LogCapture log;
        // Each round fails three saves but may report only the first, then saves once to end the
        // run of failures. The log spans both rounds, so the total equals the round number.
        for (int round = 1; round <= 2; ++round) {
            eng::Prefs::Open(refusing);
            dm->LevelAdd();
            dm->UseEnergy(1);
            eng::App::Get().Step(1.0f / 60);
            EXPECT_EQ(failures(log), round);
            EXPECT_EQ(tipShown(), "cannot save");
            dm->LevelAdd();
            EXPECT_EQ(tipShown(), "");
            eng::Prefs::Open(_dir);
            dm->LevelAdd();
            // A save writes the whole record, so the level-ups refused earlier in the round reach
            // the store with this one.
            EXPECT_EQ(Stored().GameLevel, dm->PlayerData()->GameLevel);
            EXPECT_TRUE(log.contains("saved again"));
        }
        EXPECT_EQ(tipShown(), "");
    }
}

TEST_F(SaveStore, TextThatIsNotUtf8IsRepairedSoTheRecordStillLoads) {
    DataManager* dm = Started();
    // Neither byte can occur in UTF-8, so each is replaced by its own U+FFFD, whose encoding is EF
    // BF BD.
    dm->PlayerData()->OpenId = "wx\xff\xfe";
    // The first two bytes of a three-byte character. They too are replaced one by one, giving two
    // replacement characters rather than one.
    dm->PlayerData()->UserId = "\xe6\xb8";  // a cut-off character
    eng::LogCapture log;
    dm->SavePlayerData();
    EXPECT_TRUE(log.hasError("not UTF-8"));
    PlayerData back = Stored();
    EXPECT_EQ(back.OpenId, "wx\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(back.UserId, "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(back.NickName, dm->PlayerData()->NickName) << "valid text is untouched";
}

TEST_F(SaveStore, RunningClockAddsOnePointPerIntervalAndHoldsWhileFull) {
    UseTables({{"MaxEnergy", "10"}, {"CreateEnergyTime", "300"}}, "[]", "[]");
    Store(SavedRecord(8, 0));
    DataManager* dm = Started();
    ASSERT_EQ(dm->PlayerData()->Energy, 8);
    // Runs the seconds as frames of 0.1; adding 0.5 rounds the count, so 299.5 seconds make 2995
    // frames. Update is called directly, so eng::Clock stands still and only the countdown moves.
    auto step = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5f); ++i) dm->Update(0.1f);
    };
    step(299.5f);
    EXPECT_EQ(dm->PlayerData()->Energy, 8);
    step(1.0f);
    EXPECT_EQ(dm->PlayerData()->Energy, 9);
    EXPECT_EQ(Stored().Energy, 9) << "each point is saved";
    // 300.5 seconds have passed in total. The point fell due at 300 and the last half second
    // already counts towards the next one; the tolerance absorbs the rounding of thousands of
    // float steps.
    EXPECT_NEAR(dm->CreateEnergyTime(), 299.5f, 0.05f) << "a fresh interval";
    step(300);
    EXPECT_EQ(dm->PlayerData()->Energy, 10);
    float held = dm->CreateEnergyTime();
    step(1000);
    EXPECT_EQ(dm->PlayerData()->Energy, 10);
    EXPECT_EQ(dm->CreateEnergyTime(), held) << "the countdown holds while full";
    // Spending takes energy from 10 to 8, below the ceiling, which sets the countdown going again.
    dm->UseEnergy(2);
    EXPECT_EQ(Stored().Energy, 8);
    // The extra 0.2 seconds make sure that float rounding does not leave the countdown just above
    // zero.
    step(held + 0.2f);
    EXPECT_EQ(dm->PlayerData()->Energy, 9) << "the held countdown resumes, not restarts";
}

TEST_F(SaveStore, EnergyOperationsChangeAndSave) {
    DataManager* dm = Started();
    int64_t saved = Stored().EndTime;
    // Five seconds later, a save can be recognised by its newer EndTime even if nothing else in
    // the record changed.
    eng::Clock::Advance(5);
    dm->UseEnergy(0);
    EXPECT_EQ(dm->PlayerData()->Energy, 10);
    EXPECT_GT(Stored().EndTime, saved) << "UseEnergy(0) still saves";
    // A negative amount is ignored; plain subtraction would have raised energy to 13.
    dm->UseEnergy(-3);
    EXPECT_EQ(dm->PlayerData()->Energy, 10);
    // 10 - 12 gives -2, and adding 40 then gives 38, well above the ceiling of 10.
    dm->UseEnergy(12);
    EXPECT_EQ(Stored().Energy, -2) << "no lower bound";
    dm->addEnengy(40);
    EXPECT_EQ(Stored().Energy, 38) << "no ceiling when adding";
    dm->LevelAdd();
    EXPECT_EQ(Stored().GameLevel, 2);
    dm->unLockBook(4);
    // A caller that unlocks a book has to save the record itself, or the book is lost on the next
    // start.
    EXPECT_TRUE(Stored().books.empty()) << "unLockBook does not save";
    EXPECT_EQ(dm->PlayerData()->books, std::vector<int>{4});
}

TEST_F(SaveStore, AdvertCooldownCountsDownWithoutFloorAndResetsFromTheSetting) {
    DataManager* dm = MakeManager();
    dm->Update(0.5f);
    EXPECT_FLOAT_EQ(dm->ADCDTimes(), -0.5f) << "runs before Init as well";
    dm->ResetADCDTime();
    EXPECT_FLOAT_EQ(dm->ADCDTimes(), 3.0f) << "default 3";
    UseTables({{"MaxEnergy", "10"}, {"CreateEnergyTime", "300"}, {"ADCD", "5"}}, "[]", "[]");
    // The new setting does not touch a countdown already running: 70 frames of 0.1 take it from 3
    // to -4, and only the next reset reads the 5.
    for (int i = 0; i < 70; ++i) dm->Update(0.1f);
    EXPECT_NEAR(dm->ADCDTimes(), -4.0f, 1e-3f);
    dm->ResetADCDTime();
    EXPECT_FLOAT_EQ(dm->ADCDTimes(), 5.0f);
    dm->SetADCDTimes(1.0f);
    EXPECT_FLOAT_EQ(dm->ADCDTimes(), 1.0f);
}

TEST_F(SaveStore, TheHostHearsOfTheNewPlayerAndOfEveryLogin) {
    RecordingHost host;
    host.ints["getVersion"] = 12;
    // Set before the manager starts, because the calls under test are made while Init runs.
    HostActivity::SetCurrent(&host);
    eng::App::Get().Root()->CreateChild("SDKManager")->AddComponent<SDKManager>();
    DataManager* dm = Started();
    std::string guid = dm->PlayerData()->GUID;
    // A first start makes exactly two calls, the registration and then the login, which carries
    // the record's GUID.
    ASSERT_EQ(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[0].method, "SDKRegister");
    EXPECT_EQ(host.calls[1].method, "SDKLogin");
    EXPECT_EQ(std::get<std::string>(host.calls[1].args.at(0)), guid);
    EXPECT_EQ(dm->Version(), 12) << "no stored version: the installed game's";
    host.calls.clear();
    // The store outlives the reset, so the second start finds a record and reports a login without
    // registering again.
    eng::App::Reset();
    eng::App::Get().Root()->CreateChild("SDKManager")->AddComponent<SDKManager>();
    Started();
    EXPECT_EQ(host.count("SDKRegister"), 0u);
    EXPECT_EQ(host.count("SDKLogin"), 1u);
    // The host is a local object, so the global pointer has to be cleared before it goes out of
    // scope.
    HostActivity::SetCurrent(nullptr);
}

TEST_F(SaveStore, VersionIsTheStoredOneOnceSet) {
    DataManager* dm = MakeManager();
    EXPECT_FALSE(eng::Prefs::HasKey(DataManager::VersionKey));
    // The version has its own key in the store, apart from the player's record, so neither Init
    // nor a loaded record is needed.
    dm->SetVersion(17);
    EXPECT_EQ(eng::Prefs::GetInt(DataManager::VersionKey), 17);
    EXPECT_EQ(dm->Version(), 17);
}

// The adjacent literals join into one JSON array. Tier 1 alone has withDrawFlag 1, and the
// different condStage and needCoin values let a test tell which tier was used.
const char* kTiers = R"([{"id":1,"condStage":0,"needCoin":5,"rmb":0.3,"withDrawFlag":1},)"
                     R"({"id":2,"condStage":3,"needCoin":20,"rmb":1,"withDrawFlag":0},)"
                     R"({"id":3,"condStage":6,"needCoin":40,"rmb":2,"withDrawFlag":0},)"
                     R"({"id":4,"condStage":9,"needCoin":60,"rmb":3,"withDrawFlag":0},)"
                     R"({"id":5,"condStage":12,"needCoin":80,"rmb":5,"withDrawFlag":0}])";

TEST_F(SaveStore, WithdrawalTiersGrowWithTheTableAndKeepTheirState) {
    UseTables(
        {{"MaxEnergy", "10"}, {"CreateEnergyTime", "300"}},
        R"([{"id":1,"condStage":0,"needCoin":5,"withDrawFlag":1},{"id":2,"condStage":3,"needCoin":20}])",
        "[]");
    DataManager* dm = Started();
    ASSERT_EQ(dm->PlayerData()->drawDatas.size(), 2u);
    EXPECT_TRUE(dm->PlayerData()->drawDatas[0].unlock) << "condStage 0 < level 1";
    EXPECT_FALSE(dm->PlayerData()->drawDatas[1].unlock);
    dm->PlayerData()->drawDatas[0].isFinish = true;
    // Raised after the list was built, so the entries already there still show the state worked
    // out at level 1.
    dm->PlayerData()->GameLevel = 8;
    dm->SavePlayerData();

    eng::App::Reset();
    // The table now has three more tiers than the stored list. At level 8, tier 3 opens because 6
    // < 8 and tier 4 stays shut because 9 is not. Tier 2 would pass with 3 < 8 but keeps its
    // stored state.
    UseTables({{"MaxEnergy", "10"}, {"CreateEnergyTime", "300"}}, kTiers, "[]");
    dm = Started();
    const auto& list = dm->PlayerData()->drawDatas;
    ASSERT_EQ(list.size(), 5u);
    EXPECT_TRUE(list[0].isFinish);
    EXPECT_FALSE(list[1].unlock) << "entries already present are not recomputed";
    EXPECT_TRUE(list[2].unlock);
    EXPECT_FALSE(list[3].unlock);
    EXPECT_EQ(list[4].id, 5);
    EXPECT_EQ(dm->withDrawId(), 2);

    eng::App::Reset();
    UseTables({{"MaxEnergy", "10"}, {"CreateEnergyTime", "300"}}, R"([{"id":1}])", "[]");
    EXPECT_EQ(Started()->PlayerData()->drawDatas.size(), 5u) << "the list never shrinks";
}

// The next tier is the first unfinished one, or the last if all are finished, or 0 for an empty
// list. The id is remembered, so checkWithDrawId must run after the list has been edited directly.
TEST_F(SaveStore, NextWithdrawalTier) {
    UseTables({{"MaxEnergy", "10"}, {"CreateEnergyTime", "300"}}, kTiers, "[]");
    DataManager* dm = Started();
    auto& list = dm->PlayerData()->drawDatas;
    EXPECT_EQ(dm->withDrawId(), 1);
    list[0].isFinish = list[1].isFinish = true;
    dm->checkWithDrawId();
    EXPECT_EQ(dm->withDrawId(), 3);
    for (auto& d : list) d.isFinish = true;
    dm->checkWithDrawId();
    EXPECT_EQ(dm->withDrawId(), 5) << "all withdrawn: the last tier";
    list.clear();
    dm->checkWithDrawId();
    EXPECT_EQ(dm->withDrawId(), 0);
}

TEST_F(SaveStore, WithdrawMarksTheTierSpendsItsCoinsAndAsksTheServerOnlyWhenTheTierSaysSo) {
    UseTables({{"MaxEnergy", "10"}, {"CreateEnergyTime", "300"}}, kTiers, "[]");
    DataManager* dm = Started();
    dm->PlayerData()->adCoin = 100;
    // The claim goes out as the "withdraw" message; the answer's figures come back.
    nettest::RawServer server(
        [&](const std::string&) { return Ok(R"({"success":true,"adCoin":75,"adCount":3})"); });
    // The server has to be listening first, because its address is what the transport is given.
    MakeNet(server.base());
    // Reduces the raw requests to their first lines, so the checks show which messages went out
    // and in what order.
    auto sent = [&] {
        std::vector<std::string> lines;
        for (const auto& r : server.requests()) lines.push_back(nettest::RawRequest::Parse(r).line);
        return lines;
    };
    dm->withDraw(1, WeChatUtil::sendWithDraw);  // withDrawFlag 1: settled in the record alone
    EXPECT_EQ(NetWork::Instance()->requestCount(), 0u);
    // Tier 1 costs 5 coins, so 100 becomes 95 without the server.
    PlayerData stored = Stored();
    EXPECT_TRUE(stored.drawDatas[0].isFinish);
    EXPECT_EQ(stored.adCoin, 95);
    EXPECT_EQ(dm->PlayerData()->drawDatas[0].moneyTime, eng::Clock::Now());
    EXPECT_EQ(dm->withDrawId(), 2);
    dm->withDraw(2, WeChatUtil::sendWithDraw);
    // The answer is handled while frames run, so the record is compared only after no request is
    // pending.
    ASSERT_TRUE(PumpUntil([&] { return NetWork::Instance()->requestCount() == 0; }));
    EXPECT_EQ(sent(), std::vector<std::string>{"POST /withdraw HTTP/1.1"});
    EXPECT_TRUE(Stored().drawDatas[1].isFinish);
    // 95 less the 20 coins of tier 2 is 75, the same figure the server sends back.
    EXPECT_EQ(Stored().adCoin, 75);
    EXPECT_EQ(dm->withDrawId(), 3);
    eng::LogCapture log;
    // No tier has the id 9, so the call logs an error and spends nothing.
    dm->withDraw(9, WeChatUtil::sendWithDraw);
    EXPECT_TRUE(log.hasError("not in the player's list"));
    EXPECT_EQ(Stored().adCoin, 75);
}

// The five rows share the same four steps, so the result of a step depends on the bar's position
// and not on which row was asked. There is no id 6, which serves as the missing row.
const char* kVideoRows =
    R"([{"id":1,"amount":1,"firstDegree":0.1,"secondDegree":0.2,"thirdDegree":0.3,"fourthDegree":0.4},)"
    R"({"id":2,"amount":2,"firstDegree":0.1,"secondDegree":0.2,"thirdDegree":0.3,"fourthDegree":0.4},)"
    R"({"id":3,"amount":3,"firstDegree":0.1,"secondDegree":0.2,"thirdDegree":0.3,"fourthDegree":0.4},)"
    R"({"id":4,"amount":4,"firstDegree":0.1,"secondDegree":0.2,"thirdDegree":0.3,"fourthDegree":0.4},)"
    R"({"id":5,"amount":5,"firstDegree":0.1,"secondDegree":0.2,"thirdDegree":0.3,"fourthDegree":0.4}])";

TEST_F(SaveStore, DailyVideoBarsGrowWithTheTableAndKeepTheirProgress) {
    PlayerData p = SavedRecord(10, 0);
    for (int i = 1; i <= 3; ++i) p.videos.push_back(VideoUtil::GenerateData(i));
    // A value that a newly generated bar would not have, so it shows whether the stored bar was
    // kept or built again.
    p.videos[2].Progress = 0.5f;
    Store(p);
    UseTables({{"MaxEnergy", "10"}, {"CreateEnergyTime", "300"}}, "[]", kVideoRows);
    const auto& videos = Started()->PlayerData()->videos;
    ASSERT_EQ(videos.size(), 5u);
    EXPECT_EQ(videos[2].Progress, 0.5f);
    EXPECT_EQ(videos[3].id, 4);
    EXPECT_EQ(videos[4].id, 5);
    EXPECT_EQ(videos[4].Progress, 0.0f);
    EXPECT_FALSE(videos[4].Finished);
}

TEST_F(SaveStore, ProgressStepDependsOnTheStretchOfTheBarAndVariesByAFifth) {
    UseTables({{"MaxEnergy", "10"}, {"CreateEnergyTime", "300"}}, "[]", kVideoRows);
    // The upper limit belongs to the lower stretch: 0.3 still gets the step 0.1, while the float
    // just above it gets 0.2. The same holds at 0.6, and 0.9 still counts as the third stretch.
    const std::pair<float, float> cases[] = {{0.0f, 0.1f}, {0.3f, 0.1f},       {0.3000001f, 0.2f},
                                             {0.6f, 0.2f}, {0.6000001f, 0.3f}, {0.9f, 0.3f},
                                             {0.95f, 0.4f}};
    for (auto [prog, step] : cases) {
        SCOPED_TRACE(prog);
        float lo = 1e9f, hi = -1e9f;
        // For a step of 0.1 the results must lie between 0.08 and 0.12, and with 400 draws some
        // should fall below 0.085 and some above 0.115. The seeded source makes the draws the same
        // on each run.
        for (int i = 0; i < 400; ++i) {
            float a = VideoUtil::RandomAddProg(1, prog);
            lo = std::min(lo, a);
            hi = std::max(hi, a);
        }
        EXPECT_GE(lo, step * 0.8f - 1e-6f);
        EXPECT_LE(hi, step * 1.2f + 1e-6f);
        EXPECT_LT(lo, step * 0.85f) << "the factor really varies";
        EXPECT_GT(hi, step * 1.15f);
    }
    EXPECT_EQ(VideoUtil::RandomAddProg(6, 0.0f), 0.0f) << "no such row";
}

TEST_F(SaveStore, VideoProgressStopsJustShortOfFullAndCountsEveryVideo) {
    UseTables({{"MaxEnergy", "10"}, {"CreateEnergyTime", "300"}}, "[]", kVideoRows);
    DataManager* dm = Started();
    auto& videos = dm->PlayerData()->videos;
    videos[0].Progress = 0.95f;  // 0.4 x [0.8, 1.2] always passes 1.0
    // One call advances the bars together. The first would reach at least 0.95 + 0.32 = 1.27, so
    // it is held at 0.99999.
    dm->AddVideoProgress();
    EXPECT_EQ(videos[0].Progress, 0.99999f);
    EXPECT_GT(videos[1].Progress, 0.0f);
    EXPECT_EQ(Stored().todayVideoNum, 1);
    // With the bars already at their limit, two more videos still raise the daily count from 1 to
    // 3.
    for (auto& v : videos) v.Progress = 0.99999f;
    dm->AddVideoProgress();
    dm->AddVideoProgress();
    EXPECT_EQ(Stored().todayVideoNum, 3);
    EXPECT_EQ(Stored().videos[4].Progress, 0.99999f);
}

TEST_F(SaveStore, ServerAdvertFiguresOverwriteTheRecordAndSave) {
    DataManager* dm = Started();
    dm->PlayerData()->adCoin = 9;
    // The first argument is adCoin, the second adCount. They replace the old values, so 9 coins
    // drop to 3 rather than growing to 12.
    dm->SyncAdCount(3, 44);
    EXPECT_EQ(Stored().adCoin, 3);
    EXPECT_EQ(Stored().adCount, 44);
}

TEST_F(SaveStore, SyncAsksTheServerAndTakesItsFiguresUnlessTheAnswerIsBroken) {
    DataManager* dm = Started();
    std::string answer = R"({"adCoin":7,"adCount":70})";
    // The handler reads answer by reference, so the test can change the reply later without a
    // second server. The change is made after the first exchange has been handled.
    nettest::RawServer server([&](const std::string&) { return Ok(answer); });
    MakeNet(server.base());
    dm->SyncAdCount();
    ASSERT_TRUE(PumpUntil([&] { return dm->PlayerData()->adCoin == 7; }));
    EXPECT_EQ(Stored().adCount, 70);
    auto req = nettest::RawRequest::Parse(server.requests().at(0));
    EXPECT_EQ(req.line, "POST / HTTP/1.1");
    // This message is posted to the root path with its name in a header and no body, unlike the
    // withdrawal, whose name is the path.
    EXPECT_EQ(req.headers[req.indexOf("url")], "url: syncadcount");
    EXPECT_EQ(req.body, "");

    // Valid JSON with text where a number belongs, so the failure comes from filling in the
    // figures and not from the syntax.
    answer = R"({"adCoin":"many"})";
    eng::LogCapture log;
    dm->SyncAdCount();
    ASSERT_TRUE(PumpUntil([&] { return log.hasError("syncadcount answer cannot be read"); }));
    EXPECT_EQ(Stored().adCoin, 7) << "a broken answer changes nothing";
}

TEST_F(SaveStore, CreditingAWatchedAdvert) {
    nettest::RawServer server([&](const std::string&) { return Ok("{}"); });
    MakeNet(server.base());
    eng::Node* tipNode = eng::App::Get().Root()->CreateChild("TipsView");
    tipNode->CreateChild("Bg")->AddComponent<eng::Image>();
    eng::Text* tipText = tipNode->CreateChild("TipsText")->AddComponent<eng::Text>();
    tipNode->AddComponent<TipsView>();
    eng::App::Get().Step(0);  // the view binds its widgets and hides them
    int shown = 0;
    // Counts at most one tip per call, since it only sees whether the text is active, so it has to
    // run after each credited video.
    auto countTip = [&] {
        // Each credited video shows the tip afresh; take it down so the next one is seen.
        if (!tipText->node()->activeSelf()) return;
        ++shown;
        tipText->node()->SetActive(false);
    };
    DataManager* dm = Started();
    PlayerData& p = *dm->PlayerData();
    std::string before = eng::Prefs::GetString(DataManager::PlayerKey);
    // A save would now write a newer EndTime and so a different text. Without this step, an
    // unwanted save of an unchanged record could go unnoticed.
    eng::Clock::Advance(1);
    // Each case credits one video; what reaches the server and the tip depends on the kind and mode.
    struct Case {
        const char* name;
        bool audit;
        AdType type;
        const char* data;
        int coins;  // adCoin (and adCount) afterwards
        int sent;   // addadcount reports made so far (kept until there is a session to send them)
        int shown;  // tips so far
    };
    // The figures are running totals, so the order matters. Coins go 0, 1, 2, 3, reports 0, 0, 1,
    // 1 and tips 0, 0, 1, 2; a case that leaves a total unchanged adds nothing of that kind.
    const Case cases[] = {
        {"daily video: nothing at all", false, AdType::DailyVideo, "{}", 0, 0, 0},
        {"audit: counted, not reported", true, AdType::Normal, "not json", 1, 0, 0},
        {"normal: counted and reported", false, AdType::Sign, R"({"a_networkFirmId":8,"a_adSourceId":"s"})",
         2, 1, 1},
        {"unreadable advert info: counted, tip, no report", false, AdType::WinPhone, "not json", 3, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the video is credited, because audit mode decides whether a report is made
        // and a tip shown.
        SDKManager::SetInAudit(c.audit);
        VideoPayout::Take(c.data, c.type);
        // A sent message reaches the server before the test moves on.
        ASSERT_TRUE(PumpUntil([&] { return NetWork::Instance()->requestCount() == 0; }));
        countTip();
        EXPECT_EQ(p.adCoin, c.coins);
        EXPECT_EQ(p.adCount, c.coins);
        // Reports wait in the outbox until there is a session, so its size gives the number made
        // so far.
        EXPECT_EQ(static_cast<int>(NetWork::Instance()->outbox().size()), c.sent);
        EXPECT_EQ(shown, c.shown);
        if (c.type == AdType::DailyVideo) {
            EXPECT_EQ(eng::Prefs::GetString(DataManager::PlayerKey), before) << "store untouched";
        } else {
            EXPECT_EQ(Stored().adCoin, c.coins);
        }
    }
    EXPECT_EQ(tipText->text, "watch_vedio") << "no string table here: the key itself";
    EXPECT_EQ(server.count(), 0u) << "no report goes out without a session";
    // The only entry comes from the Sign case. The checks below show that its advert details were
    // carried over from the JSON text handed to Take.
    const Outbox::Entry& report = NetWork::Instance()->outbox().front();
    EXPECT_EQ(report.id, "addadcount");
    AddAdCountReq sent;
    ASSERT_TRUE(eng::FromJson(report.json, sent)) << report.json;
    EXPECT_EQ(sent.reportId.size(), 32u);
    EXPECT_EQ(sent.adType, 4);
    EXPECT_EQ(sent.aAdInfo.a_networkFirmId, 8);
    EXPECT_EQ(sent.aAdInfo.a_adSourceId, "s");
}

}  // namespace
