#pragma once
// Storage in one SQLite file in WAL mode, with group commit: the worker threads hand their
// operations to one writer thread, which runs everything that is waiting in one transaction and
// answers the callers after the commit. SQLite runs one writer at a time anyway; batching turns one commit
// per message into one per batch. Checkpoints run on a thread of their own so that their syncs never hold up
// a commit.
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
    // Opens (or creates) the file and its schema; throws StorageError.
    explicit SqliteStorage(const std::string& path);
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

  private:
    class Statement;
    struct Job;
    template <class F>
    auto Submit(F op) -> decltype(op());
    void WriterLoop();
    void CheckpointLoop();
    void RunBatch(std::deque<std::shared_ptr<Job>>& batch);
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
    std::string _path;

    std::mutex _mutex;  // guards the queue and the stop flag
    std::condition_variable _wake;
    std::deque<std::shared_ptr<Job>> _queue;
    bool _stop = false;
    size_t _commitsSinceCheckpoint = 0;
    std::condition_variable _checkpointWake;
    std::atomic<int> _batchesDone{0};
    std::thread _writer;
    std::thread _checkpointer;
};

}  // namespace srv
