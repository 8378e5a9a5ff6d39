#pragma once
// Makes a table object from its resource name and table text: the class lookup, the wrapping
// and the parse, with the loader's error lines. Knows nothing of the registry or the store.
#include <memory>
#include <string>

#include "tables/ITable.h"

class TableFactory {
  public:
    // A new empty table of the named class ("StageTbl"), or null when no such class exists.
    static std::shared_ptr<ITable> Create(const std::string& className);
    // The table that text fills, or null with the error logged; textForLog is the text the
    // "json有误" line quotes.
    static std::shared_ptr<ITable> Load(const std::string& resourceName, const std::string& text,
                                        const std::string& textForLog);
};
