#pragma once
// The key-value preference store: one SQLite file, table prefs(key TEXT PRIMARY KEY, value),
// strings as TEXT and ints as INTEGER, every set committed at once in WAL mode. The store never
// deletes or rewrites its file on an error; a store that cannot be opened answers defaults and
// refuses writes (each refusal logged). A store that was only busy is opened on its next use.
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
    // nullopt when absent; the stored SQLite type decides which reader accepts it.
    bool Read(std::string_view key, Kind kind, std::string* text, int* number);
    sqlite3_stmt* Prepare(sqlite3_stmt*& slot, const char* sql);
    // Opens the file; false when it is not usable (yet).
    bool TryOpen(bool logFailure);

    std::string _path;
    sqlite3* _db = nullptr;
    // The file was busy (another writer held it) when opened: try again on the next use rather
    // than answering defaults for the whole run.
    bool _retryOpen = false;
    bool _lastReadFailed = false;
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
    static bool DeleteKey(std::string_view key) { return Store().DeleteKey(key); }
    static bool DeleteAll() { return Store().DeleteAll(); }
};

}  // namespace eng
