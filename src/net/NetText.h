#pragma once
#include <string>

// The transport's one player-facing text, looked up by key in the string table.
class NetText {
  public:
    static std::string Get(const std::string& key);
};
