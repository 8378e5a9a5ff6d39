#pragma once
// Storage in PostgreSQL through libpq: a small pool of connections, each with every statement
// prepared once when it opens; each operation is one transaction on one connection. Several
// servers may share the database: a claim locks its player's row for its transaction, and the
// (player, tier) key of withdrawals refuses a second payout of a tier outright.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lib/Storage.h"

namespace srv {

class PgStorage : public Storage {
  public:
    // Connects (the URI as libpq reads it) and creates or migrates the schema; throws StorageError.
    explicit PgStorage(const std::string& uri, size_t poolSize = 16);
    ~PgStorage() override;
    PgStorage(const PgStorage&) = delete;
    PgStorage& operator=(const PgStorage&) = delete;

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

    class Conn;  // one libpq connection and its prepared statements

  private:
    class Lease;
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
};

}  // namespace srv
