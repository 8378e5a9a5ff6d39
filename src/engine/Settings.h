#pragma once
// Build settings: assets/settings.json (a flat JSON object), each key overridable on the command
// line as --key value. Readers pass the default the game was built with. Values of keys that hold
// secrets are never logged.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class Settings {
  public:
    // Loads the file (a missing file means all defaults; a malformed one is logged) and applies
    // the command-line overrides.
    static void Load(const std::string& path,
                     const std::vector<std::pair<std::string, std::string>>& overrides = {});
    // The game's start, strict: false and *error when the file is missing (and mustExist) or is
    // not a JSON object; the overrides are applied only when it succeeds.
    static bool LoadChecked(const std::string& path, bool mustExist,
                            const std::vector<std::pair<std::string, std::string>>& overrides,
                            std::string* error);
    static void Set(std::string_view key, std::string_view value);
    static void Clear();
    static std::string GetString(std::string_view key, std::string_view def);
    static int GetInt(std::string_view key, int def);
    static float GetFloat(std::string_view key, float def);
    static bool Has(std::string_view key);
};

}  // namespace eng
