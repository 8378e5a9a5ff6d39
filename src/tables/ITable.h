#pragma once
// What the registry knows of every table: its class name and how to fill it from table text.
#include <string>
#include <string_view>

class ITable {
  public:
    virtual ~ITable() = default;
    // The registry key, e.g. "StageTbl".
    virtual const char* ClassName() const = 0;
    // Reads the wrapped table text ({ "list": [...]}) into the table. Returns false with *error
    // set when the text is not JSON at all (*malformed true) or does not fit the records.
    virtual bool Parse(std::string_view wrapped, bool* malformed, std::string* error) = 0;
};
