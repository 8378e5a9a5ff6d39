/*
 * Turns downloaded text into checked records, then sorts the table entries by trial loading, so a
 * bad entry is set aside without stopping the rest. Nothing is stored or applied here; the caller
 * gets the plan.
 */
#include "boot/StartDocs.h"

#include "tables/ByteReader.h"
#include "tables/TableFactory.h"

namespace {

// The reader takes null (and any value of another kind at the top) as "nothing to change", which
// would pass off an all-defaults document as the server's.
template <class T>
std::optional<T> readObject(const std::string& text, const char* what, std::string* error) {
    auto json = eng::json::Parse(text, error);
    if (!json) return std::nullopt;
    if (!json->is_object()) {
        if (error) *error = std::string(what) + " is not a JSON object";
        return std::nullopt;
    }
    // Filled locally, so a failed read gives nullopt and not a half-filled record.
    T out;
    if (!eng::FromJsonValue(*json, out, error)) return std::nullopt;
    return out;
}

}  // namespace

std::optional<VersionJson> StartDocs::ReadVersion(const std::string& text, std::string* error) {
    return readObject<VersionJson>(text, "the version document", error);
}

std::optional<IPInfo> StartDocs::ReadIPInfo(const std::string& text, std::string* error) {
    return readObject<IPInfo>(text, "the geolocation answer", error);
}

std::optional<TableJson> StartDocs::ReadTableList(const std::string& text, std::string* error) {
    return readObject<TableJson>(text, "the table list", error);
}

TablePlan StartDocs::PlanTables(const TableJson& list, const std::string& textName) {
    TablePlan plan;
    for (const TableItem& item : list.TableList) {
        if (item.TableName == textName) {
            // A string table with no key=value line would leave every label showing its key.
            ByteReader reader{std::string_view(item.TableValue)};
            // Parsed only to see whether any pair comes out; the accepted entry keeps its raw text
            // and a null table.
            if (reader.ReadDictionary().empty()) {
                plan.broken.push_back(item.TableName);
                continue;
            }
            plan.accepted.push_back({item.TableName, item.TableValue, true, nullptr});
            continue;
        }
        // Create serves as the test for a known name: an entry X needs a class XTbl, and without
        // one it is foreign before its text is looked at.
        if (!TableFactory::Create(item.TableName + "Tbl")) {
            plan.foreign.push_back(item.TableName);
            continue;
        }
        auto table = TableFactory::Load(item.TableName, item.TableValue, item.TableValue);
        if (!table) {
            plan.broken.push_back(item.TableName);
            continue;
        }
        plan.accepted.push_back({item.TableName, item.TableValue, false, std::move(table)});
    }
    return plan;
}

bool StartDocs::IsWebAddress(const std::string& url) {
    bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    return web && url.find_first_of(" \t\r\n") == std::string::npos;
}
