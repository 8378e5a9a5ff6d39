// Counters of a stored record at the ends of int (an edited or damaged save) stay there instead of
// wrapping round: a wrapped level would send the player back to stage 1.
#include <gtest/gtest.h>

#include <climits>

#include "data/DataFixture.h"
#include "data/DataManager.h"
#include "engine/Json.h"
#include "net/AdType.h"
#include "net/SDKManager.h"

namespace {

// Writes a hand-made player record into the preference store, encrypted under the default save
// key, and starts a manager on it to see how extreme or unreadable data is handled. The counter
// tests go through LoadStored and then call the manager's own operations. The unreadable-record
// tests write the stored text themselves, because they compare it later with the copy set aside
// under PlayerCorruptKey. In both cases the text must be stored before Init, which reads it.
class RecordLimits : public DataFixture {
  protected:
    void SetUp() override {
        DataFixture::SetUp();
        UseTables({{"MaxEnergy", "10"}, {"CreateEnergyTime", "300"}}, "[]", "[]");
    }
    DataManager* LoadStored(const PlayerData& p) {
        DataManager::SaveCipher cipher(DataManager::DefaultSaveKey);
        // The record is stored in the form a real save has, so Init takes its normal decrypt and
        // parse path.
        eng::Prefs::SetString(DataManager::PlayerKey, *cipher.Encrypt(eng::ToJson(p)));
        DataManager* dm = MakeManager();
        dm->Init();
        return dm;
    }
};

TEST_F(RecordLimits, CountersAtTheTopOfTheRangeStayThere) {
    PlayerData p = PlayerData::CreatePlayerData();
    p.GameLevel = p.Energy = p.adCoin = p.adCount = p.todayVideoNum = INT_MAX;
    DataManager* dm = LoadStored(p);
    SDKManager::SetInAudit(true);  // no report, no tip: only the counting
    dm->LevelAdd();
    dm->addEnengy(5);
    dm->AddVideoProgress();
    dm->PlayerData()->AddAdCount(AdType::Normal);
    const PlayerData& live = *dm->PlayerData();
    EXPECT_EQ(live.GameLevel, INT_MAX);
    EXPECT_EQ(live.Energy, INT_MAX);
    EXPECT_EQ(live.todayVideoNum, INT_MAX);
    EXPECT_EQ(live.adCoin, INT_MAX);
    EXPECT_EQ(live.adCount, INT_MAX);
}

TEST_F(RecordLimits, SpendingAtTheBottomOfTheRangeStaysThere) {
    PlayerData p = PlayerData::CreatePlayerData();
    // One above the lowest int: taking 5 would give INT_MIN - 4, and taking INT_MAX would give
    // -4294967294. Both must end at INT_MIN.
    p.Energy = p.adCoin = INT_MIN + 1;
    DataManager* dm = LoadStored(p);
    dm->UseEnergy(5);
    dm->PlayerData()->useAdCoin(INT_MAX);
    EXPECT_EQ(dm->PlayerData()->Energy, INT_MIN);
    EXPECT_EQ(dm->PlayerData()->adCoin, INT_MIN);
}

}  // namespace

namespace {

TEST_F(RecordLimits, StoredNullIsUnreadableNotAnEmptyRecord) {
    DataManager::SaveCipher cipher(DataManager::DefaultSaveKey);
    // The text decrypts and is valid JSON, so only the check that it holds a record can reject it.
    std::string stored = *cipher.Encrypt("null");
    eng::Prefs::SetString(DataManager::PlayerKey, stored);
    eng::LogCapture log;
    DataManager* dm = MakeManager();
    dm->Init();
    EXPECT_TRUE(log.hasError("cannot be read"));
    // The copy set aside is the ciphertext exactly as stored, so nothing of it is lost when the
    // run goes on with a new record.
    EXPECT_EQ(eng::Prefs::GetString(DataManager::PlayerCorruptKey), stored);
    EXPECT_EQ(dm->PlayerData()->GameLevel, 1);
    EXPECT_FALSE(dm->PlayerData()->GUID.empty());
}

}  // namespace

namespace {

TEST_F(RecordLimits, AnEarlierUnreadableRecordKeptAsideIsNeverReplaced) {
    // The same store read by builds with two different save keys, back and forth.
    DataManager::SaveCipher other("00000000000000000000000000000000");
    std::string first = *other.Encrypt(R"({"GameLevel":30})");
    eng::Prefs::SetString(DataManager::PlayerKey, first);
    MakeManager()->Init();
    eng::App::Reset();
    // Encrypting whatever is stored now gives a text that differs from first, so the two copies
    // can be told apart below.
    std::string second = *other.Encrypt(eng::Prefs::GetString(DataManager::PlayerKey));
    eng::Prefs::SetString(DataManager::PlayerKey, second);
    MakeManager()->Init();
    EXPECT_EQ(eng::Prefs::GetString(DataManager::PlayerCorruptKey), first);
    // The first copy holds the plain key, so the second goes under the same key with "2" appended.
    EXPECT_EQ(eng::Prefs::GetString(std::string(DataManager::PlayerCorruptKey) + "2"), second);
}

}  // namespace
