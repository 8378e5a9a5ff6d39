/*
 * Holds the queue of reports waiting for the server, in memory and as JSON text under one
 * preference key. The public queue calls first go through ensureLoaded, which reads the stored
 * list and puts it ahead of anything already queued. Push and PopFront then write the whole list
 * back through save. While the store cannot be read, reports gather in memory only and every call
 * tries the read again.
 */
#include "net/Outbox.h"

#include <vector>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "net/AddAdCountReq.h"
#include "net/CheckAuditReq.h"

namespace {
struct StoredOutbox {
    std::vector<Outbox::Entry> entries;
    PINTU_JSON(StoredOutbox, entries)
};

template <class Req>
bool giveId(std::string& json) {
    Req req;
    // Returns false and leaves the payload text as it was when it does not parse or already has an
    // id, so a resend keeps its first id.
    if (!eng::FromJson(json, req) || !req.reportId.empty()) return false;
    req.reportId = Outbox::NewReportId();
    json = eng::ToJson(req);
    return true;
}
}  // namespace

std::string Outbox::NewReportId() {
    return eng::Random::EntropyHex(32);
}

bool Outbox::GiveReportId(Entry& entry) {
    if (entry.id == "addadcount") return giveId<AddAdCountReq>(entry.json);
    if (entry.id == "checkaudit") return giveId<CheckAuditReq>(entry.json);
    return false;
}

bool Outbox::ensureLoaded() {
    if (_loaded) return true;
    std::string text = eng::Prefs::GetString(kKey);
    if (eng::Prefs::LastReadFailed()) return false;
    // Set before the work below because save calls ensureLoaded again; with the flag still false
    // that would recurse.
    _loaded = true;
    if (text.empty()) return true;
    StoredOutbox stored;
    std::string error;
    if (!eng::FromJson(text, stored, &error)) {
        // Kept as it is under its key until the next report overwrites it; nothing to resend.
        eng::Log::Error("Outbox: the stored reports are not readable and are dropped: " + error);
        return true;
    }
    // Reports an older build stored have no id: given one now, and stored with it, so that every
    // try from here on is counted once.
    bool given = false;
    // GiveReportId stands first in the || so that it runs for every entry; the other way round,
    // the first success would skip the rest.
    for (Entry& e : stored.entries) given = GiveReportId(e) || given;
    // Reports stored by an earlier run go out before any made in this one.
    std::deque<Entry> merged(stored.entries.begin(), stored.entries.end());
    for (auto& e : _entries) merged.push_back(std::move(e));
    _entries = std::move(merged);
    while (_entries.size() > kMaxEntries) _entries.pop_front();
    if (given) {
        eng::Log::Info("Outbox: reports stored without a report id were given one");
        save();
    }
    return true;
}

void Outbox::save() {
    if (!ensureLoaded()) return;
    if (_entries.empty()) {
        // An absent key reads back as empty text, which ensureLoaded takes as nothing stored.
        eng::Prefs::DeleteKey(kKey);
        return;
    }
    StoredOutbox stored;
    stored.entries.assign(_entries.begin(), _entries.end());
    eng::Prefs::SetString(kKey, eng::ToJson(stored));
}

bool Outbox::empty() {
    ensureLoaded();
    return _entries.empty();
}

size_t Outbox::size() {
    ensureLoaded();
    return _entries.size();
}

const Outbox::Entry& Outbox::front() {
    ensureLoaded();
    // The list must not be empty here, so callers ask empty() first.
    return _entries.front();
}

void Outbox::Push(Entry entry) {
    ensureLoaded();
    GiveReportId(entry);
    _entries.push_back(std::move(entry));
    // One pop is enough: the list held at most 500 before, so a push makes it 501 at worst.
    if (_entries.size() > kMaxEntries) {
        eng::Log::Error("Outbox: more than " + std::to_string(kMaxEntries) +
                        " reports waiting; the oldest, " + _entries.front().id + ", is dropped");
        _entries.pop_front();
    }
    save();
}

void Outbox::PopFront() {
    ensureLoaded();
    if (_entries.empty()) return;
    _entries.pop_front();
    save();
}

void Outbox::Forget() {
    // Only memory is cleared; the stored text stays for the next ensureLoaded to read.
    _entries.clear();
    _loaded = false;
}
