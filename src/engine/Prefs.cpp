#include "engine/Prefs.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

#include "engine/Log.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/Web.h"
#endif

namespace eng {

PrefStore::PrefStore(const std::string& path) : _path(path) {
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    if (ec) Log::Error("prefs: cannot create folder " + p.parent_path().string() + ": " + ec.message());
    TryOpen(true);
}

bool PrefStore::TryOpen(bool logFailure) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(_path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (logFailure)
            Log::Error("prefs: cannot open " + _path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        if (db) sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 250);
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value);";
    char* err = nullptr;
    rc = sqlite3_exec(db, setup, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        int code = rc & 0xFF;
        _retryOpen = code == SQLITE_BUSY || code == SQLITE_LOCKED;
        if (logFailure) Log::Error("prefs: cannot use " + _path + ": " + (err ? err : sqlite3_errstr(rc)));
        sqlite3_free(err);
        sqlite3_close(db);
        return false;
    }
    if (!logFailure) Log::Info("prefs: " + _path + " is free again and open");
    _retryOpen = false;
    _db = db;
    return true;
}

PrefStore::~PrefStore() {
    sqlite3_finalize(_get);
    sqlite3_finalize(_set);
    sqlite3_finalize(_del);
    if (_db) sqlite3_close(_db);
}

sqlite3_stmt* PrefStore::Prepare(sqlite3_stmt*& slot, const char* sql) {
    if (!_db && _retryOpen) TryOpen(false);
    if (!_db) return nullptr;
    if (!slot && sqlite3_prepare_v2(_db, sql, -1, &slot, nullptr) != SQLITE_OK) {
        Log::Error(std::string("prefs: ") + sqlite3_errmsg(_db));
        slot = nullptr;
    }
    if (slot) {
        sqlite3_reset(slot);
        sqlite3_clear_bindings(slot);
    }
    return slot;
}

bool PrefStore::Read(std::string_view key, Kind kind, std::string* text, int* number) {
    sqlite3_stmt* st = Prepare(_get, "SELECT value FROM prefs WHERE key=?1");
    _lastReadFailed = !st;
    if (!st) return false;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    bool found = false;
    if (rc == SQLITE_ROW) {
        int type = sqlite3_column_type(st, 0);
        if (kind == Kind::Text && type == SQLITE_TEXT) {
            const unsigned char* p = sqlite3_column_text(st, 0);
            int n = sqlite3_column_bytes(st, 0);
            if (text) text->assign(reinterpret_cast<const char*>(p), n);
            found = true;
        } else if (kind == Kind::Int && type == SQLITE_INTEGER) {
            if (number) *number = sqlite3_column_int(st, 0);
            found = true;
        }
    } else if (rc != SQLITE_DONE) {
        _lastReadFailed = true;
        Log::Error("prefs: read of " + std::string(key) + " failed: " + sqlite3_errmsg(_db));
    }
    sqlite3_reset(st);
    return found;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) {
    std::string v;
    return Read(key, Kind::Text, &v, nullptr) ? v : std::string(defaultValue);
}

int PrefStore::GetInt(std::string_view key, int defaultValue) {
    int v = 0;
    return Read(key, Kind::Int, nullptr, &v) ? v : defaultValue;
}

bool PrefStore::HasKey(std::string_view key) {
    sqlite3_stmt* st = Prepare(_get, "SELECT value FROM prefs WHERE key=?1");
    _lastReadFailed = !st;
    if (!st) return false;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    _lastReadFailed = rc != SQLITE_ROW && rc != SQLITE_DONE;
    sqlite3_reset(st);
    return rc == SQLITE_ROW;
}

bool PrefStore::Set(std::string_view key, Kind kind, std::string_view text, int number) {
    sqlite3_stmt* st = Prepare(_set,
                               "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                               "ON CONFLICT(key) DO UPDATE SET value=excluded.value");
    if (!st) {
        Log::Error("prefs: store " + _path + " is not open; " + std::string(key) + " was not written");
        return false;
    }
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (kind == Kind::Text)
        sqlite3_bind_text(st, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_int(st, 2, number);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        Log::Error("prefs: write of " + std::string(key) + " failed: " + sqlite3_errmsg(_db));
        return false;
    }
#ifdef __EMSCRIPTEN__
    web::StoreChanged();
#endif
    return true;
}

bool PrefStore::SetString(std::string_view key, std::string_view value) {
    return Set(key, Kind::Text, value, 0);
}
bool PrefStore::SetInt(std::string_view key, int value) {
    return Set(key, Kind::Int, {}, value);
}

bool PrefStore::DeleteKey(std::string_view key) {
    sqlite3_stmt* st = Prepare(_del, "DELETE FROM prefs WHERE key=?1");
    if (!st) return false;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
#ifdef __EMSCRIPTEN__
    if (rc == SQLITE_DONE) web::StoreChanged();
#endif
    return rc == SQLITE_DONE;
}

bool PrefStore::DeleteAll() {
    if (!_db && _retryOpen) TryOpen(false);
    bool ok = _db && sqlite3_exec(_db, "DELETE FROM prefs", nullptr, nullptr, nullptr) == SQLITE_OK;
#ifdef __EMSCRIPTEN__
    if (ok) web::StoreChanged();
#endif
    return ok;
}

namespace {
std::unique_ptr<PrefStore> gStore;
std::string gDataDir;
}  // namespace

std::string Prefs::DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/pintu";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/pintu";
}

void Prefs::Open(const std::string& dataDir) {
    gStore.reset();
    gDataDir = dataDir;
    gStore = std::make_unique<PrefStore>(dataDir + "/prefs.sqlite3");
}

void Prefs::Close() {
    gStore.reset();
}

const std::string& Prefs::DataDir() {
    if (gDataDir.empty()) gDataDir = DefaultDataDir();
    return gDataDir;
}

PrefStore& Prefs::Store() {
    if (!gStore) Open(DataDir());
    return *gStore;
}

}  // namespace eng
