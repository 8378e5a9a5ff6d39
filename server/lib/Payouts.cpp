/*
 * Parses the payouts command line, opens the store it names and either prints the pending payouts
 * as tab-separated rows or marks one as paid. Arguments are fully checked before the store is
 * opened, so a usage mistake never touches the database. Results go to the out stream and
 * complaints to err, while the return value tells a script which outcome it got.
 */
#include "lib/Payouts.h"

#include <charconv>
#include <ctime>
#include <string>
#include <vector>

#include "lib/Storage.h"

namespace srv {
namespace {

constexpr const char* kUsage =
    "usage: pintu-server payouts list --db DB\n"
    "       pintu-server payouts mark-paid ID --db DB\n"
    "DB is a SQLite file or a postgresql:// URI, as for the server.";

std::string UtcTime(long long t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// A stored text made safe for one tab-separated field.
std::string Field(const std::string& s) {
    std::string out;
    // Control bytes become '?', so "a\tb" prints as "a?b" and cannot shift columns or start a row.
    // The cast keeps UTF-8 bytes from comparing as negative where char is signed.
    for (char c : s) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return out;
}

}  // namespace

int RunPayouts(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    std::vector<std::string> words;
    std::string db;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--db") {
            if (i + 1 >= argc) {
                err << "payouts: missing value for --db\n" << kUsage << "\n";
                return kPayoutsUsage;
            }
            db = argv[++i];
        } else if (a == "--help" || a == "-h") {
            out << kUsage << "\n";
            return kPayoutsOk;
        } else {
            // Unknown options land here too, so "list --all" makes two words and matches neither
            // command.
            words.push_back(a);
        }
    }
    bool list = words.size() == 1 && words[0] == "list";
    bool mark = words.size() == 2 && words[0] == "mark-paid";
    if ((!list && !mark) || db.empty()) {
        err << "payouts: " << (db.empty() && (list || mark) ? "--db is required" : "unknown command") << "\n"
            << kUsage << "\n";
        return kPayoutsUsage;
    }
    long long id = 0;
    if (mark) {
        const std::string& w = words[1];
        auto r = std::from_chars(w.data(), w.data() + w.size(), id);
        // Overflow sets ec, "12x" leaves ptr short of the end, and "0" or "-3" parses but fails
        // the range test.
        if (r.ec != std::errc() || r.ptr != w.data() + w.size() || id <= 0) {
            err << "payouts: ID must be a payout number from \"payouts list\", not " << Field(w) << "\n";
            return kPayoutsUsage;
        }
    }
    try {
        // A mistyped file name must not quietly make an empty database with nothing to pay.
        auto store = OpenStorage(db, false);
        if (list) {
            out << "id\tplayer\ttier\tcoins\trmb\topen_id\tclaimed_at\n";
            for (const PendingPayout& p : store->PendingPayouts())
                out << p.id << '\t' << Field(p.playerId) << '\t' << p.tierId << '\t' << p.coins << '\t'
                    << p.rmb << '\t' << Field(p.openId) << '\t' << UtcTime(p.createdAt) << '\n';
            return kPayoutsOk;
        }
        // On PostgreSQL only a pending row is updated, so repeating mark-paid keeps the first
        // paid_at and returns kPayoutsAlreadyPaid.
        switch (store->MarkPaid(id)) {
            case MarkPaidResult::Marked:
                out << "payout " << id << " marked paid\n";
                return kPayoutsOk;
            case MarkPaidResult::AlreadyPaid:
                err << "payouts: payout " << id << " was already marked paid\n";
                return kPayoutsAlreadyPaid;
            case MarkPaidResult::NotFound:
                err << "payouts: no payout " << id << "\n";
                return kPayoutsNotFound;
        }
    } catch (const StorageError& e) {
        err << "payouts: " << e.what() << "\n";
    }
    // Reached after a StorageError, whether from opening, listing or marking.
    return kPayoutsStoreFailed;
}

}  // namespace srv
