#pragma once
// Reports for the server ("addadcount", "checkaudit"), kept in the preference store from the
// moment they are made until the server has taken them, so that a coin earned while the network
// is down, or just before the app was killed, still reaches the server. Each report carries a
// report id given when it is first put in, and keeps it for every try: the server counts an id
// once. Oldest first; NetWork sends them in this order.
#include <deque>
#include <string>

#include "engine/Json.h"

class Outbox {
  public:
    static constexpr char kKey[] = "Outbox38qmdvw";
    // Past this many, the oldest report is dropped (logged): a run of weeks offline must not grow
    // the store without end.
    static constexpr size_t kMaxEntries = 500;

    struct Entry {
        std::string id;
        std::string json;
        PINTU_JSON(Entry, id, json)
    };

    bool empty();
    size_t size();
    const Entry& front();
    // Keeps the report, with a new report id unless its payload has one.
    void Push(Entry entry);
    void PopFront();
    // The stored list is read again on next use (a new run, or a test reopening the store).
    void Forget();

    // A report id: 128 bits from the system's entropy (never the game's seeded random sources),
    // as 32 lower-case hex digits.
    static std::string NewReportId();
    // Gives the entry's payload a report id when it has none; false when it already had one or
    // is not a report this game makes (it is then sent as it is).
    static bool GiveReportId(Entry& entry);

  private:
    // Reads the stored list once; a store that could not be asked is asked again next time, and
    // nothing is written over it meanwhile.
    bool ensureLoaded();
    void save();

    std::deque<Entry> _entries;
    bool _loaded = false;
};
