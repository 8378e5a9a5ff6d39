/*
 * Keeps one process-wide table of text values, filled from a JSON file and then from the
 * overrides, and converts a value to a number only when it is read. A later write to a key
 * replaces the earlier one, which is why overrides go in last. Loading adds to what is already
 * there; only Clear empties the table.
 */
#include "engine/Settings.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Log.h"

namespace eng {
namespace {
// Built at first use, so it is ready even for callers that run during static initialisation. The
// std::less<> comparator lets find take a string_view without building a string.
std::map<std::string, std::string, std::less<>>& Values() {
    static std::map<std::string, std::string, std::less<>> v;
    return v;
}
}  // namespace

void Settings::Load(const std::string& path,
                    const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::stringstream ss;
        ss << in.rdbuf();
        // The last argument turns parse exceptions off; bad text comes back as a discarded value
        // instead.
        auto j = nlohmann::json::parse(ss.str(), nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            Log::Error("settings: " + path + " is not a JSON object; built-in defaults are used");
        } else {
            // Strings are stored without their JSON quotes and other values as their JSON text, so
            // both 5 and "5" are kept as the character 5 and read alike by GetInt.
            for (auto& [k, v] : j.items()) Values()[k] = v.is_string() ? v.get<std::string>() : v.dump();
        }
    }
    for (auto& [k, v] : overrides) Values()[k] = v;
}

bool Settings::LoadChecked(const std::string& path, bool mustExist,
                           const std::vector<std::pair<std::string, std::string>>& overrides,
                           std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    std::error_code ec;
    // With an error code passed in, a failed lookup does not throw and counts as a file that does
    // not exist.
    bool exists = std::filesystem::exists(path, ec);
    if (!exists && mustExist) return fail("cannot read the settings file " + path);
    if (exists) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return fail("cannot read the settings file " + path);
        std::stringstream ss;
        ss << in.rdbuf();
        auto j = nlohmann::json::parse(ss.str(), nullptr, false);
        if (j.is_discarded()) return fail("the settings file " + path + " is not valid JSON");
        if (!j.is_object()) return fail("the settings file " + path + " is not a JSON object");
        // The table is first touched here, after the checks on the file, so a failed load leaves
        // the earlier values as they were.
        for (auto& [k, v] : j.items()) Values()[k] = v.is_string() ? v.get<std::string>() : v.dump();
    }
    for (auto& [k, v] : overrides) Values()[k] = v;
    return true;
}

void Settings::Set(std::string_view key, std::string_view value) {
    Values()[std::string(key)] = std::string(value);
}
void Settings::Clear() {
    Values().clear();
}
bool Settings::Has(std::string_view key) {
    return Values().find(key) != Values().end();
}

std::string Settings::GetString(std::string_view key, std::string_view def) {
    auto it = Values().find(key);
    return it == Values().end() ? std::string(def) : it->second;
}

int Settings::GetInt(std::string_view key, int def) {
    auto it = Values().find(key);
    if (it == Values().end()) return def;
    try {
        size_t used = 0;
        // stoi stops at the first character it can't use, so "12px" would pass as 12 and "1.5" as
        // 1; comparing used with the full length rejects both. Text without a leading number, or
        // out of int's range, throws and also ends at the default.
        int v = std::stoi(it->second, &used);
        if (used == it->second.size()) return v;
    } catch (...) {
    }
    Log::Error("settings: " + std::string(key) + " is not a whole number; using " + std::to_string(def));
    return def;
}

float Settings::GetFloat(std::string_view key, float def) {
    auto it = Values().find(key);
    if (it == Values().end()) return def;
    try {
        size_t used = 0;
        float v = std::stof(it->second, &used);
        if (used == it->second.size()) return v;
    } catch (...) {
    }
    Log::Error("settings: " + std::string(key) + " is not a number; using the default");
    return def;
}

}  // namespace eng
