#pragma once
// The registry of loaded tables, keyed by table class name ("StageTbl"). Tables are shared, so a
// table or record handed out stays valid (if stale) after a reload replaces it.
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/Log.h"
#include "engine/Singleton.h"
#include "tables/ITable.h"
#include "tables/TextAsset.h"

class TableManager {
  public:
    static inline std::map<std::string, std::shared_ptr<ITable>> allDics;

    // Reloads every table of the set the audit flag selects (stored copies first).
    static void Init();
    // Parses tblValue as table tblName and registers it in place of any table of that name.
    static void RefreshTbl(const std::string& tblName, const std::string& tblValue);

    template <class T>
    static std::shared_ptr<T> GetTable() {
        auto it = allDics.find(T::kClassName);
        if (it != allDics.end()) {
            if (auto t = std::dynamic_pointer_cast<T>(it->second)) return t;
        }
        eng::Log::Error(std::string("没有该表格的数据 ") + T::kClassName);
        return nullptr;
    }

    // The record with the given id through table T's own integer lookup, or null.
    template <class T, class U>
    static std::shared_ptr<U> GetConfig(int id) {
        static_assert(std::is_same_v<typename T::Record, U>, "U must be the record class of table T");
        auto table = GetTable<T>();
        U* record = table ? table->GetConfig(id) : nullptr;
        if (!record) {
            eng::Log::Error("没有找到id为" + std::to_string(id) + "的" + eng::TypeNameOf<U>() + "数据");
            return nullptr;
        }
        return std::shared_ptr<U>(table, record);
    }

    static std::string GetTblClassName(const std::string& className) { return className + "Tbl"; }
    static std::string GetTblConfigClassName(const std::string& className) { return className + "Config"; }

  private:
    static void GetDataFromJson(const TextAsset& json);
};
