#pragma once
// The schema's history, shared by both stores: each step has one version and its SQL for SQLite
// and for PostgreSQL. A store runs, in one transaction each, every step above the version its
// schema_version row holds, and then sets the row. Steps are only ever appended.
#include <vector>

namespace srv {

struct Migration {
    int version;
    const char* sqlite;
    const char* postgres;
};

const std::vector<Migration>& Migrations();
// The version the newest step leaves.
int SchemaVersion();

}  // namespace srv
