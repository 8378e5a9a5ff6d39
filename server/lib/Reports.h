#pragma once
// Report ids. The game gives every "addadcount" and "checkaudit" it makes an id of its own (128
// random bits as 32 lower-case hex characters) and keeps it with the report until the server
// has answered, so a report sent again after an answer that was lost (a time-out after the credit,
// a proxy that gave up) carries the same id. The store keeps (player, id) with the credit in the
// same transaction and answers a report whose id it holds with the first answer, crediting
// nothing. Ids are kept seven days; the store's writer then forgets them, a bounded number at a
// time, on the schedule below.
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>

namespace srv {

// A report's id as it came and when it came (Unix seconds, given by the caller); an empty id is a
// report of a game that sends none, which is served as it always was.
struct ReportKey {
    std::string id;
    long long at = 0;
};

constexpr size_t kReportIdLength = 32;
// How long an id is kept: at least a week after it came.
constexpr long long kReportKeptSeconds = 7 * 24 * 3600;
// Ids forgotten by one prune at most, so that no batch of the writer waits long behind one.
constexpr int kPruneRows = 500;
// After a prune that found fewer than kPruneRows, the next one is due this much later; after one
// that found that many, with the writer's next batch.
constexpr long long kPruneEverySeconds = 60;

// 32 characters of 0-9 and a-f.
bool IsReportId(const std::string& s);

// When a store's writer prunes next. Time is that of the newest report the store was handed, so
// a writer prunes only while reports arrive, and a test moves time with the reports it sends.
class PruneSchedule {
  public:
    // A report with an id, made at at, was handed to the store (any thread).
    void Saw(long long at);
    // When a prune is due: the time below which ids go, and the prune is the caller's until Done
    // (so that one writer prunes at a time). Otherwise nullopt.
    std::optional<long long> Claim();
    // The claimed prune forgot that many ids (0 when it failed).
    void Done(long long forgotten);

  private:
    std::atomic<long long> _newest{0};
    std::atomic<long long> _due{0};
    std::atomic<bool> _claimed{false};
    long long _claimedAt = 0;  // the newest report's time when claimed; the claimer's alone
};

}  // namespace srv
