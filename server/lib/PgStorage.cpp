#include "lib/PgStorage.h"

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <limits>

#include "lib/Migrations.h"

namespace srv {
namespace {

enum Stmt {
    kEnsurePlayer,
    kFigures,
    kLockState,
    kClaims,
    kCredit,
    kLockCredited,
    kCreditMany,
    kOpenIdOwner,
    kLockBinding,
    kBind,
    kDeduct,
    kLogWithdraw,
    kLogAudit,
    kFindReport,
    kKeepReport,
    kPruneReports,
    kOpenSession,
    kFindSession,
    kTouchSession,
    kDropSessions,
    kPending,
    kMarkPaid,
    kPayoutStatus,
    kPing,
    kCount
};

// The text of each prepared statement, by the Stmt enumerator of the same position. The casts
// fix each parameter's type rather than leaving it to inference.
constexpr const char* kSql[] = {
    // kEnsurePlayer
    "INSERT INTO players(player_id, game_id, created_at, seen_at) VALUES($1::text, $2::text, $3::bigint, "
    "$3::bigint) ON CONFLICT(player_id) DO UPDATE SET seen_at = $3::bigint, "
    "game_id = CASE WHEN $2::text = '' THEN players.game_id ELSE $2::text END",
    // kFigures
    "SELECT ad_coin, ad_count FROM players WHERE player_id = $1::text",
    // kLockState: a claim holds its player's row until it commits, so claims of one player queue
    "SELECT ad_coin, ad_count, open_id IS NOT NULL FROM players WHERE player_id = $1::text FOR UPDATE",
    // kClaims
    "SELECT tier_id FROM withdrawals WHERE player_id = $1::text",
    // kCredit: the credit, its record and its report's id in one statement, so one round trip. A
    // report whose id is kept is answered from it and credits nothing. (An id kept by a
    // transaction that commits while this one waits for the player's row is not seen by this
    // statement: the key of report_ids then refuses it, and its next attempt finds the id.)
    "WITH stored AS (SELECT ad_coin, ad_count FROM report_ids WHERE player_id = $1::text "
    "AND report_id = $5::text AND $5::text <> ''), "
    "credited AS (UPDATE players SET ad_coin = LEAST(ad_coin + 1, 2147483647), "
    "ad_count = LEAST(ad_count + 1, 2147483647) WHERE player_id = $1::text AND NOT EXISTS (SELECT 1 FROM "
    "stored) "
    "RETURNING player_id, ad_coin, ad_count), "
    "logged AS (INSERT INTO ad_views(player_id, ad_type, ad_info, at) "
    "SELECT player_id, $2::integer, $3::text, $4::bigint FROM credited), "
    "reported AS (INSERT INTO report_ids(player_id, report_id, ad_coin, ad_count, at) "
    "SELECT player_id, $5::text, ad_coin, ad_count, $6::bigint FROM credited WHERE $5::text <> '') "
    "SELECT ad_coin, ad_count, false FROM credited UNION ALL SELECT ad_coin, ad_count, true FROM stored",
    // kLockCredited: a batch's credited players, locked in the order every batch takes them
    "SELECT 1 FROM players WHERE player_id = ANY($1::text[]) ORDER BY player_id COLLATE \"C\" FOR UPDATE",
    // kCreditMany: a batch of credits in one statement, its players' rows locked by the statement
    // before. A player's k-th credit of the batch is answered with the figures the row had when
    // this statement changed it, plus k: they come from the changed row, not from the statement's
    // snapshot, since a row the lock did not find (a player stored a moment later by a credit of
    // its own) may still be changed by another writer before this one (below the ceiling the row
    // holds before + n). The players that are not stored get no row, no credit and no record.
    // A report whose id is kept is answered from it and not credited; one that is in the batch
    // more than once is credited at its first place and its copies get the first one's answer.
    // (An id kept since the lock is refused by the key of report_ids, as in kCredit.)
    "WITH input AS (SELECT * FROM unnest($1::text[], $2::integer[], $3::text[], $5::text[], $6::bigint[]) "
    "WITH ORDINALITY AS i(player_id, ad_type, ad_info, report_id, report_at, ord)), "
    "stored AS (SELECT i.ord, r.ad_coin, r.ad_count FROM input i JOIN report_ids r "
    "ON r.player_id = i.player_id AND r.report_id = i.report_id WHERE i.report_id <> ''), "
    "fresh AS (SELECT * FROM input i WHERE NOT EXISTS (SELECT 1 FROM stored s WHERE s.ord = i.ord) "
    "AND NOT EXISTS (SELECT 1 FROM input e WHERE e.report_id <> '' AND e.player_id = i.player_id "
    "AND e.report_id = i.report_id AND e.ord < i.ord)), "
    "counts AS (SELECT player_id, count(*) AS n FROM fresh GROUP BY player_id), "
    "old AS (SELECT player_id, ad_coin, ad_count FROM players WHERE player_id IN (SELECT player_id FROM "
    "counts)), "
    "credited AS (UPDATE players p SET ad_coin = LEAST(p.ad_coin + c.n, 2147483647), "
    "ad_count = LEAST(p.ad_count + c.n, 2147483647) FROM counts c WHERE p.player_id = c.player_id "
    "RETURNING p.player_id, p.ad_coin, p.ad_count), "
    "logged AS (INSERT INTO ad_views(player_id, ad_type, ad_info, at) "
    "SELECT f.player_id, f.ad_type, f.ad_info, $4::bigint FROM fresh f JOIN credited USING (player_id) "
    "ORDER BY f.ord), "
    "answered AS (SELECT f.ord, f.player_id, f.report_id, f.report_at, "
    "CASE WHEN cr.ad_coin < 2147483647 THEN cr.ad_coin - c.n + row_number() OVER w "
    "ELSE LEAST(o.ad_coin + row_number() OVER w, 2147483647) END AS ad_coin, "
    "CASE WHEN cr.ad_count < 2147483647 THEN cr.ad_count - c.n + row_number() OVER w "
    "ELSE LEAST(o.ad_count + row_number() OVER w, 2147483647) END AS ad_count "
    "FROM fresh f JOIN counts c USING (player_id) JOIN old o USING (player_id) "
    "JOIN credited cr USING (player_id) "
    "WINDOW w AS (PARTITION BY f.player_id ORDER BY f.ord)), "
    "reported AS (INSERT INTO report_ids(player_id, report_id, ad_coin, ad_count, at) "
    "SELECT player_id, report_id, ad_coin, ad_count, report_at FROM answered WHERE report_id <> '') "
    "SELECT ord, ad_coin, ad_count, false FROM answered "
    "UNION ALL SELECT ord, ad_coin, ad_count, true FROM stored "
    "UNION ALL SELECT i.ord, a.ad_coin, a.ad_count, true FROM input i JOIN answered a "
    "ON a.player_id = i.player_id AND a.report_id = i.report_id AND a.ord < i.ord WHERE i.report_id <> ''",
    // kOpenIdOwner
    "SELECT player_id FROM players WHERE open_id = $1::text",
    // kLockBinding
    "SELECT open_id FROM players WHERE player_id = $1::text FOR UPDATE",
    // kBind
    "UPDATE players SET open_id = $2::text, user_id = $3::text WHERE player_id = $1::text",
    // kDeduct
    "UPDATE players SET ad_coin = ad_coin - $2::bigint WHERE player_id = $1::text RETURNING ad_coin, "
    "ad_count",
    // kLogWithdraw
    "INSERT INTO withdrawals(player_id, tier_id, coins, rmb, open_id, created_at) "
    "SELECT player_id, $2::integer, $3::bigint, $4::double precision, open_id, $5::bigint FROM players "
    "WHERE player_id = $1::text",
    // kLogAudit
    "INSERT INTO audit_reports(content, at) VALUES($1::text, $2::bigint)",
    // kFindReport
    "SELECT ad_coin, ad_count FROM report_ids WHERE player_id = $1::text AND report_id = $2::text",
    // kKeepReport
    "INSERT INTO report_ids(player_id, report_id, ad_coin, ad_count, at) VALUES($1::text, $2::text, "
    "$3::bigint, $4::bigint, $5::bigint)",
    // kPruneReports: the oldest ones first, a bounded number, none another writer is forgetting
    "DELETE FROM report_ids WHERE ctid = ANY(ARRAY(SELECT ctid FROM report_ids WHERE at < $1::bigint "
    "ORDER BY at LIMIT $2::integer FOR UPDATE SKIP LOCKED))",
    // kOpenSession: one session per player, so a new one takes the old one's place
    "INSERT INTO sessions(token_hash, player_id, sign_key, last_used) VALUES($1::text, $2::text, $3::text, "
    "$4::bigint) ON CONFLICT(player_id) DO UPDATE SET token_hash = excluded.token_hash, "
    "sign_key = excluded.sign_key, last_used = excluded.last_used",
    // kFindSession
    "SELECT player_id, sign_key, last_used FROM sessions WHERE token_hash = $1::text "
    "AND last_used >= $2::bigint",
    // kTouchSession: written at most once a second per session
    "UPDATE sessions SET last_used = $2::bigint WHERE token_hash = $1::text AND last_used < $2::bigint",
    // kDropSessions
    "DELETE FROM sessions WHERE last_used < $1::bigint",
    // kPending
    "SELECT payout_id, player_id, tier_id, coins, rmb, open_id, created_at FROM withdrawals "
    "WHERE status = 'pending' ORDER BY payout_id",
    // kMarkPaid
    "UPDATE withdrawals SET status = 'paid', paid_at = $2::bigint WHERE payout_id = $1::bigint "
    "AND status = 'pending'",
    // kPayoutStatus
    "SELECT status FROM withdrawals WHERE payout_id = $1::bigint",
    // kPing
    "SELECT 1",
};
static_assert(std::size(kSql) == kCount, "one SQL text per statement");

// Transactions that lost a race are run again: serialization failures, deadlocks, and a unique
// key taken by a transaction that committed first (the next attempt sees its row).
constexpr int kAttempts = 3;
bool Retryable(const std::string& sqlstate) {
    return sqlstate == "40001" || sqlstate == "40P01" || sqlstate == "23505";
}

// The order key of a change to a player's session. Batches take every row of players before any
// row of sessions (and each table's rows in player order), so two batches never wait on each
// other in a circle, whichever of a player's rows they touch. (Strings compare as unsigned bytes.)
std::string SessionKey(const std::string& playerId) {
    return "\xff" + playerId;
}

// Serialises migrations of several servers starting at once on one database.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7403911)";

int ClampToInt(long long v) {
    return static_cast<int>(
        std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

long long Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A failure with the SQLSTATE the server gave, for the retry decision.
class PgError : public StorageError {
  public:
    PgError(const std::string& what, std::string sqlstate)
        : StorageError(what), sqlstate(std::move(sqlstate)) {}
    std::string sqlstate;
};

// A statement parameter, always sent as text.
struct Param {
    Param(const std::string& s) : text(s) {}  // NOLINT: implicit on purpose
    Param(long long v) : text(std::to_string(v)) {}
    Param(int v) : text(std::to_string(v)) {}
    Param(double v) {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, v);  // shortest text that reads back the same
        text.assign(buf, r.ptr);
    }
    std::string text;
};

// A text array parameter: {"a","b"} with quotes and backslashes escaped.
std::string TextArray(const std::vector<const std::string*>& items) {
    std::string out = "{";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += '"';
        for (char ch : *items[i]) {
            if (ch == '"' || ch == '\\') out += '\\';
            out += ch;
        }
        out += '"';
    }
    return out + "}";
}

// The rows of one statement's result.
class Rows {
  public:
    explicit Rows(PGresult* r) : _r(r) {}
    ~Rows() { PQclear(_r); }
    Rows(Rows&& o) noexcept : _r(o._r) { o._r = nullptr; }
    Rows& operator=(Rows&& o) noexcept {
        std::swap(_r, o._r);
        return *this;
    }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    int size() const { return PQntuples(_r); }
    bool empty() const { return size() == 0; }
    long long affected() const { return std::atoll(PQcmdTuples(_r)); }
    bool IsNull(int row, int col) const { return PQgetisnull(_r, row, col) != 0; }
    std::string Text(int row, int col) const {
        return std::string(PQgetvalue(_r, row, col), static_cast<size_t>(PQgetlength(_r, row, col)));
    }
    long long Int(int row, int col) const { return std::atoll(PQgetvalue(_r, row, col)); }
    double Real(int row, int col) const { return std::strtod(PQgetvalue(_r, row, col), nullptr); }
    bool Bool(int row, int col) const { return PQgetvalue(_r, row, col)[0] == 't'; }

  private:
    PGresult* _r;
};

}  // namespace

class PgStorage::Conn {
  public:
    explicit Conn(const std::string& uri) : _c(Open(uri)) {
        if (!_c) throw StorageError("database: out of memory connecting");
        if (PQstatus(_c) != CONNECTION_OK) {
            // libpq's message names the host and the user, never the password.
            std::string why = PQerrorMessage(_c);
            PQfinish(_c);
            throw StorageError("cannot connect to the database: " + Trim(why));
        }
        // Notices ("relation already exists, skipping") are not failures; they would only clutter
        // the server's output.
        PQsetNoticeProcessor(
            _c, [](void*, const char*) {}, nullptr);
    }
    ~Conn() { PQfinish(_c); }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;

    void Prepare() {
        for (int i = 0; i < kCount; ++i) {
            PGresult* r = PQprepare(_c, Name(i).c_str(), kSql[i], 0, nullptr);
            Check(r, PGRES_COMMAND_OK, kSql[i]);
        }
    }
    // A fixed text with no parameters (transaction control, the schema steps).
    void Exec(const char* sql) { Check(PQexec(_c, sql), PGRES_COMMAND_OK, sql); }
    Rows Query(const char* sql) { return Check(PQexec(_c, sql), PGRES_TUPLES_OK, sql); }

    Rows Run(int stmt, std::initializer_list<Param> params) {
        const char* values[8];
        size_t n = 0;
        for (const Param& p : params) values[n++] = p.text.c_str();
        PGresult* r =
            PQexecPrepared(_c, Name(stmt).c_str(), static_cast<int>(n), values, nullptr, nullptr, 0);
        ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        return Check(r, st == PGRES_TUPLES_OK ? PGRES_TUPLES_OK : PGRES_COMMAND_OK, kSql[stmt]);
    }

    // Pipelines: statements sent one after another without waiting, their results read after.
    void EnterPipeline() {
        if (PQenterPipelineMode(_c) != 1) Lost("entering pipeline mode");
    }
    void ExitPipeline() { PQexitPipelineMode(_c); }
    void Send(int stmt, std::initializer_list<Param> params) {
        const char* values[8];
        size_t n = 0;
        for (const Param& p : params) values[n++] = p.text.c_str();
        if (PQsendQueryPrepared(_c, Name(stmt).c_str(), static_cast<int>(n), values, nullptr, nullptr, 0) !=
            1)
            Lost("sending a statement");
    }
    void SendText(const char* sql) {
        if (PQsendQueryParams(_c, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) != 1) Lost(sql);
    }
    void Sync() {
        if (PQpipelineSync(_c) != 1) Lost("ending a pipeline");
    }
    // The next statement's result (nullptr: the connection failed), with the separator after it.
    PGresult* Next() {
        PGresult* r = PQgetResult(_c);
        if (r && PQresultStatus(r) != PGRES_PIPELINE_SYNC) PQclear(PQgetResult(_c));
        return r;
    }
    [[noreturn]] void Lost(const char* what) {
        throw PgError("database: " + Trim(PQerrorMessage(_c)) + " (" + what + ")", "");
    }
    // Throws the failure a pipelined statement's result carries (the result stays the caller's).
    void CheckPipelined(const PGresult* r) {
        ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK || st == PGRES_PIPELINE_SYNC) return;
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        throw PgError("database: " + Trim(PQresultErrorMessage(r)) + " (a batch of credits)",
                      state ? state : "");
    }

    // Usable for the next caller: connected and outside any transaction.
    bool Reusable() const { return PQstatus(_c) == CONNECTION_OK && PQtransactionStatus(_c) == PQTRANS_IDLE; }
    void RollbackIfOpen() {
        if (PQstatus(_c) == CONNECTION_OK && PQtransactionStatus(_c) != PQTRANS_IDLE)
            PQclear(PQexec(_c, "ROLLBACK"));
    }

  private:
    // Defaults the URI may override: a server that does not answer fails a connect in 10 s
    // rather than the system's minutes, and the connections are named in pg_stat_activity.
    static PGconn* Open(const std::string& uri) {
        const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
        const char* values[] = {"10", "pintu-server", uri.c_str(), nullptr};
        return PQconnectdbParams(keys, values, 1);
    }
    static std::string Name(int i) { return "s" + std::to_string(i); }
    static std::string Trim(std::string s) {
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
        return s;
    }
    Rows Check(PGresult* r, ExecStatusType want, const char* sql) {
        Rows rows(r);
        if (r && PQresultStatus(r) == want) return rows;
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        std::string what = r ? PQresultErrorMessage(r) : PQerrorMessage(_c);
        std::string head(sql, std::min<size_t>(std::char_traits<char>::length(sql), 60));
        throw PgError("database: " + Trim(what) + " (" + head + ")", state ? state : "");
    }

    PGconn* _c;
};

// A connection lent from the pool for one operation; a broken one is closed instead of returned.
class PgStorage::Lease {
  public:
    explicit Lease(PgStorage& pool) : _pool(pool), _c(pool.Acquire()) {}
    ~Lease() { _pool.Release(std::move(_c)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Conn& operator*() { return *_c; }
    Conn* operator->() { return _c.get(); }

  private:
    PgStorage& _pool;
    std::unique_ptr<Conn> _c;
};

PgStorage::PgStorage(const std::string& uri, size_t poolSize, size_t writers)
    : _uri(uri), _poolSize(std::max<size_t>(poolSize, 1)), _pending(std::make_shared<Batch>()) {
    auto c = std::make_unique<Conn>(_uri);
    c->Exec("BEGIN");
    try {
        c->Query(kMigrationLock);
        c->Exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
        int version =
            static_cast<int>(c->Query("SELECT coalesce(max(version), 0) FROM schema_version").Int(0, 0));
        if (version > SchemaVersion())
            throw StorageError("database: its schema is version " + std::to_string(version) +
                               ", newer than this server's " + std::to_string(SchemaVersion()));
        for (const Migration& m : Migrations())
            if (m.version > version) c->Exec(m.postgres);
        if (version < SchemaVersion()) {
            c->Exec("DELETE FROM schema_version");
            c->Exec(("INSERT INTO schema_version(version) VALUES(" + std::to_string(SchemaVersion()) + ")")
                        .c_str());
        }
        c->Exec("COMMIT");
    } catch (...) {
        c->RollbackIfOpen();
        throw;
    }
    c->Prepare();
    _idle.push_back(std::move(c));
    _open = 1;
    for (size_t i = 0; i < std::max<size_t>(writers, 1); ++i) _writers.emplace_back([this] { WriterLoop(); });
}

PgStorage::~PgStorage() {
    {
        std::lock_guard lock(_queueMutex);
        _stop = true;
    }
    _work.notify_all();
    for (auto& w : _writers) w.join();
}

// One caller's change and, after the commit, its outcome.
struct PgStorage::Job {
    virtual ~Job() = default;
    virtual void Run(Conn& c) = 0;  // inside the batch's transaction; may throw
    // A job of one statement may travel in a pipeline with the rest of its batch: Send puts the
    // statement on the wire, Take reads its rows (false: it must run the ordinary way after all).
    virtual bool Pipelines() const { return false; }
    virtual CreditJob* AsCredit() { return nullptr; }
    virtual void Send(Conn&) {}
    virtual bool Take(const Rows&) { return false; }
    std::string key;
    std::exception_ptr failure;
    bool rerun = false;
};

// What one writer takes at once: everything handed over since a writer took the last one. Its
// callers wait on its own flag, so a finished batch wakes its own callers and no one else.
struct PgStorage::Batch {
    Batch() { jobs.reserve(256); }
    std::vector<std::shared_ptr<Job>> jobs;
    // An int, which the library waits on with the system's own wait on that address (a futex), where
    // a bool would share a lock and a condition with unrelated waiters.
    std::atomic<int> done{0};
};

template <class F>
auto PgStorage::Grouped(const std::string& key, F f) -> decltype(f(std::declval<Conn&>())) {
    using R = decltype(f(std::declval<Conn&>()));
    struct Typed : Job {
        explicit Typed(F fn) : fn(std::move(fn)) {}
        void Run(Conn& c) override { result.emplace(fn(c)); }
        F fn;
        std::optional<R> result;
    };
    auto job = std::make_shared<Typed>(std::move(f));
    job->key = key;
    Enqueue(job);
    return std::move(*job->result);
}

std::shared_ptr<PgStorage::Batch> PgStorage::Post(std::shared_ptr<Job> job) {
    bool first;
    std::shared_ptr<Batch> batch;
    {
        std::lock_guard lock(_queueMutex);
        if (_stop) throw StorageError("database: closing");
        first = _pending->jobs.empty();
        _pending->jobs.push_back(std::move(job));
        batch = _pending;
    }
    if (first) _work.notify_one();  // writers sleep only while nothing is waiting
    return batch;
}

void PgStorage::Enqueue(const std::shared_ptr<Job>& job) {
    std::shared_ptr<Batch> batch = Post(job);
    batch->done.wait(0, std::memory_order_acquire);
    if (job->failure) std::rethrow_exception(job->failure);
}

// A credit: one statement, so a batch of credits goes to the database in one round trip.
struct PgStorage::CreditJob : Job {
    CreditJob(const std::string& player, int type, const std::string& info, const ReportKey& report)
        : playerId(player), adType(type), adInfo(info), report(report) {
        key = playerId;
    }
    void Run(Conn& c) override {
        Rows r = c.Run(kCredit, {playerId, adType, adInfo, Now(), report.id, report.at});
        if (r.empty()) {
            // Players are made at connect; one made since (a database restored from a backup)
            // is still credited.
            c.Run(kEnsurePlayer, {playerId, std::string(), Now()});
            r = c.Run(kCredit, {playerId, adType, adInfo, Now(), report.id, report.at});
            if (r.empty()) throw StorageError("database: crediting a player that is not stored");
        }
        Take(r);
    }
    bool Pipelines() const override { return true; }
    CreditJob* AsCredit() override { return this; }
    void Send(Conn& c) override { c.Send(kCredit, {playerId, adType, adInfo, Now(), report.id, report.at}); }
    bool Take(const Rows& r) override {
        if (r.empty()) return false;
        figures = Figures{ClampToInt(r.Int(0, 0)), ClampToInt(r.Int(0, 1))};
        replay = r.Bool(0, 2);
        return true;
    }
    const std::string& playerId;
    int adType;
    const std::string& adInfo;
    const ReportKey& report;
    Figures figures;
    bool replay = false;
};

// Forgetting old report ids, which nobody waits for: a writer adds it to a batch when it is due.
// One statement, so it pipelines with credits.
struct PgStorage::PruneJob : Job {
    explicit PruneJob(long long before) : before(before) { key = "\xff\xff"; }
    void Run(Conn& c) override { forgotten = c.Run(kPruneReports, {before, kPruneRows}).affected(); }
    bool Pipelines() const override { return true; }
    void Send(Conn& c) override { c.Send(kPruneReports, {before, kPruneRows}); }
    bool Take(const Rows& r) override {
        forgotten = r.affected();
        return true;
    }
    long long before;
    long long forgotten = 0;
};

// A session's mark of use, which nobody waits for; one statement, so it pipelines with credits.
struct PgStorage::TouchJob : Job {
    TouchJob(const std::string& player, std::string hash, long long now)
        : tokenHash(std::move(hash)), now(now) {
        key = SessionKey(player);
    }
    void Run(Conn& c) override { c.Run(kTouchSession, {tokenHash, now}); }
    bool Pipelines() const override { return true; }
    void Send(Conn& c) override { c.Send(kTouchSession, {tokenHash, now}); }
    bool Take(const Rows&) override { return true; }
    std::string tokenHash;
    long long now;
};

bool PgStorage::RunPipelined(Conn& conn, std::vector<std::shared_ptr<Job>>& batch) {
    // The credits go as one statement (after the one that locks their players); the rest (the
    // marks of sessions) one statement each.
    std::vector<CreditJob*> credits;
    for (auto& job : batch)
        if (CreditJob* c = job->AsCredit()) credits.push_back(c);
    const bool together = credits.size() > 1;
    std::vector<Job*> single;
    for (auto& job : batch)
        if (!together || !job->AsCredit()) single.push_back(job.get());

    conn.EnterPipeline();
    std::vector<PGresult*> results;
    std::exception_ptr failure;
    try {
        conn.SendText("BEGIN");
        if (together) {
            std::vector<const std::string*> players, infos, reports;
            std::string types = "{", times = "{";
            for (CreditJob* c : credits) {
                players.push_back(&c->playerId);
                infos.push_back(&c->adInfo);
                reports.push_back(&c->report.id);
                types += (types.size() > 1 ? "," : "") + std::to_string(c->adType);
                times += (times.size() > 1 ? "," : "") + std::to_string(c->report.at);
            }
            std::string playerArray = TextArray(players);
            conn.Send(kLockCredited, {playerArray});
            conn.Send(kCreditMany,
                      {playerArray, types + "}", TextArray(infos), Now(), TextArray(reports), times + "}"});
        }
        for (Job* job : single) job->Send(conn);
        conn.SendText("COMMIT");
        conn.Sync();
        // BEGIN, the statements, COMMIT, the sync
        const size_t expected = 3 + (together ? 2 : 0) + single.size();
        for (size_t i = 0; i < expected; ++i) {
            PGresult* r = conn.Next();
            if (!r) conn.Lost("reading a pipeline");
            results.push_back(r);
        }
        for (PGresult* r : results) conn.CheckPipelined(r);
    } catch (...) {
        failure = std::current_exception();
    }
    conn.ExitPipeline();
    std::vector<Rows> rows;
    for (PGresult* r : results) rows.emplace_back(r);
    if (failure) {
        conn.RollbackIfOpen();
        std::rethrow_exception(failure);
    }
    // Committed. A credit of a player who is not stored got no row and runs again alone.
    bool all = true;
    size_t next = 1;
    if (together) {
        const Rows& answered = rows[2];
        std::vector<bool> got(credits.size(), false);
        for (int i = 0; i < answered.size(); ++i) {
            long long ord = answered.Int(i, 0);
            if (ord < 1 || ord > static_cast<long long>(credits.size())) continue;
            credits[ord - 1]->figures = {ClampToInt(answered.Int(i, 1)), ClampToInt(answered.Int(i, 2))};
            credits[ord - 1]->replay = answered.Bool(i, 3);
            got[ord - 1] = true;
        }
        for (size_t i = 0; i < credits.size(); ++i)
            if (!got[i]) {
                credits[i]->rerun = true;
                all = false;
            }
        next = 3;
    }
    for (Job* job : single)
        if (!job->Take(rows[next++])) {
            job->rerun = true;
            all = false;
        }
    return all;
}

void PgStorage::WriterLoop() {
    std::unique_ptr<Conn> conn;
    while (true) {
        auto fresh = std::make_shared<Batch>();
        std::shared_ptr<Batch> batch;
        {
            std::unique_lock lock(_queueMutex);
            _work.wait(lock, [this] { return _stop || !_pending->jobs.empty(); });
            if (_pending->jobs.empty()) return;  // stopping, and nothing is left to answer
            batch = std::exchange(_pending, std::move(fresh));
            ++_running;
        }
        // Forgetting old report ids rides with a batch, in its transaction.
        std::shared_ptr<PruneJob> prune;
        if (auto before = _prune.Claim()) {
            prune = std::make_shared<PruneJob>(*before);
            batch->jobs.push_back(prune);
        }
        RunBatch(conn, batch->jobs);
        if (prune) _prune.Done(prune->failure ? 0 : prune->forgotten);
        _waker.Wake(batch, &batch->done);
        std::lock_guard lock(_queueMutex);
        if (--_running == 0 && _pending->jobs.empty()) _settled.notify_all();
    }
}

size_t PgStorage::waiting() {
    std::lock_guard lock(_queueMutex);
    return _pending->jobs.size();
}

void PgStorage::Settle() {
    std::unique_lock lock(_queueMutex);
    _settled.wait(lock, [this] { return _running == 0 && _pending->jobs.empty(); });
}

void PgStorage::RunBatch(std::unique_ptr<Conn>& conn, std::vector<std::shared_ptr<Job>>& batch) {
    // Rows are locked in key order, the same in every batch, so two batches never wait on each other
    // in a circle.
    std::stable_sort(batch.begin(), batch.end(),
                     [](const auto& a, const auto& b) { return a->key < b->key; });
    auto connect = [&] {
        if (conn && conn->Reusable()) return;
        conn = std::make_unique<Conn>(_uri);
        conn->Prepare();
    };
    auto run = [&](auto first, auto last) {
        connect();
        conn->Exec("BEGIN");
        try {
            for (auto it = first; it != last; ++it) (*it)->Run(*conn);
            conn->Exec("COMMIT");
        } catch (...) {
            conn->RollbackIfOpen();
            throw;
        }
    };
    // What runs again alone below: the whole batch when its transaction failed, or the credits a
    // committed pipeline could not do.
    std::vector<std::shared_ptr<Job>> alone;
    bool pipelines = batch.size() > 1 &&
                     std::all_of(batch.begin(), batch.end(), [](const auto& j) { return j->Pipelines(); });
    try {
        if (pipelines) {
            connect();
            if (RunPipelined(*conn, batch)) return;
            for (auto& job : batch)
                if (job->rerun) alone.push_back(job);
        } else {
            run(batch.begin(), batch.end());
            return;
        }
    } catch (...) {
        // A connection lost on the way may have committed or not; running anything again could
        // count it twice, so every caller hears of the failure.
        if (!conn || !conn->Reusable()) {
            for (auto& job : batch) job->failure = std::current_exception();
            return;
        }
        alone = batch;
    }
    // One operation failed or the batch lost a race: each runs again alone, so a failure stays
    // with its caller, and one that lost a race gets a few more attempts.
    for (auto it = alone.begin(); it != alone.end(); ++it) {
        for (int attempt = 1;; ++attempt) {
            try {
                run(it, it + 1);
                break;
            } catch (const PgError& e) {
                if (attempt < kAttempts && Retryable(e.sqlstate) && conn && conn->Reusable()) continue;
                (*it)->failure = std::current_exception();
            } catch (...) {
                (*it)->failure = std::current_exception();
            }
            break;
        }
    }
}

std::unique_ptr<PgStorage::Conn> PgStorage::Acquire() {
    std::unique_lock lock(_mutex);
    _returned.wait(lock, [this] { return !_idle.empty() || _open < _poolSize; });
    if (!_idle.empty()) {
        auto c = std::move(_idle.back());
        _idle.pop_back();
        return c;
    }
    ++_open;
    lock.unlock();
    try {
        auto c = std::make_unique<Conn>(_uri);
        c->Prepare();
        return c;
    } catch (...) {
        lock.lock();
        --_open;
        lock.unlock();
        _returned.notify_one();
        throw;
    }
}

void PgStorage::Release(std::unique_ptr<Conn> c) {
    {
        std::lock_guard lock(_mutex);
        if (c && c->Reusable())
            _idle.push_back(std::move(c));
        else
            --_open;
    }
    _returned.notify_one();
}

template <class F>
auto PgStorage::Transact(F f) -> decltype(f(std::declval<Conn&>())) {
    for (int attempt = 1;; ++attempt) {
        Lease c(*this);
        try {
            c->Exec("BEGIN");
            auto result = f(*c);
            c->Exec("COMMIT");
            return result;
        } catch (const PgError& e) {
            c->RollbackIfOpen();
            if (attempt < kAttempts && Retryable(e.sqlstate)) continue;
            throw;
        } catch (...) {
            c->RollbackIfOpen();
            throw;
        }
    }
}

template <class F>
auto PgStorage::Single(F f) -> decltype(f(std::declval<Conn&>())) {
    Lease c(*this);
    return f(*c);
}

namespace {

PlayerState ReadState(PgStorage::Conn& c, const std::string& playerId, bool lock) {
    PlayerState st;
    Rows r = lock ? c.Run(kLockState, {playerId}) : c.Run(kFigures, {playerId});
    if (!r.empty()) {
        st.figures = {ClampToInt(r.Int(0, 0)), ClampToInt(r.Int(0, 1))};
        st.bound = lock && r.Bool(0, 2);
    }
    Rows claims = c.Run(kClaims, {playerId});
    for (int i = 0; i < claims.size(); ++i) st.claimed.insert(static_cast<int>(claims.Int(i, 0)));
    return st;
}

}  // namespace

PlayerState PgStorage::OpenPlayer(const std::string& playerId, const std::string& gameId) {
    return Grouped(playerId, [&](Conn& c) {
        c.Run(kEnsurePlayer, {playerId, gameId, Now()});
        return ReadState(c, playerId, true);
    });
}

Figures PgStorage::GetFigures(const std::string& playerId) {
    return Single([&](Conn& c) {
        Rows r = c.Run(kFigures, {playerId});
        if (r.empty()) return Figures{};
        return Figures{ClampToInt(r.Int(0, 0)), ClampToInt(r.Int(0, 1))};
    });
}

Credit PgStorage::CreditAdView(const std::string& playerId, int adType, const std::string& adInfoJson,
                               const ReportKey& report) {
    if (!report.id.empty()) _prune.Saw(report.at);
    auto job = std::make_shared<CreditJob>(playerId, adType, adInfoJson, report);
    Enqueue(job);
    return {job->figures, job->replay};
}

bool PgStorage::BindWeChat(const std::string& playerId, const std::string& openId,
                           const std::string& userId) {
    return Grouped(playerId, [&](Conn& c) {
        c.Run(kEnsurePlayer, {playerId, std::string(), Now()});
        Rows mine = c.Run(kLockBinding, {playerId});
        if (!mine.empty() && !mine.IsNull(0, 0) && mine.Text(0, 0) != openId) return false;
        Rows owner = c.Run(kOpenIdOwner, {openId});
        if (!owner.empty() && owner.Text(0, 0) != playerId) return false;
        // Two players binding one account at once: the second meets the unique key, and its
        // retry finds the account taken.
        c.Run(kBind, {playerId, openId, userId});
        return true;
    });
}

WithdrawOutcome PgStorage::Withdraw(const std::string& playerId, const Payout& payout,
                                    const std::function<std::optional<Refusal>(const PlayerState&)>& decide) {
    // The rules run inside the transaction, on the locked row: nothing can change between the
    // check and the payout, whichever server the replays reach.
    return Grouped(playerId, [&](Conn& c) {
        c.Run(kEnsurePlayer, {playerId, std::string(), Now()});
        PlayerState st = ReadState(c, playerId, true);
        WithdrawOutcome out{decide(st), st.figures};
        if (out.refusal) return out;
        Rows r = c.Run(kDeduct, {playerId, static_cast<long long>(payout.coins)});
        if (r.empty()) throw StorageError("database: deducting from a player that is not stored");
        out.figures = {ClampToInt(r.Int(0, 0)), ClampToInt(r.Int(0, 1))};
        c.Run(kLogWithdraw,
              {playerId, payout.tierId, static_cast<long long>(payout.coins), payout.rmb, Now()});
        return out;
    });
}

bool PgStorage::RecordAuditReport(const std::string& content, const ReportKey& report) {
    if (!report.id.empty()) _prune.Saw(report.at);
    // Two copies at once: the second one's id is refused by the key, and its next attempt finds it.
    return Grouped(std::string(), [&](Conn& c) {
        if (!report.id.empty()) {
            if (!c.Run(kFindReport, {std::string(), report.id}).empty()) return false;
            c.Run(kKeepReport, {std::string(), report.id, 0, 0, report.at});
        }
        c.Run(kLogAudit, {content, Now()});
        return true;
    });
}

void PgStorage::OpenSession(const std::string& tokenHash, const std::string& playerId,
                            const std::string& signKey, long long now) {
    Grouped(SessionKey(playerId), [&](Conn& c) {
        return c.Run(kOpenSession, {tokenHash, playerId, signKey, now});
    });
}

std::optional<StoredSession> PgStorage::FindSession(const std::string& tokenHash, long long now,
                                                    long long usedSince) {
    auto found = Single([&](Conn& c) -> std::optional<std::pair<StoredSession, long long>> {
        Rows r = c.Run(kFindSession, {tokenHash, usedSince});
        if (r.empty()) return std::nullopt;
        return std::pair{StoredSession{r.Text(0, 0), r.Text(0, 1)}, r.Int(0, 2)};
    });
    if (!found) return std::nullopt;
    // The mark rides with a writer's next batch, usually the message's own change's; nobody
    // waits for it.
    if (found->second < now) Post(std::make_shared<TouchJob>(found->first.playerId, tokenHash, now));
    return found->first;
}

void PgStorage::DropSessions(long long usedSince) {
    Single([&](Conn& c) { return c.Run(kDropSessions, {usedSince}); });
}

std::vector<PendingPayout> PgStorage::PendingPayouts() {
    return Single([&](Conn& c) {
        std::vector<PendingPayout> out;
        Rows r = c.Run(kPending, {});
        for (int i = 0; i < r.size(); ++i)
            out.push_back({r.Int(i, 0), r.Text(i, 1), ClampToInt(r.Int(i, 2)), ClampToInt(r.Int(i, 3)),
                           r.Real(i, 4), r.Text(i, 5), r.Int(i, 6)});
        return out;
    });
}

MarkPaidResult PgStorage::MarkPaid(long long payoutId) {
    return Transact([&](Conn& c) {
        if (c.Run(kMarkPaid, {payoutId, Now()}).affected() == 1) return MarkPaidResult::Marked;
        return c.Run(kPayoutStatus, {payoutId}).empty() ? MarkPaidResult::NotFound
                                                        : MarkPaidResult::AlreadyPaid;
    });
}

void PgStorage::Ping() {
    Single([&](Conn& c) { return c.Run(kPing, {}); });
}

}  // namespace srv
