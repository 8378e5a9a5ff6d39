#pragma once
// The daily-video bars; ids run 1 … N in record order.
#include <string>

#include "tables/TableClass.h"
#include "tables/WithDrawVideoConfig.h"

class WithDrawVideoTbl : public TableClass<WithDrawVideoConfig> {
  public:
    static constexpr const char* kClassName = "WithDrawVideoTbl";
    const char* ClassName() const override { return kClassName; }
    using TableClass::GetConfig;
    WithDrawVideoConfig* GetConfig(int id) override { return firstWith(&WithDrawVideoConfig::id, id); }
};
