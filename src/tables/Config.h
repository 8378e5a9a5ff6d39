#pragma once
// The named general settings, read from the settings table as int or float.
#include <string>

class Config {
  public:
    // The setting converted to T (int or float). A missing key, or a value that does not convert,
    // logs an error and throws KeyNotFoundError.
    template <class T>
    static T Get(const std::string& key);
    // The same, but defaultValue (silently) when the key is absent.
    template <class T>
    static T Get(const std::string& key, T defaultValue);
};

template <>
int Config::Get<int>(const std::string& key);
template <>
float Config::Get<float>(const std::string& key);
template <>
int Config::Get<int>(const std::string& key, int defaultValue);
template <>
float Config::Get<float>(const std::string& key, float defaultValue);
