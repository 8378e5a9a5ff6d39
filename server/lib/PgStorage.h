#pragma once
// Storage in PostgreSQL through libpq, every statement prepared once per connection. Changes go
// through group commit: a few writer threads, each on a connection of its own, take everything
// that is waiting and run it in one transaction, so requests that arrived together share one
// commit and one sync of the database's log (and a player's many requests do not each wait for
// the last one's sync behind its row lock). A batch takes its players' rows in one order, then
// their sessions' rows in the same order, so batches never deadlock one another. Reads (a
// session's lookup among them) go straight to a small pool of connections; a session's mark of
// use is handed to the writers without a wait and travels with their next batch. Several
// servers may share the database: a claim locks its player's row for its transaction, and the
// (player, tier) key of withdrawals refuses a second payout of a tier outright; in the same way
// the (player, report id) key of report_ids refuses a second credit of one report.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/Storage.h"
#include "lib/Waker.h"

namespace srv {

class PgStorage : public Storage {
  public:
    // Connects (the URI as libpq reads it) and creates or migrates the schema; throws StorageError.
    explicit PgStorage(const std::string& uri, size_t poolSize = 16, size_t writers = 4);
    ~PgStorage() override;
    PgStorage(const PgStorage&) = delete;
    PgStorage& operator=(const PgStorage&) = delete;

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

    class Conn;  // one libpq connection and its prepared statements

  private:
    class Lease;
    struct Job;
    struct Batch;
    struct CreditJob;
    struct TouchJob;
    struct PruneJob;
    std::shared_ptr<Batch> Post(std::shared_ptr<Job> job);  // hands it to the writers; no wait
    void Enqueue(const std::shared_ptr<Job>& job);          // returns once it ran; rethrows its failure
    // Runs f(connection) in one of the writers' batches; key orders the batch (the player).
    template <class F>
    auto Grouped(const std::string& key, F f) -> decltype(f(std::declval<Conn&>()));
    void WriterLoop();
    void RunBatch(std::unique_ptr<Conn>& conn, std::vector<std::shared_ptr<Job>>& batch);
    // The batch in one round trip; false when some jobs (marked rerun) must run again alone.
    bool RunPipelined(Conn& conn, std::vector<std::shared_ptr<Job>>& batch);
    template <class F>
    auto Transact(F f) -> decltype(f(std::declval<Conn&>()));
    template <class F>
    auto Single(F f) -> decltype(f(std::declval<Conn&>()));
    std::unique_ptr<Conn> Acquire();
    void Release(std::unique_ptr<Conn> c);

    std::string _uri;
    size_t _poolSize;
    std::mutex _mutex;  // guards _idle and _open
    std::condition_variable _returned;
    std::vector<std::unique_ptr<Conn>> _idle;
    size_t _open = 0;  // connections idle or lent out

    std::mutex _queueMutex;  // guards _pending, _running and _stop
    std::condition_variable _work;
    std::condition_variable _settled;
    std::shared_ptr<Batch> _pending;  // what the next writer takes
    size_t _running = 0;              // batches the writers are running
    bool _stop = false;
    Waker _waker;          // wakes a finished batch's callers
    PruneSchedule _prune;  // when a writer forgets old report ids
    std::vector<std::thread> _writers;
};

}  // namespace srv
