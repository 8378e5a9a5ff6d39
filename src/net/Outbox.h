#pragma once
// Reports the server did not take ("addadcount", "checkaudit"), kept in the preference store so
// that a coin earned while the network is down, or just before the app was killed, still reaches
// the server. Oldest first; NetWork sends them again in this order.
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
    void Push(Entry entry);
    void PopFront();
    // The stored list is read again on next use (a new run, or a test reopening the store).
    void Forget();

  private:
    // Reads the stored list once; a store that could not be asked is asked again next time, and
    // nothing is written over it meanwhile.
    bool ensureLoaded();
    void save();

    std::deque<Entry> _entries;
    bool _loaded = false;
};
