#pragma once
// The stages in play order.
#include <string>

#include "tables/StageConfig.h"
#include "tables/TableClass.h"

class StageTbl : public TableClass<StageConfig> {
  public:
    static constexpr const char* kClassName = "StageTbl";
    const char* ClassName() const override { return kClassName; }
    using TableClass::GetConfig;
    // Stage numbers past the table play the last stage again.
    StageConfig* GetConfig(int id) override {
        if (id > static_cast<int>(list.size())) id = static_cast<int>(list.size());
        return firstWith(&StageConfig::ID, id);
    }
};
