/*
 * Checks the form of report ids and paces their pruning: Saw advances the clock, Claim takes the
 * single turn, and Done must follow to free it.
 */
#include "lib/Reports.h"

namespace srv {

bool IsReportId(const std::string& s) {
    if (s.size() != kReportIdLength) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

void PruneSchedule::Saw(long long at) {
    long long seen = _newest.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once a time at least as late is stored.
    while (at > seen && !_newest.compare_exchange_weak(seen, at, std::memory_order_relaxed)) {
    }
}

std::optional<long long> PruneSchedule::Claim() {
    long long newest = _newest.load(std::memory_order_relaxed);
    // The cheap answer first: this is asked before every batch.
    if (newest <= 0 || newest < _due.load(std::memory_order_relaxed)) return std::nullopt;
    if (_claimed.exchange(true, std::memory_order_acquire)) return std::nullopt;
    // Another writer may have finished a prune since the first check and moved _due.
    newest = _newest.load(std::memory_order_relaxed);
    if (newest < _due.load(std::memory_order_relaxed)) {
        _claimed.store(false, std::memory_order_release);
        return std::nullopt;
    }
    _claimedAt = newest;
    return newest - kReportKeptSeconds;
}

void PruneSchedule::Done(long long forgotten) {
    // Claimed at 1000, 500 forgotten makes the next due at 1000, 499 or a failure's 0 at 1060.
    _due.store(forgotten >= kPruneRows ? _claimedAt : _claimedAt + kPruneEverySeconds,
               std::memory_order_relaxed);
    _claimed.store(false, std::memory_order_release);
}

}  // namespace srv
