#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
        char tmpl[] = "/tmp/pintu-prefs-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        _dir = tmpl;
        // LogCapture still receives errors while logging is quiet; the tests below depend on that.
        Log::SetQuiet(true);
    }
    void TearDown() override {
        // The database must be closed before its folder is removed.
        Prefs::Close();
        Log::SetQuiet(false);
        fs::remove_all(_dir);
    }
    std::string path(const std::string& name = "prefs.sqlite3") const { return (_dir / name).string(); }

    // One value of a query on a separate connection, as text.
    static std::string Query(const std::string& file, const char* sql) {
        sqlite3* db = nullptr;
        std::string out;
        // Read-only, so a query can neither create the file nor change it. A failed open, a bad
        // statement, no row and NULL all give an empty string.
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW) {
                auto* p = sqlite3_column_text(st, 0);
                out = p ? reinterpret_cast<const char*>(p) : "";
            }
            sqlite3_finalize(st);
        }
        // SQLite usually hands back a connection even when opening fails, so it is closed on both
        // paths.
        sqlite3_close(db);
        return out;
    }
    static std::string ReadFile(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path _dir;
};

}  // namespace

TEST_F(PrefsTest, KeepsTheFileContract) {
    Prefs::Open(_dir.string());
    EXPECT_TRUE(Prefs::SetString("name", "拼图"));
    EXPECT_TRUE(Prefs::SetInt("level", 12));
    EXPECT_TRUE(Prefs::SetString("empty", ""));
    Prefs::Close();
    const std::string file = path();
    // SQLite keeps the CREATE statement as it was written, so even a change in spacing fails here.
    EXPECT_EQ(Query(file, "SELECT sql FROM sqlite_master WHERE name='prefs'"),
              "CREATE TABLE prefs(key TEXT PRIMARY KEY, value)");
    EXPECT_EQ(Query(file, "SELECT typeof(value) FROM prefs WHERE key='name'"), "text");
    EXPECT_EQ(Query(file, "SELECT typeof(value) FROM prefs WHERE key='level'"), "integer");
    EXPECT_EQ(Query(file, "SELECT value FROM prefs WHERE key='name'"), "拼图");
    // WAL mode is stored in the file itself, which is why another connection can see it.
    EXPECT_EQ(Query(file, "PRAGMA journal_mode"), "wal");
}

TEST_F(PrefsTest, ValuesSurviveAReopen) {
    {
        PrefStore s(path());
        ASSERT_TRUE(s.ok());
        EXPECT_TRUE(s.SetString("a", std::string("x\0y", 3)));
        EXPECT_TRUE(s.SetInt("n", -7));
        EXPECT_TRUE(s.SetInt("n", 2147483647));
        EXPECT_TRUE(s.SetString("gone", "1"));
        EXPECT_TRUE(s.DeleteKey("gone"));
    }
    PrefStore s(path());
    EXPECT_EQ(s.GetString("a"), std::string("x\0y", 3));
    EXPECT_EQ(s.GetInt("n"), 2147483647);
    EXPECT_FALSE(s.HasKey("gone"));
    EXPECT_EQ(s.GetString("gone", "def"), "def");
    // A string is never an int.
    EXPECT_EQ(s.GetInt("a", 5), 5);
    // A key is data, never SQL.
    EXPECT_TRUE(s.SetString("k'); DROP TABLE prefs; --", "v"));
    EXPECT_EQ(s.GetString("k'); DROP TABLE prefs; --"), "v");
    EXPECT_TRUE(s.DeleteAll());
    EXPECT_FALSE(s.HasKey("a"));
}

TEST_F(PrefsTest, StoreInAMissingFolderIsCreated) {
    // Three levels are missing, so the parent folders have to be created too.
    std::string deep = (_dir / "a" / "b" / "c").string();
    Prefs::Open(deep);
    EXPECT_TRUE(Prefs::SetInt("x", 1));
    EXPECT_TRUE(fs::exists(deep + "/prefs.sqlite3"));
    EXPECT_EQ(Prefs::DataDir(), deep);
}

TEST_F(PrefsTest, UnusableFilesAnswerDefaultsAndAreLeftAlone) {
    // A folder where the file should be, and a folder that cannot be made.
    fs::create_directory(_dir / "folder.sqlite3");
    { std::ofstream(_dir / "plain") << "not a folder"; }
    for (std::string file : {path("folder.sqlite3"), path("plain/prefs.sqlite3")}) {
        SCOPED_TRACE(file);
        LogCapture log;
        PrefStore s(file);
        EXPECT_FALSE(s.ok());
        EXPECT_EQ(s.GetString("k", "def"), "def");
        EXPECT_EQ(s.GetInt("k", 3), 3);
        EXPECT_FALSE(s.HasKey("k"));
        EXPECT_FALSE(s.SetString("k", "v"));
        EXPECT_FALSE(s.SetInt("k", 1));
        EXPECT_FALSE(s.DeleteKey("k"));
        EXPECT_TRUE(log.hasError(file));
        EXPECT_TRUE(log.hasError("k was not written"));
        EXPECT_EQ(s.setAsidePath(), "");
    }
    EXPECT_TRUE(fs::is_directory(_dir / "folder.sqlite3"));
}

// A value put in by hand or by another tool under another SQLite type is still the value: a
// string key reads any of them (a BLOB as its bytes, a number as its text), an int key reads a
// whole number in whatever form. Nothing present is ever read as absent by a string key.
TEST_F(PrefsTest, ValuesStoredUnderAnotherTypeAreRead) {
    struct Case {
        const char* sql;  // the stored value
        std::string asString;
        int asInt;  // -1: absent, the default
    };
    const Case cases[] = {
        {"CAST('the record' AS BLOB)", "the record", -1},
        {"X'00FF41'",
         std::string("\0\xff"
                     "A",
                     3),
         -1},
        {"CAST('42' AS BLOB)", "42", 42},
        {"42", "42", 42},
        {"-7", "-7", -7},
        {"2.0", "2.0", 2},
        {"2.5", "2.5", -1},
        {"'17'", "17", 17},
        {"' 17'", " 17", -1},
        {"'99999999999'", "99999999999", -1},
        {"NULL", "", -1},
    };
    {
        PrefStore s(path());
        ASSERT_TRUE(s.SetString("seed", "x"));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
        std::string sql = std::string("INSERT OR REPLACE INTO prefs VALUES('k', ") + c.sql + ")";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        PrefStore s(path());
        LogCapture log;
        EXPECT_TRUE(s.HasKey("k"));
        EXPECT_EQ(s.GetString("k", "def"), c.asString);
        EXPECT_EQ(s.GetInt("k", -1), c.asInt);
        EXPECT_EQ(log.hasError("not a whole number"), c.asInt == -1);
        EXPECT_FALSE(s.lastReadFailed());
    }
}

// An empty file (SQLite would take it for a new database) and a file that is no database are
// moved aside whole, journal included, and a new store takes their place.
TEST_F(PrefsTest, EmptyOrForeignFilesAreMovedAsideForANewStore) {
    Clock::Set(*DateTime::ParseExact("2026-03-10 12:00:00", "yyyy-MM-dd HH:mm:ss"));
    const std::string garbage(3000, '\x5a');
    struct Case {
        const char* name;
        std::string content;
        bool journal;
    };
    const Case cases[] = {{"empty", "", false}, {"garbage", garbage, true}, {"again", garbage, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        { std::ofstream(path(), std::ios::binary) << c.content; }
        if (c.journal) {
            std::ofstream(path("prefs.sqlite3-wal"), std::ios::binary) << "wal bytes";
            std::ofstream(path("prefs.sqlite3-shm"), std::ios::binary) << "shm bytes";
        }
        LogCapture log;
        PrefStore s(path());
        ASSERT_TRUE(s.ok());
        // A later broken file of the same second does not replace the first copy.
        std::string aside =
            path("prefs.sqlite3.broken-20260310-120000") + (n++ ? "-" + std::to_string(n) : "");
        path("prefs.sqlite3.broken-20260310-120000") + (c.name == std::string("again") ? "-2" : "");
        EXPECT_EQ(s.setAsidePath(), aside);
        EXPECT_EQ(ReadFile(aside), c.content);
        EXPECT_EQ(ReadFile(aside + "-wal"), c.journal ? "wal bytes" : "");
        EXPECT_EQ(fs::exists(aside + "-shm"), c.journal);
        EXPECT_TRUE(log.hasError("kept as " + aside));
        EXPECT_FALSE(s.HasKey("k"));
        EXPECT_FALSE(s.lastReadFailed());
        EXPECT_TRUE(s.SetString("k", "v"));
        EXPECT_EQ(Query(path(), "SELECT value FROM prefs WHERE key='k'"), "v");
        fs::remove(path());
        fs::remove(path("prefs.sqlite3-wal"));
        fs::remove(path("prefs.sqlite3-shm"));
    }
    Clock::Reset();
    // A store that is only new is no broken store.
    PrefStore fresh(path("new.sqlite3"));
    EXPECT_EQ(fresh.setAsidePath(), "");
}

// A store whose table is damaged (the file opens, some rows do not read): once a read finds the
// damage, nothing more is written into the file, not even a key that would land in a sound page.
TEST_F(PrefsTest, AStoreFoundDamagedIsNotWrittenInto) {
    {
        PrefStore s(path());
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(s.SetString("k" + std::to_string(1000 + i), std::string(200, 'v')));
    }
    // Spoil the page that holds the first rows.
    std::string page = Query(
        path(), "SELECT pageno FROM dbstat WHERE name='prefs' AND pagetype='leaf' ORDER BY pageno LIMIT 1");
    ASSERT_FALSE(page.empty());
    {
        std::fstream f(path(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp((std::stol(page) - 1) * 4096);
        f << std::string(16, '\x77');
    }
    PrefStore s(path());
    ASSERT_TRUE(s.ok());
    LogCapture log;
    EXPECT_EQ(s.GetString("k1000", "def"), "def");
    EXPECT_TRUE(s.lastReadFailed());
    EXPECT_FALSE(s.SetString("zzz", "new"));
    EXPECT_FALSE(s.SetInt("zzz", 1));
    EXPECT_FALSE(s.DeleteKey("k1199"));
    EXPECT_TRUE(log.hasError("is damaged; zzz was not written"));
    EXPECT_EQ(Query(path(), "SELECT count(*) FROM prefs WHERE key='zzz'"), "0");
    EXPECT_EQ(Query(path(), "SELECT count(*) FROM prefs WHERE key='k1199'"), "1");
}

TEST_F(PrefsTest, LockedFileRefusesWritesAndRecovers) {
    PrefStore s(path());
    ASSERT_TRUE(s.SetString("k", "old"));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
    // In WAL mode this blocks other writers but not readers, so the write below is refused while
    // the read still answers.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE prefs SET value='other' WHERE key='k';", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    LogCapture log;
    EXPECT_FALSE(s.SetString("k", "new"));
    EXPECT_TRUE(log.hasError("write of k failed"));
    EXPECT_EQ(s.GetString("k"), "old");  // readers see the last commit
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    // The same store object writes again once the lock is gone; no reopening by the caller is
    // needed.
    EXPECT_TRUE(s.SetString("k", "new"));
    EXPECT_EQ(s.GetString("k"), "new");
    sqlite3_close(other);
}

TEST_F(PrefsTest, StoreLockedWhileOpeningIsOpenedOnNextUse) {
    // A fresh file held by another writer: opening cannot switch it to WAL yet.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
    // This connection leaves the file in the default rollback-journal mode, where an exclusive
    // lock shuts out readers as well.
    ASSERT_EQ(
        sqlite3_exec(other,
                     "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES('k','v');"
                     "BEGIN EXCLUSIVE; INSERT INTO prefs VALUES('x','y');",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    PrefStore s(path());
    EXPECT_FALSE(s.SetString("a", "b"));
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // This read is the first use after the lock went away, and it must open the store by itself
    // before ok() is checked.
    EXPECT_EQ(s.GetString("k"), "v");
    EXPECT_TRUE(s.ok());
    EXPECT_TRUE(s.SetString("a", "b"));
}

// Each round forks a writer, waits until it reports some finished pairs through a pipe and kills
// it without warning. All rounds share one file, so every writer also has to open what the
// previous kill left behind.
TEST_F(PrefsTest, WriterKilledAgainAndAgainLeavesAReadableStore) {
    const std::string file = path();
    const int kRounds = 40;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            fcntl(fds[1], F_SETFL, O_NONBLOCK);  // never wait for the parent: keep writing
            PrefStore s(file);
            // Counting goes on from the last committed number, so n grows across the rounds.
            int n = s.GetInt("n", 0);
            for (;;) {
                ++n;
                // For n = 27 this is 4096 times 'b' followed by "27": the text alone tells which
                // step wrote it, and a torn value would not match.
                s.SetString("s", std::string(4096, static_cast<char>('a' + n % 26)) + std::to_string(n));
                s.SetInt("n", n);
                char c = 'x';
                // A full pipe gives EAGAIN, which is ignored; any other failure ends the writer.
                if (write(fds[1], &c, 1) < 0 && errno != EAGAIN) _exit(1);
            }
        }
        // While the parent held this end open, its read would never see the end of the pipe if the
        // writer died early.
        close(fds[1]);
        // A different number of commits each round, so the kill lands in different places.
        size_t want = 1 + round % 9, got = 0;
        char buf[16];
        while (got < want) {
            ssize_t r = read(fds[0], buf, std::min(sizeof buf, want - got));
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
        kill(pid, SIGKILL);
        int status = 0;
        // Collects the dead child, so the next round starts with no other writer on the file.
        waitpid(pid, &status, 0);
        close(fds[0]);
        // False if the writer left through _exit, in which case the round has tested no kill.
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped on its own in round " << round;
    }
    PrefStore s(file);
    ASSERT_TRUE(s.ok());
    int n = s.GetInt("n", -1);
    EXPECT_GE(n, kRounds);  // every round committed at least one whole pair
    std::string v = s.GetString("s");
    // The string is written before the number: it is from the same step or the one after.
    bool same = v == std::string(4096, static_cast<char>('a' + n % 26)) + std::to_string(n);
    // A kill between the two writes leaves the string one step ahead: with n = 40 stored, the text
    // may end in "41".
    bool next = v == std::string(4096, static_cast<char>('a' + (n + 1) % 26)) + std::to_string(n + 1);
    EXPECT_TRUE(same || next) << v.substr(4090);
    EXPECT_EQ(Query(file, "PRAGMA integrity_check"), "ok");
}
