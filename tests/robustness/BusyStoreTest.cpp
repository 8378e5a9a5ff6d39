// A preference store that cannot be read at start-up (another process holds the file) is not a
// first start: the fresh record of that run must never replace the stored one.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "data/DataFixture.h"
#include "data/DataManager.h"
#include "engine/Json.h"

namespace {

class BusyStore : public DataFixture {
  protected:
    void SetUp() override {
        DataFixture::SetUp();
        UseTables({{"MaxEnergy", "10"}, {"CreateEnergyTime", "300"}}, "[]", "[]");
    }
};

TEST_F(BusyStore, UnreadableStoreAtStartNeverOverwritesTheRecord) {
    PlayerData p = PlayerData::CreatePlayerData();
    p.GameLevel = 12;
    DataManager::SaveCipher cipher(DataManager::DefaultSaveKey);
    std::string stored = *cipher.Encrypt(eng::ToJson(p));
    ASSERT_TRUE(eng::Prefs::SetString(DataManager::PlayerKey, stored));
    eng::Prefs::Close();

    // Another process takes the file for itself.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((_dir + "/prefs.sqlite3").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
        SQLITE_OK);
    eng::Prefs::Open(_dir);

    eng::LogCapture log;
    DataManager* dm = MakeManager();
    dm->Init();
    EXPECT_TRUE(log.hasError("could not be read"));
    EXPECT_EQ(dm->PlayerData()->GameLevel, 1) << "the run plays on a new record";

    // The other process lets go; later saves of this run must still leave the record alone.
    sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    dm->LevelAdd();
    dm->addEnengy(1);
    EXPECT_EQ(eng::Prefs::GetString(DataManager::PlayerKey), stored);
}

}  // namespace
