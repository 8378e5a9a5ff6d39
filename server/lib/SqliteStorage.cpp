#include "lib/SqliteStorage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <limits>

#include "lib/Migrations.h"

namespace srv {
namespace {

// The text of each prepared statement, by the Stmt enumerator of the same position.
constexpr const char* kSql[] = {
    // kEnsurePlayer
    "INSERT INTO players(player_id, game_id, created_at, seen_at) VALUES(?1, ?2, ?3, ?3) "
    "ON CONFLICT(player_id) DO UPDATE SET seen_at = ?3, game_id = CASE WHEN ?2 = '' THEN game_id ELSE ?2 END",
    // kFigures
    "SELECT ad_coin, ad_count FROM players WHERE player_id = ?1",
    // kBinding
    "SELECT open_id FROM players WHERE player_id = ?1",
    // kClaims
    "SELECT tier_id FROM withdrawals WHERE player_id = ?1",
    // kCredit
    "UPDATE players SET ad_coin = min(ad_coin + 1, 2147483647), ad_count = min(ad_count + 1, 2147483647) "
    "WHERE player_id = ?1 "
    "RETURNING ad_coin, ad_count",
    // kLogView
    "INSERT INTO ad_views(player_id, ad_type, ad_info, at) VALUES(?1, ?2, ?3, ?4)",
    // kOpenIdOwner
    "SELECT player_id FROM players WHERE open_id = ?1",
    // kBind
    "UPDATE players SET open_id = ?2, user_id = ?3 WHERE player_id = ?1",
    // kDeduct
    "UPDATE players SET ad_coin = ad_coin - ?2 WHERE player_id = ?1 RETURNING ad_coin, ad_count",
    // kLogWithdraw
    "INSERT INTO withdrawals(player_id, tier_id, coins, rmb, open_id, created_at) "
    "SELECT player_id, ?2, ?3, ?4, open_id, ?5 FROM players WHERE player_id = ?1",
    // kLogAudit
    "INSERT INTO audit_reports(content, at) VALUES(?1, ?2)",
    // kOpenSession: one session per player, so a new one takes the old one's place
    "INSERT INTO sessions(token_hash, player_id, sign_key, last_used) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(player_id) DO UPDATE SET token_hash = excluded.token_hash, sign_key = excluded.sign_key, "
    "last_used = excluded.last_used",
    // kFindSession
    "SELECT player_id, sign_key FROM sessions WHERE token_hash = ?1 AND last_used >= ?2",
    // kTouchSession: written at most once a second per session
    "UPDATE sessions SET last_used = ?2 WHERE token_hash = ?1 AND last_used < ?2",
    // kDropSessions
    "DELETE FROM sessions WHERE last_used < ?1",
    // kPending
    "SELECT payout_id, player_id, tier_id, coins, rmb, open_id, created_at FROM withdrawals "
    "WHERE status = 'pending' ORDER BY payout_id",
    // kMarkPaid
    "UPDATE withdrawals SET status = 'paid', paid_at = ?2 WHERE payout_id = ?1 AND status = 'pending'",
    // kPayoutStatus
    "SELECT status FROM withdrawals WHERE payout_id = ?1",
    // kPing
    "SELECT 1",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

// Most operations one transaction takes: bounds the wait of the first caller of a batch.
constexpr size_t kMaxBatch = 512;
// Log pages after which a commit checkpoints them into the file (SQLite's own default); the log
// file is then reused from its start and cut back to kLogBytesKept.
constexpr int kCheckpointPages = 1000;
constexpr const char* kLogBytesKept = "PRAGMA journal_size_limit=8388608";

// The figures travel as the game's int: a stored count past it is answered as the largest int
// rather than wrapping round to a negative one.
int ClampToInt(long long v) {
    return static_cast<int>(
        std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

long long Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// One use of a prepared statement: binds, steps, and resets it when the scope ends.
class SqliteStorage::Statement {
  public:
    Statement(SqliteStorage& store, Stmt s) : _store(store), _s(store.Prepared(s)) {}
    ~Statement() {
        sqlite3_reset(_s);
        sqlite3_clear_bindings(_s);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int i, const std::string& v) {
        Check(sqlite3_bind_text(_s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int i, long long v) {
        Check(sqlite3_bind_int64(_s, i, v));
        return *this;
    }
    Statement& Bind(int i, double v) {
        Check(sqlite3_bind_double(_s, i, v));
        return *this;
    }
    // True while there is a row; throws on any error.
    bool Step() {
        int rc = sqlite3_step(_s);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        _store.Fail(sqlite3_sql(_s));
    }
    void Run() {
        while (Step()) {
        }
    }
    long long Int(int col) const { return sqlite3_column_int64(_s, col); }
    double Real(int col) const { return sqlite3_column_double(_s, col); }
    bool IsNull(int col) const { return sqlite3_column_type(_s, col) == SQLITE_NULL; }
    std::string Text(int col) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(_s, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(_s, col))) : std::string();
    }

  private:
    void Check(int rc) {
        if (rc != SQLITE_OK) _store.Fail("binding a value");
    }
    SqliteStorage& _store;
    sqlite3_stmt* _s;
};

// One caller's operation and, after the commit, its answer. Shared by the caller and the
// queue, so neither side's release can pull it from under the other.
struct SqliteStorage::Job {
    virtual ~Job() = default;
    virtual void Run() = 0;  // inside the batch's transaction; may throw
    std::exception_ptr failure;
    std::atomic<bool> ready{false};
};

template <class F>
auto SqliteStorage::Submit(F op) -> decltype(op()) {
    using R = decltype(op());
    struct Typed : Job {
        explicit Typed(F f) : op(std::move(f)) {}
        void Run() override { result.emplace(op()); }
        F op;
        std::optional<R> result;
    };
    auto job = std::make_shared<Typed>(std::move(op));
    {
        std::lock_guard lock(_mutex);
        if (_stop) throw StorageError("database: closing");
        _queue.push_back(job);
    }
    _wake.notify_one();
    // Every batch's callers sleep on one counter, so the writer wakes them all with one call.
    for (int seen = _batchesDone.load(); !job->ready.load(std::memory_order_acquire);
         seen = _batchesDone.load())
        _batchesDone.wait(seen);
    if (job->failure) std::rethrow_exception(job->failure);
    return std::move(*job->result);
}

SqliteStorage::SqliteStorage(const std::string& path, bool create) {
    static_assert(std::size(kSql) == kCount, "one SQL text per statement");
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(path.c_str(), &_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = _db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc);
        sqlite3_close(_db);
        _db = nullptr;
        throw StorageError("cannot open the database " + path + ": " + why);
    }
    try {
        sqlite3_busy_timeout(_db, 5000);
        // WAL: one sync per commit (FULL), none of them a full rewrite of the file. A commit that
        // was answered is on the disk, so an answered credit or payout survives a power cut.
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=FULL");
        Exec("PRAGMA foreign_keys=ON");
        Exec(kLogBytesKept);
        // Every operation runs on this one connection, so no reader ever holds a checkpoint back:
        // each one copies the whole log and the next commit starts the log over.
        sqlite3_wal_autocheckpoint(_db, kCheckpointPages);
        Migrate();
        for (int i = 0; i < kCount; ++i)
            if (sqlite3_prepare_v3(_db, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &_stmts[i], nullptr) !=
                SQLITE_OK)
                Fail(std::string("preparing ") + kSql[i]);
    } catch (...) {
        for (auto*& s : _stmts) sqlite3_finalize(s);
        sqlite3_close(_db);
        throw;
    }
    _writer = std::thread([this] { WriterLoop(); });
}

void SqliteStorage::Migrate() {
    Exec("BEGIN IMMEDIATE");
    try {
        Exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
        int version = 0;
        {
            sqlite3_stmt* q = nullptr;
            if (sqlite3_prepare_v2(_db, "SELECT coalesce(max(version), 0) FROM schema_version", -1, &q,
                                   nullptr) != SQLITE_OK)
                Fail("reading the schema version");
            if (sqlite3_step(q) == SQLITE_ROW) version = sqlite3_column_int(q, 0);
            sqlite3_finalize(q);
        }
        if (version > SchemaVersion())
            throw StorageError("database: its schema is version " + std::to_string(version) +
                               ", newer than this server's " + std::to_string(SchemaVersion()));
        for (const Migration& m : Migrations())
            if (m.version > version) Exec(m.sqlite);
        if (version < SchemaVersion()) {
            Exec("DELETE FROM schema_version");
            Exec(("INSERT INTO schema_version(version) VALUES(" + std::to_string(SchemaVersion()) + ")")
                     .c_str());
        }
        Exec("COMMIT");
    } catch (...) {
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

SqliteStorage::~SqliteStorage() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    _writer.join();
    for (auto* s : _stmts) sqlite3_finalize(s);
    // The last connection to close checkpoints the whole log into the file.
    sqlite3_close(_db);
}

void SqliteStorage::WriterLoop() {
    while (true) {
        std::deque<std::shared_ptr<Job>> batch;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stop || !_queue.empty(); });
            if (_queue.empty()) return;  // stopping, and nothing is left to answer
            while (!_queue.empty() && batch.size() < kMaxBatch) {
                batch.push_back(std::move(_queue.front()));
                _queue.pop_front();
            }
        }
        RunBatch(batch);
    }
}

void SqliteStorage::RunBatch(std::deque<std::shared_ptr<Job>>& batch) {
    // The whole batch in one transaction. Should an operation fail, the batch is rolled back
    // and each operation runs again in a transaction of its own, so a failure stays with its
    // caller (rare enough that the happy path carries no savepoints).
    auto run = [this](auto first, auto last) {
        Statement(*this, kBegin).Run();
        try {
            for (auto it = first; it != last; ++it) (*it)->Run();
            Statement(*this, kCommit).Run();
        } catch (...) {
            if (!sqlite3_get_autocommit(_db)) {
                sqlite3_stmt* rollback = Prepared(kRollback);
                sqlite3_step(rollback);
                sqlite3_reset(rollback);
            }
            throw;
        }
    };
    try {
        run(batch.begin(), batch.end());
    } catch (...) {
        if (batch.size() == 1) {
            batch.front()->failure = std::current_exception();
        } else {
            for (auto it = batch.begin(); it != batch.end(); ++it) {
                try {
                    run(it, it + 1);
                } catch (...) {
                    (*it)->failure = std::current_exception();
                }
            }
        }
    }
    for (auto& job : batch) job->ready.store(true, std::memory_order_release);
    _batchesDone.fetch_add(1);
    _batchesDone.notify_all();
}

sqlite3_stmt* SqliteStorage::Prepared(Stmt s) {
    return _stmts[s];
}

void SqliteStorage::Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string why = err ? err : "unknown error";
        sqlite3_free(err);
        throw StorageError("database: " + why);
    }
}

void SqliteStorage::Fail(const std::string& what) {
    throw StorageError("database: " + std::string(sqlite3_errmsg(_db)) + " (" + what + ")");
}

void SqliteStorage::EnsurePlayer(const std::string& playerId, const std::string& gameId) {
    Statement(*this, kEnsurePlayer).Bind(1, playerId).Bind(2, gameId).Bind(3, Now()).Run();
}

PlayerState SqliteStorage::ReadState(const std::string& playerId) {
    PlayerState st;
    {
        Statement q(*this, kFigures);
        q.Bind(1, playerId);
        if (q.Step()) st.figures = {ClampToInt(q.Int(0)), ClampToInt(q.Int(1))};
    }
    {
        Statement q(*this, kBinding);
        q.Bind(1, playerId);
        st.bound = q.Step() && !q.IsNull(0);
    }
    Statement q(*this, kClaims);
    q.Bind(1, playerId);
    while (q.Step()) st.claimed.insert(static_cast<int>(q.Int(0)));
    return st;
}

PlayerState SqliteStorage::OpenPlayer(const std::string& playerId, const std::string& gameId) {
    return Submit([&] {
        EnsurePlayer(playerId, gameId);
        return ReadState(playerId);
    });
}

Figures SqliteStorage::GetFigures(const std::string& playerId) {
    return Submit([&] {
        Statement q(*this, kFigures);
        q.Bind(1, playerId);
        if (!q.Step()) return Figures{};
        return Figures{ClampToInt(q.Int(0)), ClampToInt(q.Int(1))};
    });
}

Figures SqliteStorage::CreditAdView(const std::string& playerId, int adType, const std::string& adInfoJson) {
    return Submit([&] {
        auto credit = [&]() -> std::optional<Figures> {
            Statement q(*this, kCredit);
            q.Bind(1, playerId);
            if (!q.Step()) return std::nullopt;
            Figures f{ClampToInt(q.Int(0)), ClampToInt(q.Int(1))};
            q.Run();
            return f;
        };
        // Players are made at connect; one made since (a database restored from a backup) is
        // still credited.
        std::optional<Figures> f = credit();
        if (!f) {
            EnsurePlayer(playerId, "");
            f = credit();
            if (!f) Fail("crediting a player that is not stored");
        }
        Statement(*this, kLogView)
            .Bind(1, playerId)
            .Bind(2, static_cast<long long>(adType))
            .Bind(3, adInfoJson)
            .Bind(4, Now())
            .Run();
        return *f;
    });
}

bool SqliteStorage::BindWeChat(const std::string& playerId, const std::string& openId,
                               const std::string& userId) {
    return Submit([&] {
        EnsurePlayer(playerId, "");
        {
            Statement q(*this, kOpenIdOwner);
            q.Bind(1, openId);
            if (q.Step() && q.Text(0) != playerId) return false;
        }
        {
            Statement q(*this, kBinding);
            q.Bind(1, playerId);
            if (q.Step() && !q.IsNull(0) && q.Text(0) != openId) return false;
        }
        Statement(*this, kBind).Bind(1, playerId).Bind(2, openId).Bind(3, userId).Run();
        return true;
    });
}

WithdrawOutcome SqliteStorage::Withdraw(
    const std::string& playerId, const Payout& payout,
    const std::function<std::optional<Refusal>(const PlayerState&)>& decide) {
    // The rules run inside the transaction: nothing can change between the check and the payout.
    return Submit([&] {
        EnsurePlayer(playerId, "");
        PlayerState st = ReadState(playerId);
        WithdrawOutcome out{decide(st), st.figures};
        if (out.refusal) return out;
        {
            Statement q(*this, kDeduct);
            q.Bind(1, playerId).Bind(2, static_cast<long long>(payout.coins));
            if (!q.Step()) Fail("deducting from a player that is not stored");
            out.figures = {ClampToInt(q.Int(0)), ClampToInt(q.Int(1))};
            q.Run();
        }
        Statement(*this, kLogWithdraw)
            .Bind(1, playerId)
            .Bind(2, static_cast<long long>(payout.tierId))
            .Bind(3, static_cast<long long>(payout.coins))
            .Bind(4, payout.rmb)
            .Bind(5, Now())
            .Run();
        return out;
    });
}

void SqliteStorage::RecordAuditReport(const std::string& content) {
    Submit([&] {
        Statement(*this, kLogAudit).Bind(1, content).Bind(2, Now()).Run();
        return true;
    });
}

void SqliteStorage::OpenSession(const std::string& tokenHash, const std::string& playerId,
                                const std::string& signKey, long long now) {
    Submit([&] {
        Statement(*this, kOpenSession)
            .Bind(1, tokenHash)
            .Bind(2, playerId)
            .Bind(3, signKey)
            .Bind(4, now)
            .Run();
        return true;
    });
}

std::optional<StoredSession> SqliteStorage::FindSession(const std::string& tokenHash, long long now,
                                                        long long usedSince) {
    return Submit([&]() -> std::optional<StoredSession> {
        StoredSession s;
        {
            Statement q(*this, kFindSession);
            q.Bind(1, tokenHash).Bind(2, usedSince);
            if (!q.Step()) return std::nullopt;
            s = {q.Text(0), q.Text(1)};
        }
        Statement(*this, kTouchSession).Bind(1, tokenHash).Bind(2, now).Run();
        return s;
    });
}

void SqliteStorage::DropSessions(long long usedSince) {
    Submit([&] {
        Statement(*this, kDropSessions).Bind(1, usedSince).Run();
        return true;
    });
}

std::vector<PendingPayout> SqliteStorage::PendingPayouts() {
    return Submit([&] {
        std::vector<PendingPayout> out;
        Statement q(*this, kPending);
        while (q.Step())
            out.push_back({q.Int(0), q.Text(1), ClampToInt(q.Int(2)), ClampToInt(q.Int(3)), q.Real(4),
                           q.Text(5), q.Int(6)});
        return out;
    });
}

MarkPaidResult SqliteStorage::MarkPaid(long long payoutId) {
    return Submit([&] {
        Statement(*this, kMarkPaid).Bind(1, payoutId).Bind(2, Now()).Run();
        if (sqlite3_changes(_db) == 1) return MarkPaidResult::Marked;
        Statement q(*this, kPayoutStatus);
        q.Bind(1, payoutId);
        return q.Step() ? MarkPaidResult::AlreadyPaid : MarkPaidResult::NotFound;
    });
}

void SqliteStorage::Ping() {
    Submit([&] {
        Statement(*this, kPing).Run();
        return true;
    });
}

}  // namespace srv
