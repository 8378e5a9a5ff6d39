#pragma once
// A fresh database of either store for one test, SQL run on it directly, and a game server over
// it as pintu-server --db would open it.
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "PgFixture.h"
#include "ServerFixture.h"
#include "lib/Storage.h"

namespace servertest {

enum class Kind { Sqlite, Postgres };

class Database {
  public:
    explicit Database(Kind kind)
        : kind(kind),
          uri(kind == Kind::Sqlite ? _dir.file("store.sqlite3") : PgCluster::Get().NewDatabase()) {}
    std::unique_ptr<srv::Storage> Open() const { return srv::OpenStorage(uri); }
    void Exec(const std::string& sql) const {
        if (kind == Kind::Postgres) return PgCluster::Exec(uri, sql);
        sqlite3* db = nullptr;
        sqlite3_open(uri.c_str(), &db);
        sqlite3_busy_timeout(db, 5000);
        char* err = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
        std::string why = err ? err : "";
        sqlite3_free(err);
        sqlite3_close(db);
        if (rc != SQLITE_OK) throw std::runtime_error(sql + ": " + why);
    }
    // The first column of the first row of a query, as a number.
    long long Count(const std::string& sql) const {
        if (kind == Kind::Postgres) {
            PGconn* c = PQconnectdb(uri.c_str());
            PGresult* r = PQexec(c, sql.c_str());
            bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
            long long n = ok ? std::atoll(PQgetvalue(r, 0, 0)) : -1;
            std::string why = PQerrorMessage(c);
            PQclear(r);
            PQfinish(c);
            if (!ok) throw std::runtime_error(sql + ": " + why);
            return n;
        }
        sqlite3* db = nullptr;
        sqlite3_open(uri.c_str(), &db);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* q = nullptr;
        long long n = -1;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr) == SQLITE_OK &&
            sqlite3_step(q) == SQLITE_ROW)
            n = sqlite3_column_int64(q, 0);
        std::string why = sqlite3_errmsg(db);
        sqlite3_finalize(q);
        sqlite3_close(db);
        if (n < 0) throw std::runtime_error(sql + ": " + why);
        return n;
    }

    Kind kind;

  private:
    TempDir _dir;

  public:
    std::string uri;
};

inline std::string KindName(const ::testing::TestParamInfo<Kind>& info) {
    return info.param == Kind::Sqlite ? "Sqlite" : "Postgres";
}

// A game server over a given database, as pintu-server --db would open it; by default each
// connection is closed after its answer.
inline std::unique_ptr<srv::GameServer> Serve(const std::string& db, std::vector<std::string>* log = nullptr,
                                              double keepAliveSeconds = 0) {
    srv::ServerOptions o;
    o.port = 0;
    o.db = db;
    o.tables = AssetTables();
    o.threads = 8;
    o.keepAliveSeconds = keepAliveSeconds;
    auto sink = [log, mutex = std::make_shared<std::mutex>()](const std::string& line) {
        std::lock_guard lock(*mutex);
        if (log) log->push_back(line);
    };
    auto server =
        std::make_unique<srv::GameServer>(o, srv::GameTables::Load(o.tables), srv::OpenStorage(db), sink);
    if (server->Start() <= 0) return nullptr;
    return server;
}

}  // namespace servertest
