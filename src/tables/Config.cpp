/*
 * Looks a setting up by key in ConfigTbl and converts its text anew on each call. The Get forms
 * differ only when the key is absent: required throws, withDefault returns the default. A value
 * that is present but does not convert throws in both.
 */
#include "tables/Config.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/Log.h"
#include "tables/ConfigTbl.h"
#include "tables/TableErrors.h"
#include "tables/TableManager.h"

namespace {

std::string_view trimmed(std::string_view s) {
    const char* ws = " \t\r\n\v\f";
    size_t b = s.find_first_not_of(ws);
    // Blank text becomes an empty view, which both convert overloads refuse.
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// Decimal integer text, optional sign, white space around it allowed.
bool convert(std::string_view text, int& out) {
    std::string_view s = trimmed(text);
    // from_chars takes a leading minus but not a plus, so the plus is removed first.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars stops quietly at the first foreign character, so the end is checked too: "12abc"
    // yields 12 but is refused. Overflow is reported through ec.
    return ec == std::errc() && p == s.data() + s.size();
}

// Decimal number text with a point; no grouping, no infinities.
bool convert(std::string_view text, float& out) {
    std::string_view s = trimmed(text);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
    // from_chars also reads "inf" and "nan" as numbers; isfinite turns them away.
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

const ConfigConfig* find(const std::string& key) {
    auto table = TableManager::GetTable<ConfigTbl>();
    // A table that is not available looks like an absent key to the callers.
    return table ? table->GetConfig(key) : nullptr;
}

template <class T>
T converted(const ConfigConfig& record, const char* typeName) {
    T v{};
    if (!convert(record.value, v)) {
        std::string line = "config value of " + record.key + " is not " + typeName + ": " + record.value;
        eng::Log::Error(line);
        throw KeyNotFoundError(line);
    }
    return v;
}

template <class T>
T required(const std::string& key, const char* typeName) {
    const ConfigConfig* record = find(key);
    if (!record) {
        eng::Log::Error("config no key:" + key);
        throw KeyNotFoundError("config no key:" + key);
    }
    return converted<T>(*record, typeName);
}

template <class T>
T withDefault(const std::string& key, T defaultValue, const char* typeName) {
    const ConfigConfig* record = find(key);
    // The default does not cover bad text: "abc" throws even when a default was given.
    return record ? converted<T>(*record, typeName) : defaultValue;
}

}  // namespace

// Only int and float are defined; another T would compile against the header but fail to link, and
// would need its own convert overload.
template <>
int Config::Get<int>(const std::string& key) {
    return required<int>(key, "an int");
}
template <>
float Config::Get<float>(const std::string& key) {
    return required<float>(key, "a float");
}
template <>
int Config::Get<int>(const std::string& key, int defaultValue) {
    return withDefault<int>(key, defaultValue, "an int");
}
template <>
float Config::Get<float>(const std::string& key, float defaultValue) {
    return withDefault<float>(key, defaultValue, "a float");
}
