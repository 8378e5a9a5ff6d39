#pragma once
// Base of every table: the records in file order plus the lookups a table may provide.
#include <functional>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/Log.h"
#include "tables/ITable.h"
#include "tables/TableErrors.h"

template <class T>
class TableClass : public ITable {
  public:
    using Record = T;
    std::vector<T> list;

    // Integer and string lookups exist only where a table's records support them; the others
    // fail loudly so a wrong call is found during development.
    virtual T* GetConfig(int id) { return notProvided(); }
    virtual T* GetConfig(const std::string& id) { return notProvided(); }
    T* GetConfig(const char* id) { return GetConfig(std::string(id)); }

    // First record for which match holds, or null.
    template <class Pred>
    requires std::predicate<Pred, const T&> T* GetConfig(Pred match) {
        for (auto& r : list)
            if (match(static_cast<const T&>(r))) return &r;
        return nullptr;
    }
    // Every record for which match holds, in order, as a new list.
    template <class Pred>
    requires std::predicate<Pred, const T&> std::vector<T> GetConfigAll(Pred match)
    const {
        std::vector<T> out;
        for (const auto& r : list)
            if (match(r)) out.push_back(r);
        return out;
    }

    bool Parse(std::string_view wrapped, bool* malformed, std::string* error) override {
        auto j = eng::json::Parse(wrapped, error);
        if (malformed) *malformed = !j.has_value();
        if (!j) return false;
        Wrapper w;
        if (!eng::FromJsonValue(*j, w, error)) return false;
        list = std::move(w.list);
        return true;
    }

  protected:
    // First record whose field equals value, or null: the id and key lookups of the tables.
    template <class F, class V>
    T* firstWith(F T::*field, const V& value) {
        for (auto& r : list)
            if (r.*field == value) return &r;
        return nullptr;
    }

  private:
    struct Wrapper {
        std::vector<T> list;
        PINTU_JSON(Wrapper, list)
    };
    static T* notProvided() {
        eng::Log::Error("请在子类中实现查找方法");
        throw NotImplementedError("请在子类中实现查找方法");
    }
};
