#pragma once
// Storage in one SQLite file in WAL mode. One connection serves every thread behind a mutex:
// SQLite runs one writer at a time anyway, and waiting on our own lock avoids its busy-retry sleeps.
#include <sqlite3.h>

#include <mutex>
#include <string>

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
    class Transaction;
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

    std::mutex _mutex;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _stmts[kCount] = {};
};

}  // namespace srv
