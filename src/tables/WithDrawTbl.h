/*
 * Finds a withdrawal tier by its id; the using line keeps the base class's other GetConfig
 * overloads visible beside the override.
 */
#pragma once
// The cash withdrawal tiers.
#include <string>

#include "tables/TableClass.h"
#include "tables/WithDrawConfig.h"

class WithDrawTbl : public TableClass<WithDrawConfig> {
  public:
    static constexpr const char* kClassName = "WithDrawTbl";
    const char* ClassName() const override { return kClassName; }
    using TableClass::GetConfig;
    WithDrawConfig* GetConfig(int id) override { return firstWith(&WithDrawConfig::id, id); }
};
