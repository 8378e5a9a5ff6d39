#pragma once
// The general settings, looked up by name (Config reads them).
#include <string>

#include "tables/ConfigConfig.h"
#include "tables/TableClass.h"

class ConfigTbl : public TableClass<ConfigConfig> {
  public:
    static constexpr const char* kClassName = "ConfigTbl";
    const char* ClassName() const override { return kClassName; }
    using TableClass::GetConfig;
    // First row whose key equals id exactly (names are case-sensitive).
    ConfigConfig* GetConfig(const std::string& id) override { return firstWith(&ConfigConfig::key, id); }
};
