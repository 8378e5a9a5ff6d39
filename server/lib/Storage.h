#pragma once
// What the server keeps per player, behind a small interface so that one SQLite file or a
// PostgreSQL database serve alike. Every operation is one transaction; implementations are safe
// to call from the HTTP threads at once. Failures of the database throw StorageError.
//
// What an answer promises: an operation that returned has been committed and synced to disk
// (SQLite: the write-ahead log is synced at every commit; PostgreSQL: synchronous_commit as the
// server is configured, "on" by default), so the answer the player got survives a power cut.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "lib/GameTables.h"
#include "lib/Reports.h"
#include "lib/Wire.h"

namespace srv {

class StorageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Payout {
    int tierId = 0;
    int coins = 0;
    double rmb = 0;
};

struct WithdrawOutcome {
    std::optional<Refusal> refusal;  // none: the payout was recorded as pending
    Figures figures;                 // after the claim (unchanged when refused)
};

// A session as stored: found by the hash of its token, never by the token itself.
struct StoredSession {
    std::string playerId;
    std::string signKey;
};

// A withdrawal waiting for the studio's payment process.
struct PendingPayout {
    long long id = 0;
    std::string playerId;
    int tierId = 0;
    int coins = 0;
    double rmb = 0;
    std::string openId;       // the WeChat account to pay
    long long createdAt = 0;  // Unix seconds
};

enum class MarkPaidResult { Marked, AlreadyPaid, NotFound };

// What a credit answers: the figures after it or, for a report whose id was credited before,
// the figures that first credit answered (and nothing credited).
struct Credit {
    Figures figures;
    bool replay = false;
};

class Storage {
  public:
    virtual ~Storage() = default;

    // The player's figures and binding; the player is made with zero figures on first sight.
    virtual PlayerState OpenPlayer(const std::string& playerId, const std::string& gameId) = 0;
    virtual Figures GetFigures(const std::string& playerId) = 0;
    // One coin and one count for a paid-out video; the advert information is kept as sent. A
    // report with an id is credited once: the id is kept with the credit and its figures in the
    // same transaction, and the same player's report with the same id is answered from them.
    virtual Credit CreditAdView(const std::string& playerId, int adType, const std::string& adInfoJson,
                                const ReportKey& report) = 0;
    // Binds a WeChat account. False when the player is bound to another account or the account
    // to another player; binding the same account again succeeds.
    virtual bool BindWeChat(const std::string& playerId, const std::string& openId,
                            const std::string& userId) = 0;
    // Reads the player's state, asks decide, and when it pays deducts the coins and records a
    // pending payout to the bound account, all in one transaction: a tier is never paid twice,
    // however many servers share the database.
    virtual WithdrawOutcome Withdraw(
        const std::string& playerId, const Payout& payout,
        const std::function<std::optional<Refusal>(const PlayerState&)>& decide) = 0;
    // Records an audit report; false when its id was recorded before (nothing is recorded again).
    // Audit reports come without a session: their ids are kept under the player "".
    virtual bool RecordAuditReport(const std::string& content, const ReportKey& report) = 0;

    // Sessions, shared by every server on the database. Times are Unix seconds, given by the
    // caller. Opening replaces the player's previous session.
    virtual void OpenSession(const std::string& tokenHash, const std::string& playerId,
                             const std::string& signKey, long long now) = 0;
    // The session when it was last used at or after usedSince, as committed (by any server)
    // before the call. Marks it used at now (when it was last marked in an earlier second)
    // without waiting for that: the mark goes with the next batch of changes, so it is committed
    // no later than the change the message itself makes. A mark lost in a power cut only
    // shortens the session's life by the time since its last one.
    virtual std::optional<StoredSession> FindSession(const std::string& tokenHash, long long now,
                                                     long long usedSince) = 0;
    // Forgets the sessions last used before usedSince.
    virtual void DropSessions(long long usedSince) = 0;

    // The withdrawals not yet paid, oldest first, and settling one of them.
    virtual std::vector<PendingPayout> PendingPayouts() = 0;
    virtual MarkPaidResult MarkPaid(long long payoutId) = 0;

    // A cheap read of the database; throws StorageError when it does not answer.
    virtual void Ping() = 0;
    // Returns once what was handed over without waiting (the marks of FindSession) is committed.
    virtual void Settle() = 0;
};

// A "postgresql://" (or "postgres://") connection URI opens PostgreSQL; anything else is the
// path of a SQLite file, made when missing unless create is false. The schema is created or
// brought up to date. Throws StorageError.
std::unique_ptr<Storage> OpenStorage(const std::string& db, bool create = true);
bool IsPostgresUri(const std::string& db);

}  // namespace srv
