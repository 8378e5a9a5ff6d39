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
    // kFindReport
    "SELECT ad_coin, ad_count FROM report_ids WHERE player_id = ?1 AND report_id = ?2",
    // kKeepReport
    "INSERT INTO report_ids(player_id, report_id, ad_coin, ad_count, at) VALUES(?1, ?2, ?3, ?4, ?5)",
    // kPruneReports: the oldest ones first, a bounded number of them
    "DELETE FROM report_ids WHERE (player_id, report_id) IN (SELECT player_id, report_id FROM report_ids "
    "WHERE at < ?1 ORDER BY at LIMIT ?2)",
    // kOpenSession: one session per player, so a new one takes the old one's place
    "INSERT INTO sessions(token_hash, player_id, sign_key, last_used) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(player_id) DO UPDATE SET token_hash = excluded.token_hash, sign_key = excluded.sign_key, "
    "last_used = excluded.last_used",
    // kFindSession
    "SELECT player_id, sign_key, last_used FROM sessions WHERE token_hash = ?1 AND last_used >= ?2",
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
    // kPing: reads the file itself, not only the connection
    "SELECT version FROM schema_version",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

// Read connections beside the writer; a read takes microseconds, so a few serve many callers.
constexpr size_t kReaders = 8;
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

// One connection and its statements, prepared on first use.
struct SqliteStorage::Conn {
    Conn(const std::string& path, int flags) {
        int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            sqlite3_close(db);
            throw StorageError("cannot open the database " + path + ": " + why);
        }
        sqlite3_busy_timeout(db, 5000);
    }
    ~Conn() {
        for (auto* s : stmts) sqlite3_finalize(s);
        // The last connection to close checkpoints the whole log into the file.
        sqlite3_close(db);
    }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;

    sqlite3_stmt* Prepared(Stmt s) {
        if (!stmts[s] &&
            sqlite3_prepare_v3(db, kSql[s], -1, SQLITE_PREPARE_PERSISTENT, &stmts[s], nullptr) != SQLITE_OK)
            Fail(std::string("preparing ") + kSql[s]);
        return stmts[s];
    }
    void Exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string why = err ? err : "unknown error";
            sqlite3_free(err);
            throw StorageError("database: " + why);
        }
    }
    [[noreturn]] void Fail(const std::string& what) {
        throw StorageError("database: " + std::string(sqlite3_errmsg(db)) + " (" + what + ")");
    }

    sqlite3* db = nullptr;
    sqlite3_stmt* stmts[kCount] = {};
};

// One use of a prepared statement: binds, steps, and resets it when the scope ends.
class SqliteStorage::Statement {
  public:
    Statement(Conn& c, Stmt s) : _c(c), _s(c.Prepared(s)) {}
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
        _c.Fail(sqlite3_sql(_s));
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
        if (rc != SQLITE_OK) _c.Fail("binding a value");
    }
    Conn& _c;
    sqlite3_stmt* _s;
};

// One caller's operation. Shared by the caller and the batch, so neither side's release can pull
// it from under the other.
struct SqliteStorage::Job {
    virtual ~Job() = default;
    virtual void Run() = 0;  // inside the batch's transaction; may throw
    std::exception_ptr failure;
};

// What the writer takes at once: everything handed over since it took the last one. Its callers
// wait on its own flag, so a finished batch wakes its own callers and no one else.
struct SqliteStorage::Batch {
    Batch() { jobs.reserve(256); }
    std::vector<std::shared_ptr<Job>> jobs;
    // An int, which the library waits on with the system's own wait on that address (a futex), where
    // a bool would share a lock and a condition with unrelated waiters.
    std::atomic<int> done{0};
};

std::shared_ptr<SqliteStorage::Batch> SqliteStorage::Enqueue(std::shared_ptr<Job> job) {
    bool first;
    std::shared_ptr<Batch> batch;
    {
        std::lock_guard lock(_mutex);
        if (_stop) throw StorageError("database: closing");
        first = _open->jobs.empty();
        _open->jobs.push_back(std::move(job));
        batch = _open;
    }
    if (first) _wake.notify_one();  // the writer sleeps only while nothing is waiting
    return batch;
}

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
    std::shared_ptr<Batch> batch = Enqueue(job);
    batch->done.wait(0, std::memory_order_acquire);
    if (job->failure) std::rethrow_exception(job->failure);
    return std::move(*job->result);
}

template <class F>
void SqliteStorage::Post(F op) {
    struct Typed : Job {
        explicit Typed(F f) : op(std::move(f)) {}
        void Run() override { op(); }
        F op;
    };
    Enqueue(std::make_shared<Typed>(std::move(op)));
}

std::unique_ptr<SqliteStorage::Conn> SqliteStorage::OpenReader() {
    auto c = std::make_unique<Conn>(_path, SQLITE_OPEN_READWRITE);
    c->Exec("PRAGMA query_only=ON");
    return c;
}

template <class F>
auto SqliteStorage::Read(F op) -> decltype(op(std::declval<Conn&>())) {
    std::unique_ptr<Conn> c;
    {
        std::unique_lock lock(_readMutex);
        _readerFree.wait(lock, [this] { return !_readers.empty() || _readersOpen < kReaders; });
        if (!_readers.empty()) {
            c = std::move(_readers.back());
            _readers.pop_back();
        } else {
            ++_readersOpen;
        }
    }
    // Back to the idle ones however op ends (a failed statement leaves the connection usable).
    struct Lease {
        SqliteStorage& store;
        std::unique_ptr<Conn>& c;
        ~Lease() {
            {
                std::lock_guard lock(store._readMutex);
                if (c)
                    store._readers.push_back(std::move(c));
                else
                    --store._readersOpen;
            }
            store._readerFree.notify_one();
        }
    } lease{*this, c};
    if (!c) c = OpenReader();
    return op(*c);
}

SqliteStorage::SqliteStorage(const std::string& path, bool create)
    : _path(path), _open(std::make_shared<Batch>()) {
    static_assert(std::size(kSql) == kCount, "one SQL text per statement");
    // SQLite counts the memory it holds under one lock of the whole process, which every
    // allocation of every connection takes: the writer and the readers would queue on it. The
    // count is of no use here. (Only possible before SQLite's first use in the process; later it
    // is refused and the count stays, which costs speed only.)
    static std::once_flag noMemoryCount;
    std::call_once(noMemoryCount, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    _w = std::make_unique<Conn>(path, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0));
    // WAL: one sync per commit (FULL), none of them a full rewrite of the file. A commit that
    // was answered is on the disk, so an answered credit or payout survives a power cut.
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    Exec("PRAGMA foreign_keys=ON");
    Exec(kLogBytesKept);
    // Readers hold a checkpoint back only while they read (microseconds), so each one copies the
    // log up to the last commit and a later commit starts the log over.
    sqlite3_wal_autocheckpoint(_w->db, kCheckpointPages);
    Migrate();
    for (int i = 0; i < kCount; ++i) _w->Prepared(static_cast<Stmt>(i));
    _writer = std::thread([this] { WriterLoop(); });
}

void SqliteStorage::Migrate() {
    Exec("BEGIN IMMEDIATE");
    try {
        Exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
        int version = 0;
        {
            sqlite3_stmt* q = nullptr;
            if (sqlite3_prepare_v2(_w->db, "SELECT coalesce(max(version), 0) FROM schema_version", -1, &q,
                                   nullptr) != SQLITE_OK)
                _w->Fail("reading the schema version");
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
        sqlite3_exec(_w->db, "ROLLBACK", nullptr, nullptr, nullptr);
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
    _readers.clear();  // before the writer's, whose close then checkpoints the whole log
    _w.reset();
}

void SqliteStorage::WriterLoop() {
    // Forgetting old report ids rides with a batch, in its transaction, so it costs no sync of
    // its own; nobody waits for it.
    struct Prune : Job {
        Prune(SqliteStorage& s, long long before) : store(s), before(before) {}
        void Run() override {
            Statement(*store._w, kPruneReports)
                .Bind(1, before)
                .Bind(2, static_cast<long long>(kPruneRows))
                .Run();
            forgotten = sqlite3_changes(store._w->db);
        }
        SqliteStorage& store;
        long long before;
        long long forgotten = 0;
    };
    while (true) {
        auto fresh = std::make_shared<Batch>();
        std::shared_ptr<Batch> batch;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stop || !_open->jobs.empty(); });
            if (_open->jobs.empty()) return;  // stopping, and nothing is left to answer
            batch = std::exchange(_open, std::move(fresh));
        }
        std::shared_ptr<Prune> prune;
        if (auto before = _prune.Claim()) {
            prune = std::make_shared<Prune>(*this, *before);
            batch->jobs.push_back(prune);
        }
        RunBatch(batch->jobs);
        if (prune) _prune.Done(prune->failure ? 0 : prune->forgotten);
        _waker.Wake(batch, &batch->done);
    }
}

void SqliteStorage::RunBatch(std::vector<std::shared_ptr<Job>>& batch) {
    // The whole batch in one transaction. Should an operation fail, the batch is rolled back
    // and each operation runs again in a transaction of its own, so a failure stays with its
    // caller (rare enough that the happy path carries no savepoints).
    auto run = [this](auto first, auto last) {
        Statement(*_w, kBegin).Run();
        try {
            for (auto it = first; it != last; ++it) (*it)->Run();
            Statement(*_w, kCommit).Run();
        } catch (...) {
            if (!sqlite3_get_autocommit(_w->db)) {
                sqlite3_stmt* rollback = _w->Prepared(kRollback);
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
}

void SqliteStorage::Exec(const char* sql) {
    _w->Exec(sql);
}

void SqliteStorage::EnsurePlayer(const std::string& playerId, const std::string& gameId) {
    Statement(*_w, kEnsurePlayer).Bind(1, playerId).Bind(2, gameId).Bind(3, Now()).Run();
}

PlayerState SqliteStorage::ReadState(const std::string& playerId) {
    PlayerState st;
    {
        Statement q(*_w, kFigures);
        q.Bind(1, playerId);
        if (q.Step()) st.figures = {ClampToInt(q.Int(0)), ClampToInt(q.Int(1))};
    }
    {
        Statement q(*_w, kBinding);
        q.Bind(1, playerId);
        st.bound = q.Step() && !q.IsNull(0);
    }
    Statement q(*_w, kClaims);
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
    return Read([&](Conn& c) {
        Statement q(c, kFigures);
        q.Bind(1, playerId);
        if (!q.Step()) return Figures{};
        return Figures{ClampToInt(q.Int(0)), ClampToInt(q.Int(1))};
    });
}

std::optional<Figures> SqliteStorage::FindReport(const std::string& playerId, const std::string& reportId) {
    Statement q(*_w, kFindReport);
    q.Bind(1, playerId).Bind(2, reportId);
    if (!q.Step()) return std::nullopt;
    return Figures{ClampToInt(q.Int(0)), ClampToInt(q.Int(1))};
}

void SqliteStorage::KeepReport(const std::string& playerId, const ReportKey& report,
                               const Figures& answered) {
    Statement(*_w, kKeepReport)
        .Bind(1, playerId)
        .Bind(2, report.id)
        .Bind(3, static_cast<long long>(answered.adCoin))
        .Bind(4, static_cast<long long>(answered.adCount))
        .Bind(5, report.at)
        .Run();
}

Credit SqliteStorage::CreditAdView(const std::string& playerId, int adType, const std::string& adInfoJson,
                                   const ReportKey& report) {
    if (!report.id.empty()) _prune.Saw(report.at);
    // One writer runs the batch's jobs in order, so a report's copy in the same batch as the
    // report itself finds its id like one in a later batch does.
    return Submit([&]() -> Credit {
        if (!report.id.empty())
            if (std::optional<Figures> first = FindReport(playerId, report.id)) return {*first, true};
        auto credit = [&]() -> std::optional<Figures> {
            Statement q(*_w, kCredit);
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
            if (!f) _w->Fail("crediting a player that is not stored");
        }
        Statement(*_w, kLogView)
            .Bind(1, playerId)
            .Bind(2, static_cast<long long>(adType))
            .Bind(3, adInfoJson)
            .Bind(4, Now())
            .Run();
        if (!report.id.empty()) KeepReport(playerId, report, *f);
        return {*f, false};
    });
}

bool SqliteStorage::BindWeChat(const std::string& playerId, const std::string& openId,
                               const std::string& userId) {
    return Submit([&] {
        EnsurePlayer(playerId, "");
        {
            Statement q(*_w, kOpenIdOwner);
            q.Bind(1, openId);
            if (q.Step() && q.Text(0) != playerId) return false;
        }
        {
            Statement q(*_w, kBinding);
            q.Bind(1, playerId);
            if (q.Step() && !q.IsNull(0) && q.Text(0) != openId) return false;
        }
        Statement(*_w, kBind).Bind(1, playerId).Bind(2, openId).Bind(3, userId).Run();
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
            Statement q(*_w, kDeduct);
            q.Bind(1, playerId).Bind(2, static_cast<long long>(payout.coins));
            if (!q.Step()) _w->Fail("deducting from a player that is not stored");
            out.figures = {ClampToInt(q.Int(0)), ClampToInt(q.Int(1))};
            q.Run();
        }
        Statement(*_w, kLogWithdraw)
            .Bind(1, playerId)
            .Bind(2, static_cast<long long>(payout.tierId))
            .Bind(3, static_cast<long long>(payout.coins))
            .Bind(4, payout.rmb)
            .Bind(5, Now())
            .Run();
        return out;
    });
}

bool SqliteStorage::RecordAuditReport(const std::string& content, const ReportKey& report) {
    if (!report.id.empty()) _prune.Saw(report.at);
    return Submit([&] {
        if (!report.id.empty()) {
            if (FindReport("", report.id)) return false;
            KeepReport("", report, {});
        }
        Statement(*_w, kLogAudit).Bind(1, content).Bind(2, Now()).Run();
        return true;
    });
}

void SqliteStorage::OpenSession(const std::string& tokenHash, const std::string& playerId,
                                const std::string& signKey, long long now) {
    Submit([&] {
        Statement(*_w, kOpenSession).Bind(1, tokenHash).Bind(2, playerId).Bind(3, signKey).Bind(4, now).Run();
        return true;
    });
}

std::optional<StoredSession> SqliteStorage::FindSession(const std::string& tokenHash, long long now,
                                                        long long usedSince) {
    std::optional<StoredSession> found;
    long long lastUsed = 0;
    Read([&](Conn& c) {
        Statement q(c, kFindSession);
        q.Bind(1, tokenHash).Bind(2, usedSince);
        if (!q.Step()) return false;
        found = StoredSession{q.Text(0), q.Text(1)};
        lastUsed = q.Int(2);
        return true;
    });
    // The mark rides with the writer's next batch, which is the message's own when it makes a
    // change; nobody waits for it. Its failure (the database failing the batch) costs nothing but
    // the mark itself, and the message's own change fails and is answered as such.
    if (found && lastUsed < now)
        Post([this, tokenHash, now] { Statement(*_w, kTouchSession).Bind(1, tokenHash).Bind(2, now).Run(); });
    return found;
}

void SqliteStorage::DropSessions(long long usedSince) {
    Submit([&] {
        Statement(*_w, kDropSessions).Bind(1, usedSince).Run();
        return true;
    });
}

std::vector<PendingPayout> SqliteStorage::PendingPayouts() {
    return Read([&](Conn& c) {
        std::vector<PendingPayout> out;
        Statement q(c, kPending);
        while (q.Step())
            out.push_back({q.Int(0), q.Text(1), ClampToInt(q.Int(2)), ClampToInt(q.Int(3)), q.Real(4),
                           q.Text(5), q.Int(6)});
        return out;
    });
}

MarkPaidResult SqliteStorage::MarkPaid(long long payoutId) {
    return Submit([&] {
        Statement(*_w, kMarkPaid).Bind(1, payoutId).Bind(2, Now()).Run();
        if (sqlite3_changes(_w->db) == 1) return MarkPaidResult::Marked;
        Statement q(*_w, kPayoutStatus);
        q.Bind(1, payoutId);
        return q.Step() ? MarkPaidResult::AlreadyPaid : MarkPaidResult::NotFound;
    });
}

void SqliteStorage::Ping() {
    Read([&](Conn& c) {
        Statement q(c, kPing);
        if (!q.Step()) c.Fail("the schema version is missing");
        return true;
    });
}

size_t SqliteStorage::waiting() {
    std::lock_guard lock(_mutex);
    return _open->jobs.size();
}

void SqliteStorage::Settle() {
    // One writer, batches in order: once a batch handed over now is committed, so is all before.
    Submit([] { return true; });
}

}  // namespace srv
