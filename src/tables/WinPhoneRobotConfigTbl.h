/*
 * Binds the nickname records to the generic table base and supplies the class name under which the
 * registry files them.
 */
#pragma once
// Win-a-phone marquee nicknames, read by position.
#include <string>

#include "tables/TableClass.h"
#include "tables/WinPhoneRobotConfigConfig.h"

class WinPhoneRobotConfigTbl : public TableClass<WinPhoneRobotConfigConfig> {
  public:
    static constexpr const char* kClassName = "WinPhoneRobotConfigTbl";
    const char* ClassName() const override { return kClassName; }
};
