#pragma once
// Win-a-phone marquee templates.
#include <string>

#include "tables/TableClass.h"
#include "tables/WinPhoneNoticeConfigConfig.h"

class WinPhoneNoticeConfigTbl : public TableClass<WinPhoneNoticeConfigConfig> {
  public:
    static constexpr const char* kClassName = "WinPhoneNoticeConfigTbl";
    const char* ClassName() const override { return kClassName; }
};
