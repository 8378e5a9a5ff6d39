#pragma once
// The key-value preference store: one SQLite file, table prefs(key TEXT PRIMARY KEY, value),
// strings as TEXT and ints as INTEGER, every set committed at once in WAL mode. The store never
// deletes or rewrites its file on an error; a store that cannot be opened answers defaults and
// refuses writes (each refusal logged). A store that was only busy is opened on its next use.
// A file that is empty or no database at all is moved aside (with its -wal and -shm) and a fresh
// store takes its place; one found damaged while reading is never written into again.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class PrefStore {
  public:
    // Opens (creating folder and file when missing) the store file at path.
    explicit PrefStore(const std::string& path);
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    bool ok() const { return _db != nullptr; }
    const std::string& path() const { return _path; }
    // Where an empty or unreadable store file was moved when this store was opened; empty when
    // nothing was moved.
    const std::string& setAsidePath() const { return _setAsidePath; }

    std::string GetString(std::string_view key, std::string_view defaultValue = "");
    int GetInt(std::string_view key, int defaultValue = 0);
    // Each set is its own committed transaction; false (and a logged error) when it failed.
    bool SetString(std::string_view key, std::string_view value);
    bool SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();
    // The last Get or HasKey could not ask the file (not open, busy, damaged): its default
    // answer says nothing about what is stored.
    bool lastReadFailed() const { return _lastReadFailed; }

  private:
    enum class Kind { Text, Int };
    bool Set(std::string_view key, Kind kind, std::string_view text, int number);
    // False when absent. A string is read from any stored value (a BLOB as its bytes, a number as
    // its text); an int from an INTEGER, or from a value that is exactly a whole number.
    bool Read(std::string_view key, Kind kind, std::string* text, int* number);
    sqlite3_stmt* Prepare(sqlite3_stmt*& slot, const char* sql);
    // Opens the file; false when it is not usable (yet).
    bool TryOpen(bool logFailure);
    // Moves the file (and its -wal and -shm) out of the way; false when it could not be moved.
    bool SetAside(const std::string& why);
    // A statement failed because the file is damaged: nothing is written into it from now on.
    void NoteDamage(int rc);
    // Writes are refused (logged, naming the key) while the file is damaged.
    bool RefuseDamaged(std::string_view key);

    std::string _path;
    sqlite3* _db = nullptr;
    // The file was busy (another writer held it) when opened: try again on the next use rather
    // than answering defaults for the whole run.
    bool _retryOpen = false;
    bool _lastReadFailed = false;
    bool _damaged = false;
    std::string _setAsidePath;
    sqlite3_stmt* _get = nullptr;
    sqlite3_stmt* _set = nullptr;
    sqlite3_stmt* _del = nullptr;
};

// The game's one store (PlayerPrefs-style static access). Open() picks the file; until then a
// store in the default data folder is opened on first use.
class Prefs {
  public:
    static void Open(const std::string& dataDir);
    static void Close();
    static PrefStore& Store();
    static std::string DefaultDataDir();
    static const std::string& DataDir();

    static std::string GetString(std::string_view key, std::string_view def = "") {
        return Store().GetString(key, def);
    }
    static int GetInt(std::string_view key, int def = 0) { return Store().GetInt(key, def); }
    static bool SetString(std::string_view key, std::string_view v) { return Store().SetString(key, v); }
    static bool SetInt(std::string_view key, int v) { return Store().SetInt(key, v); }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static bool LastReadFailed() { return Store().lastReadFailed(); }
    static const std::string& SetAsidePath() { return Store().setAsidePath(); }
    static bool DeleteKey(std::string_view key) { return Store().DeleteKey(key); }
    static bool DeleteAll() { return Store().DeleteAll(); }
};

}  // namespace eng
