/*
 * Keeps preferences in a SQLite table and decides what becomes of a file that is empty, foreign,
 * busy or damaged. The constructor screens the header, moves a foreign file aside and opens the
 * rest through TryOpen; a busy file sets _retryOpen, so a later call tries again. Keyed reads and
 * writes go through Prepare, which hands out cached statements, and _lastReadFailed tells a failed
 * read from an absent key. Once NoteDamage has set _damaged, RefuseDamaged turns writes away
 * before a statement runs. The static Prefs functions share one global store, opened on first use.
 */
#include "engine/Prefs.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/DateTime.h"
#include "engine/Log.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/Web.h"
#endif

namespace eng {
namespace {

// SQLite's extended codes keep the primary code in the low byte, so the mask catches the variants
// too: 267 & 0xFF is 11, SQLITE_CORRUPT.
bool isDamage(int rc) {
    int code = rc & 0xFF;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// The whole text is one decimal int (what an int written as text by hand looks like).
bool wholeInt(std::string_view text, int& out) {
    const char* end = text.data() + text.size();
    // from_chars takes a leading minus but no plus sign or spaces, and reports overflow as an
    // error. "42" passes, while "42 " stops before the end and is refused.
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && !text.empty();
}

// Why the file at path cannot be a store: empty, or without SQLite's header. "" when it may be
// one (or is not there).
std::string foreignFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    static constexpr char kHeader[] = "SQLite format 3";  // and its terminating zero
    std::ifstream in(path, std::ios::binary);
    // Sixteen bytes, the terminating zero included; a shorter file leaves gcount below that and
    // counts as foreign without a comparison.
    char head[sizeof kHeader] = {};
    in.read(head, sizeof head);
    if (in.gcount() == 0 && in.eof()) return "empty";
    if (in.gcount() == static_cast<std::streamsize>(sizeof head) &&
        std::memcmp(head, kHeader, sizeof head) == 0)
        return {};
    // Nothing read and no end met: not readable by us, which SQLite will say when it opens it.
    return in.gcount() > 0 ? "not a database (no SQLite header)" : std::string();
}

const char* typeName(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "an integer";
        case SQLITE_FLOAT:
            return "a real number";
        case SQLITE_BLOB:
            return "a blob";
        case SQLITE_NULL:
            return "NULL";
        default:
            return "text";
    }
}

}  // namespace

PrefStore::PrefStore(const std::string& path) : _path(path) {
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    if (ec) Log::Error("prefs: cannot create folder " + p.parent_path().string() + ": " + ec.message());
    // Judged before SQLite sees it: SQLite takes an empty file for a new database (a store cut to
    // nothing would start a new player without a word), and tidies away the journal of a file
    // that is not its own.
    std::string foreign = foreignFile(path);
    // When the move fails, _db stays null and _retryOpen false, so this store remains closed for
    // its whole life: gets answer defaults and sets are refused.
    if (!foreign.empty() && !SetAside(foreign)) return;
    TryOpen(true);
}

bool PrefStore::SetAside(const std::string& why) {
    std::string base = _path + ".broken-" + Clock::Now().Format("yyyyMMdd-HHmmss");
    std::string aside = base;
    std::error_code ec;
    // A second move within the same second takes the suffix -2, then -3. A lone -wal under the
    // candidate name also rules it out, since SQLite would pair it with the file moved there.
    for (int n = 2; std::filesystem::exists(aside, ec) || std::filesystem::exists(aside + "-wal", ec); ++n)
        aside = base + "-" + std::to_string(n);
    std::filesystem::rename(_path, aside, ec);
    // The journal goes with the file: left behind, it would be replayed into the new store.
    for (const char* part : {"-wal", "-shm"}) {
        // A separate code, so that a failed existence check is not taken for a failed move; ec
        // holds only what the renames report, and the first failure stops further ones.
        std::error_code missing;
        if (!ec && std::filesystem::exists(_path + part, missing))
            std::filesystem::rename(_path + part, aside + part, ec);
    }
    if (ec) {
        Log::Error("prefs: " + _path + " is " + why + " and could not be moved aside (" + ec.message() +
                   "); it is left as it is and nothing is stored");
        return false;
    }
    Log::Error("prefs: " + _path + " is " + why + "; it is kept as " + aside + " and a new store is made");
    // A non-empty path also tells TryOpen that this store has used up its one move.
    _setAsidePath = aside;
    return true;
}

void PrefStore::NoteDamage(int rc) {
    // Takes any step result: SQLITE_ROW and SQLITE_DONE pass through without effect. The flag is
    // never cleared, so the damage is announced once per store.
    if (_damaged || !isDamage(rc)) return;
    _damaged = true;
    Log::Error("prefs: " + _path + " is damaged (" + sqlite3_errstr(rc) +
               "); nothing more is written into it");
}

bool PrefStore::RefuseDamaged(std::string_view key) {
    if (!_damaged) return false;
    Log::Error("prefs: " + _path + " is damaged; " + std::string(key) + " was not written");
    return true;
}

// Later attempts pass logFailure false, so a file that stays busy does not log on every use; only
// the success is reported then.
bool PrefStore::TryOpen(bool logFailure) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(_path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (logFailure)
            Log::Error("prefs: cannot open " + _path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        // SQLite usually hands back a handle even when opening fails, and it has to be closed all
        // the same.
        if (db) sqlite3_close(db);
        return false;
    }
    // Statements wait up to 250 ms for another connection's lock before they give SQLITE_BUSY.
    sqlite3_busy_timeout(db, 250);
    // Opening alone does not read the file, so a busy or damaged one first shows up here. The
    // value column has no declared type, so SQLite keeps what is bound: the string "7" stays TEXT
    // and the int 7 INTEGER.
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value);";
    char* err = nullptr;
    rc = sqlite3_exec(db, setup, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        int code = rc & 0xFF;
        _retryOpen = code == SQLITE_BUSY || code == SQLITE_LOCKED;
        // Copied before the message is freed and the connection closed, as either could own the
        // text.
        std::string why = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        sqlite3_close(db);
        // A file SQLite cannot read at all is kept for whoever can mend it; the game goes on with a
        // new store rather than none.
        if (isDamage(rc) && _setAsidePath.empty())
            return SetAside("not a readable store (" + why + ")") && TryOpen(true);
        if (logFailure) Log::Error("prefs: cannot use " + _path + ": " + why);
        return false;
    }
    if (!logFailure) Log::Info("prefs: " + _path + " is free again and open");
    _retryOpen = false;
    _db = db;
    return true;
}

PrefStore::~PrefStore() {
    // Statements go first, because sqlite3_close refuses to close a connection that still has
    // some. Finalizing a null slot does nothing.
    sqlite3_finalize(_get);
    sqlite3_finalize(_set);
    sqlite3_finalize(_del);
    if (_db) sqlite3_close(_db);
}

// Compiles the statement on first use and keeps it in the slot for later calls. Null means the
// store is closed or the SQL did not compile, and callers must test for it.
sqlite3_stmt* PrefStore::Prepare(sqlite3_stmt*& slot, const char* sql) {
    if (!_db && _retryOpen) TryOpen(false);
    if (!_db) return nullptr;
    if (!slot && sqlite3_prepare_v2(_db, sql, -1, &slot, nullptr) != SQLITE_OK) {
        Log::Error(std::string("prefs: ") + sqlite3_errmsg(_db));
        slot = nullptr;
    }
    if (slot) {
        // A statement that has been stepped must be reset before it takes new bindings; clearing
        // them keeps the last call's values out of this one.
        sqlite3_reset(slot);
        sqlite3_clear_bindings(slot);
    }
    return slot;
}

bool PrefStore::Read(std::string_view key, Kind kind, std::string* text, int* number) {
    sqlite3_stmt* st = Prepare(_get, "SELECT value FROM prefs WHERE key=?1");
    _lastReadFailed = !st;
    if (!st) return false;
    // The length is passed because a string_view need not end in a zero.
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    bool found = false;
    if (rc == SQLITE_ROW) {
        // Asked before any column is fetched, since a conversion by sqlite3_column_text leaves the
        // reported type undefined.
        int type = sqlite3_column_type(st, 0);
        // Bytes of the value in the form asked for: a value stored under another type (by hand, by
        // another tool) is still the value, never "absent", or a first start would replace it.
        auto bytes = [&] {
            const void* p = type == SQLITE_BLOB ? sqlite3_column_blob(st, 0) : sqlite3_column_text(st, 0);
            // Must follow the fetch above, which may convert the value: the integer 42 becomes the
            // text "42", two bytes long. The view points into SQLite's memory and is valid only
            // until the reset.
            int n = sqlite3_column_bytes(st, 0);
            return p ? std::string_view(static_cast<const char*>(p), static_cast<size_t>(n))
                     : std::string_view();
        };
        if (kind == Kind::Text) {
            if (text) text->assign(bytes());
            found = true;
        } else if (type == SQLITE_INTEGER) {
            if (number) *number = sqlite3_column_int(st, 0);
            found = true;
        } else {
            int whole = 0;
            if (type == SQLITE_FLOAT) {
                double real = sqlite3_column_double(st, 0);
                // The range is checked before the cast, which would be undefined outside it. 3.0
                // is read as 3, while 3.5 and 3e9 count as absent.
                found = std::trunc(real) == real && real >= std::numeric_limits<int>::min() &&
                        real <= std::numeric_limits<int>::max();
                if (found) whole = static_cast<int>(real);
            } else if (type != SQLITE_NULL) {
                found = wholeInt(bytes(), whole);
            }
            if (found && number) *number = whole;
            if (!found)
                Log::Error("prefs: " + std::string(key) + " holds " + typeName(type) +
                           ", not a whole number; it is read as absent");
        }
    } else if (rc != SQLITE_DONE) {
        _lastReadFailed = true;
        NoteDamage(rc);
        Log::Error("prefs: read of " + std::string(key) + " failed: " + sqlite3_errmsg(_db));
    }
    // Ends the read, so the idle statement does not hold its snapshot of the file open.
    sqlite3_reset(st);
    return found;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) {
    std::string v;
    return Read(key, Kind::Text, &v, nullptr) ? v : std::string(defaultValue);
}

int PrefStore::GetInt(std::string_view key, int defaultValue) {
    int v = 0;
    // A stored value that is no whole number gives the default too, without setting
    // _lastReadFailed.
    return Read(key, Kind::Int, nullptr, &v) ? v : defaultValue;
}

// Looks only for the row, not its type: a key holding "abc" exists here although GetInt answers
// its default.
bool PrefStore::HasKey(std::string_view key) {
    sqlite3_stmt* st = Prepare(_get, "SELECT value FROM prefs WHERE key=?1");
    _lastReadFailed = !st;
    if (!st) return false;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    _lastReadFailed = rc != SQLITE_ROW && rc != SQLITE_DONE;
    NoteDamage(rc);
    sqlite3_reset(st);
    return rc == SQLITE_ROW;
}

bool PrefStore::Set(std::string_view key, Kind kind, std::string_view text, int number) {
    if (RefuseDamaged(key)) return false;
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
    // No transaction is open, so this single step also commits the row.
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        Log::Error("prefs: write of " + std::string(key) + " failed: " + sqlite3_errmsg(_db));
        NoteDamage(rc);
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
    if (RefuseDamaged(key)) return false;
    sqlite3_stmt* st = Prepare(_del, "DELETE FROM prefs WHERE key=?1");
    if (!st) return false;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    NoteDamage(rc);
#ifdef __EMSCRIPTEN__
    if (rc == SQLITE_DONE) web::StoreChanged();
#endif
    // Deleting a key that is not there also succeeds, as the statement still runs to its end.
    return rc == SQLITE_DONE;
}

bool PrefStore::DeleteAll() {
    if (RefuseDamaged("every key")) return false;
    // Runs its SQL without Prepare, so it has to make the attempt to reopen a busy file itself.
    if (!_db && _retryOpen) TryOpen(false);
    bool ok = _db && sqlite3_exec(_db, "DELETE FROM prefs", nullptr, nullptr, nullptr) == SQLITE_OK;
#ifdef __EMSCRIPTEN__
    if (ok) web::StoreChanged();
#endif
    return ok;
}

namespace {
std::unique_ptr<PrefStore> gStore;
// Outlives Close, so the next use of Store reopens the same folder.
std::string gDataDir;
}  // namespace

std::string Prefs::DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An empty variable counts as unset; with HOME missing as well, the folder is relative to the
    // working directory.
    if (xdg && *xdg) return std::string(xdg) + "/pintu";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/pintu";
}

void Prefs::Open(const std::string& dataDir) {
    // The old connection is closed before the new one opens, so reopening the same file never has
    // two stores on it.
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
