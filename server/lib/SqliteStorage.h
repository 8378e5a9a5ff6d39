#pragma once
// Storage in one SQLite file in WAL mode, with group commit: the HTTP threads hand their changes
// to one writer thread, which runs everything that is waiting in one transaction and answers the
// callers after the commit has been synced. SQLite runs one writer at a time anyway; batching
// turns one commit (and one sync) per message into one per batch. Reads (a session's lookup, the
// figures, the pending payouts) go to a few connections of their own beside the writer, which WAL
// lets read at once while it writes, so they neither queue for the writer nor wait for a sync.
// The writer also checkpoints the log into the file once it has grown past a thousand pages, so
// the log stays a few megabytes however long the load lasts, and forgets report ids older than a
// week with its batches (see lib/Reports.h).
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/Storage.h"
#include "lib/Waker.h"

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
    Credit CreditAdView(const std::string& playerId, int adType, const std::string& adInfoJson,
                        const ReportKey& report) override;
    bool BindWeChat(const std::string& playerId, const std::string& openId,
                    const std::string& userId) override;
    WithdrawOutcome Withdraw(
        const std::string& playerId, const Payout& payout,
        const std::function<std::optional<Refusal>(const PlayerState&)>& decide) override;
    bool RecordAuditReport(const std::string& content, const ReportKey& report) override;
    void OpenSession(const std::string& tokenHash, const std::string& playerId, const std::string& signKey,
                     long long now) override;
    std::optional<StoredSession> FindSession(const std::string& tokenHash, long long now,
                                             long long usedSince) override;
    void DropSessions(long long usedSince) override;
    std::vector<PendingPayout> PendingPayouts() override;
    MarkPaidResult MarkPaid(long long payoutId) override;
    void Ping() override;
    void Settle() override;
    // Changes handed over that no writer has taken yet (a test holds the writer to fill a batch).
    size_t waiting();

  private:
    struct Conn;
    class Statement;
    struct Job;
    struct Batch;
    // Runs op in the writer's next batch and answers after its commit; Post does not wait.
    template <class F>
    auto Submit(F op) -> decltype(op());
    template <class F>
    void Post(F op);
    std::shared_ptr<Batch> Enqueue(std::shared_ptr<Job> job);
    // Runs op on one of the read connections.
    template <class F>
    auto Read(F op) -> decltype(op(std::declval<Conn&>()));
    std::unique_ptr<Conn> OpenReader();
    void WriterLoop();
    void RunBatch(std::vector<std::shared_ptr<Job>>& batch);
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
        kBegin,
        kCommit,
        kRollback,
        kCount
    };
    void Exec(const char* sql);
    void EnsurePlayer(const std::string& playerId, const std::string& gameId);
    PlayerState ReadState(const std::string& playerId);
    // The figures kept with the player's report id, if it is kept.
    std::optional<Figures> FindReport(const std::string& playerId, const std::string& reportId);
    void KeepReport(const std::string& playerId, const ReportKey& report, const Figures& answered);

    std::string _path;
    std::unique_ptr<Conn> _w;  // the writer's connection, used by the writer thread only

    std::mutex _mutex;  // guards _open and the stop flag
    std::condition_variable _wake;
    std::shared_ptr<Batch> _open;  // what the writer takes next
    bool _stop = false;
    Waker _waker;          // wakes a finished batch's callers
    PruneSchedule _prune;  // when the writer forgets old report ids
    std::thread _writer;

    std::mutex _readMutex;  // guards _readers and _readersOpen
    std::condition_variable _readerFree;
    std::vector<std::unique_ptr<Conn>> _readers;  // idle read connections
    size_t _readersOpen = 0;                      // idle or lent out
};

}  // namespace srv
