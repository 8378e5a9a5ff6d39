#pragma once
// Win-a-phone settings (first record only).
#include <string>

#include "tables/TableClass.h"
#include "tables/WinPhoneMiscConfig.h"

class WinPhoneMiscTbl : public TableClass<WinPhoneMiscConfig> {
  public:
    static constexpr const char* kClassName = "WinPhoneMiscTbl";
    const char* ClassName() const override { return kClassName; }
};
