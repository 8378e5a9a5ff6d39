#pragma once
// The sign-in calendar; record k belongs to sign-in day k + 1.
#include <string>

#include "tables/SignConfig.h"
#include "tables/TableClass.h"

class SignTbl : public TableClass<SignConfig> {
  public:
    static constexpr const char* kClassName = "SignTbl";
    const char* ClassName() const override { return kClassName; }
};
