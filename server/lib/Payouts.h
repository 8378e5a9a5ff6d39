#pragma once
// pintu-server payouts: the studio's view of the withdrawals waiting to be paid, and settling
// them once paid.
//
//   pintu-server payouts list --db DB          one line per pending payout (tab-separated)
//   pintu-server payouts mark-paid ID --db DB  marks payout ID as paid
//
// Exit codes: 0 done, 1 the database failed, 2 bad usage, 3 no payout ID, 4 payout ID was
// already paid.
#include <ostream>

namespace srv {

enum PayoutsExit {
    kPayoutsOk = 0,
    kPayoutsStoreFailed = 1,
    kPayoutsUsage = 2,
    kPayoutsNotFound = 3,
    kPayoutsAlreadyPaid = 4
};

// argv[0] is "payouts".
int RunPayouts(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace srv
