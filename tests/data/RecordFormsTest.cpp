// The stored record in every form a store can hand it back: a value stored under another SQLite
// type is still read (a BLOB of the record's text is the record), anything else present is an
// unreadable record kept aside, and a store file that is empty or no database is kept aside
// whole. Either way the player is told once, and a first start stays a first start.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "DataFixture.h"
#include "data/DataManager.h"
#include "engine/Json.h"

namespace {

class RecordForms : public DataFixture {
  protected:
    void SetUp() override {
        DataFixture::SetUp();
        UseTables({{"MaxEnergy", "10"}, {"CreateEnergyTime", "300"}}, "[]", "[]");
    }
    static std::string Encrypted(const PlayerData& p) {
        return *DataManager::SaveCipher(DataManager::DefaultSaveKey).Encrypt(eng::ToJson(p));
    }
    std::string file() const { return _dir + "/prefs.sqlite3"; }
    // Puts the value in with SQL of its own (as a tool or a hand would), value bound as given.
    void StoreRaw(const std::function<void(sqlite3_stmt*)>& bind) {
        eng::Prefs::Close();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES(?1, ?2)", -1, &st, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(st, 1, DataManager::PlayerKey, -1, SQLITE_STATIC);
        bind(st);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(db);
        eng::Prefs::Open(_dir);
    }
    std::string StoredType() {
        eng::Prefs::Close();
        sqlite3* db = nullptr;
        sqlite3_open(file().c_str(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT typeof(value) FROM prefs WHERE key='Player38qmdvw'", -1, &st, nullptr);
        std::string type = sqlite3_step(st) == SQLITE_ROW
                               ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                               : "absent";
        sqlite3_finalize(st);
        sqlite3_close(db);
        eng::Prefs::Open(_dir);
        return type;
    }
    DataManager* Started() {
        DataManager* dm = MakeManager();
        dm->Init();
        return dm;
    }
};

TEST_F(RecordForms, AValueOfAnyTypeIsReadOrKeptAsideAndThePlayerIsTold) {
    PlayerData level2 = PlayerData::CreatePlayerData();
    level2.GameLevel = 2;
    level2.Energy = 5;
    const std::string record = Encrypted(level2);
    struct Case {
        const char* name;
        std::function<void(sqlite3_stmt*)> bind;
        bool loads;         // the player's level-2 record is the one in play
        const char* aside;  // what is kept under PlayerCorrupt38qmdvw; nullptr: nothing
    };
    const Case cases[] = {
        {"text", [&](sqlite3_stmt* st) { sqlite3_bind_text(st, 2, record.c_str(), -1, SQLITE_TRANSIENT); },
         true, nullptr},
        {"a blob of the record's text",
         [&](sqlite3_stmt* st) {
             sqlite3_bind_blob(st, 2, record.data(), static_cast<int>(record.size()), SQLITE_TRANSIENT);
         },
         true, nullptr},
        {"a blob of something else",
         [](sqlite3_stmt* st) { sqlite3_bind_blob(st, 2, "\x01\x02garbage", 9, SQLITE_STATIC); }, false,
         "\x01\x02garbage"},
        {"an integer", [](sqlite3_stmt* st) { sqlite3_bind_int(st, 2, 12345); }, false, "12345"},
        {"a real number", [](sqlite3_stmt* st) { sqlite3_bind_double(st, 2, 2.5); }, false, "2.5"},
        {"NULL", [](sqlite3_stmt* st) { sqlite3_bind_null(st, 2); }, false, nullptr},
        {"empty text", [](sqlite3_stmt* st) { sqlite3_bind_text(st, 2, "", 0, SQLITE_STATIC); }, false,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::App::Reset();
        eng::Prefs::DeleteAll();
        StoreRaw(c.bind);
        eng::LogCapture log;
        DataManager* dm = Started();
        EXPECT_EQ(dm->PlayerData()->GameLevel, c.loads ? 2 : 1);
        EXPECT_EQ(dm->PlayerData()->Energy, c.loads ? 5 : 0) << "a lost record is no first start";
        EXPECT_EQ(log.errors().empty(), c.loads) << (log.errors().empty() ? "" : log.errors().front());
        EXPECT_EQ(eng::Prefs::HasKey(DataManager::PlayerCorruptKey), c.aside != nullptr);
        if (c.aside) {
            EXPECT_EQ(eng::Prefs::GetString(DataManager::PlayerCorruptKey), c.aside);
        }
        // Told once, and only when something was lost.
        EXPECT_EQ(dm->TakeRecordSetAsideNotice(), !c.loads);
        EXPECT_FALSE(dm->TakeRecordSetAsideNotice());
        EXPECT_EQ(StoredType(), "text") << "saved back in the store's own form";
    }
    // A first start is told nothing.
    eng::App::Reset();
    eng::Prefs::DeleteAll();
    DataManager* fresh = Started();
    EXPECT_EQ(fresh->PlayerData()->Energy, 10);
    EXPECT_FALSE(fresh->TakeRecordSetAsideNotice());
}

TEST_F(RecordForms, AStoreFileThatIsEmptyOrNoDatabaseIsKeptAsideAndThePlayerIsTold) {
    for (const std::string& content : {std::string(), std::string(5000, 'z')}) {
        SCOPED_TRACE(content.size());
        eng::App::Reset();
        eng::Prefs::Close();
        for (const auto& e : std::filesystem::directory_iterator(_dir)) std::filesystem::remove(e.path());
        std::ofstream(file(), std::ios::binary) << content;
        eng::Prefs::Open(_dir);
        eng::LogCapture log;
        DataManager* dm = Started();
        const std::string aside = eng::Prefs::SetAsidePath();
        ASSERT_FALSE(aside.empty());
        std::ifstream kept(aside, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), content);
        EXPECT_TRUE(log.hasError("kept as " + aside));
        EXPECT_TRUE(dm->PlayerData()->IsNewPlayer);
        EXPECT_EQ(dm->PlayerData()->Energy, 0) << "a lost record is no first start";
        EXPECT_TRUE(dm->TakeRecordSetAsideNotice());
        EXPECT_TRUE(eng::Prefs::HasKey(DataManager::PlayerKey)) << "the new store holds the new record";
    }
}

}  // namespace
