#pragma once
// What the server keeps per player, behind a small interface so another database can take
// SQLite's place. Every operation is one transaction; implementations are safe to call from the
// HTTP worker threads at once. Failures of the database throw StorageError.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "lib/GameTables.h"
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

class Storage {
  public:
    virtual ~Storage() = default;

    // The player's figures and binding; the player is made with zero figures on first sight.
    virtual PlayerState OpenPlayer(const std::string& playerId, const std::string& gameId) = 0;
    virtual Figures GetFigures(const std::string& playerId) = 0;
    // One coin and one count for a paid-out video; the advert information is kept as sent.
    virtual Figures CreditAdView(const std::string& playerId, int adType, const std::string& adInfoJson) = 0;
    // Binds a WeChat account. False when the player is bound to another account or the account
    // to another player; binding the same account again succeeds.
    virtual bool BindWeChat(const std::string& playerId, const std::string& openId,
                            const std::string& userId) = 0;
    // Reads the player's state, asks decide, and when it pays deducts the coins and records a
    // pending payout to the bound account, all in one transaction: a tier is never paid twice.
    virtual WithdrawOutcome Withdraw(
        const std::string& playerId, const Payout& payout,
        const std::function<std::optional<Refusal>(const PlayerState&)>& decide) = 0;
    virtual void RecordAuditReport(const std::string& content) = 0;
};

}  // namespace srv
