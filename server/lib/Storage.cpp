/*
 * Chooses the backend by a case-sensitive prefix of db alone; create reaches only SQLite, and
 * PostgreSQL opens the same either way.
 */
#include "lib/Storage.h"

#include "lib/PgStorage.h"
#include "lib/SqliteStorage.h"

namespace srv {

bool IsPostgresUri(const std::string& db) {
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Storage> OpenStorage(const std::string& db, bool create) {
    if (IsPostgresUri(db)) return std::make_unique<PgStorage>(db);
    return std::make_unique<SqliteStorage>(db, create);
}

}  // namespace srv
