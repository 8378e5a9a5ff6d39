#pragma once
// The documents start-up downloads, and how much of them is trusted: the version document, the
// geolocation answer and the table list. Plain C++ over the engine's JSON reader, so a fuzzer and
// the tests can drive it without a frame loop.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "tables/ITable.h"

// What a newer version needs.
enum class EUpdateType { Config = 1, Package = 2 };

struct VersionJson {
    int Version = 0;
    int UpdateType = 0;
    std::string UpdateURL;
    int Audit = 0;
    PINTU_JSON(VersionJson, Version, UpdateType, UpdateURL, Audit)
};

struct IPInfo {
    std::string status;
    std::string country;
    std::string query;
    bool IsInChina() const { return status == "success" && country == "China"; }
    PINTU_JSON(IPInfo, status, country, query)
};

struct TableItem {
    std::string TableName;
    std::string TableValue;
    PINTU_JSON(TableItem, TableName, TableValue)
};

struct TableJson {
    std::vector<TableItem> TableList;
    PINTU_JSON(TableJson, TableList)
};

// One downloaded entry that may be stored and applied: a table that loaded, or the string table.
struct TableUpdate {
    std::string name;
    std::string text;
    bool isText = false;
    std::shared_ptr<ITable> table;  // the loaded table; null for the string table
};

struct TablePlan {
    std::vector<TableUpdate> accepted;
    // Entries named after nothing the game loads (never stored: the name could be any store key).
    std::vector<std::string> foreign;
    // Entries of a known name whose text does not load (not stored; the table in use stays).
    std::vector<std::string> broken;
};

class StartDocs {
  public:
    // Each reads one JSON object of the document's form; nullopt and *error for anything else.
    static std::optional<VersionJson> ReadVersion(const std::string& text, std::string* error = nullptr);
    static std::optional<IPInfo> ReadIPInfo(const std::string& text, std::string* error = nullptr);
    static std::optional<TableJson> ReadTableList(const std::string& text, std::string* error = nullptr);

    // Sorts a table list into what may be stored and applied, in list order. textName is the
    // string table's resource name; the other accepted names are those of the table classes.
    static TablePlan PlanTables(const TableJson& list, const std::string& textName);

    // Only web addresses are fetched or opened: a downloaded document must not point the game at
    // local files or other schemes.
    static bool IsWebAddress(const std::string& url);
};
