#pragma once
// Storage in one SQLite file in WAL mode, with group commit: the HTTP threads hand their
// operations to one writer thread, which runs everything that is waiting in one transaction and
// answers the callers after the commit has been synced. SQLite runs one writer at a time anyway;
// batching turns one commit (and one sync) per message into one per batch. The writer also
// checkpoints the log into the file once it has grown past a thousand pages, so the log stays a
// few megabytes however long the load lasts.
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "lib/Storage.h"

namespace srv {

class SqliteStorage : public Storage {
  public:
    // Opens (or, with create, makes) the file and brings its schema up to date; throws StorageError.
    explicit SqliteStorage(const std::string& path, bool create = true);
    ~SqliteStorage() override;
    SqliteStorage(const SqliteStorage&) = delete;
    SqliteStorage& operator=(const SqliteStorage&) = delete;

    PlayerState OpenPlayer(const std::string& playerId, const std::string& gameId) override;
    Figures GetFigures(const std::string& playerId) override;
    Figures CreditAdView(const std::string& playerId, int adType, const std::string& adInfoJson) override;
    bool BindWeChat(const std::string& playerId, const std::string& openId,
                    const std::string& userId) override;
    WithdrawOutcome Withdraw(
        const std::string& playerId, const Payout& payout,
        const std::function<std::optional<Refusal>(const PlayerState&)>& decide) override;
    void RecordAuditReport(const std::string& content) override;
    void OpenSession(const std::string& tokenHash, const std::string& playerId, const std::string& signKey,
                     long long now) override;
    std::optional<StoredSession> FindSession(const std::string& tokenHash, long long now,
                                             long long usedSince) override;
    void DropSessions(long long usedSince) override;
    std::vector<PendingPayout> PendingPayouts() override;
    MarkPaidResult MarkPaid(long long payoutId) override;
    void Ping() override;

  private:
    class Statement;
    struct Job;
    template <class F>
    auto Submit(F op) -> decltype(op());
    void WriterLoop();
    void RunBatch(std::deque<std::shared_ptr<Job>>& batch);
    void Migrate();
    enum Stmt {
        kEnsurePlayer,
        kFigures,
        kBinding,
        kClaims,
        kCredit,
        kLogView,
        kOpenIdOwner,
        kBind,
        kDeduct,
        kLogWithdraw,
        kLogAudit,
        kOpenSession,
        kFindSession,
        kTouchSession,
        kDropSessions,
        kPending,
        kMarkPaid,
        kPayoutStatus,
        kPing,
        kBegin,
        kCommit,
        kRollback,
        kCount
    };
    sqlite3_stmt* Prepared(Stmt s);
    void Exec(const char* sql);
    [[noreturn]] void Fail(const std::string& what);
    void EnsurePlayer(const std::string& playerId, const std::string& gameId);
    PlayerState ReadState(const std::string& playerId);

    sqlite3* _db = nullptr;
    sqlite3_stmt* _stmts[kCount] = {};

    std::mutex _mutex;  // guards the queue and the stop flag
    std::condition_variable _wake;
    std::deque<std::shared_ptr<Job>> _queue;
    bool _stop = false;
    std::atomic<int> _batchesDone{0};
    std::thread _writer;
};

}  // namespace srv
