#pragma once
// The composite format the game's texts use: "{0}", "{1:00}", "{0:0.00}", "{0:G3}", "{{" for a
// brace, and the default text forms of numbers (ints in decimal, floats in up to 7 significant
// digits, doubles in up to 15).
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace eng {

using FormatArg = std::variant<int64_t, uint64_t, double, float, std::string, bool>;

template <class T>
FormatArg MakeFormatArg(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        return FormatArg(v);
    } else if constexpr (std::is_same_v<T, float>) {
        return FormatArg(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        return FormatArg(static_cast<double>(v));
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
        return FormatArg(static_cast<uint64_t>(v));
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        return FormatArg(static_cast<int64_t>(v));
    } else {
        return FormatArg(std::string(v));
    }
}

std::string FormatArgs(std::string_view format, const std::vector<FormatArg>& args);

template <class... A>
std::string Format(std::string_view format, const A&... args) {
    return FormatArgs(format, std::vector<FormatArg>{MakeFormatArg(args)...});
}

// One value with a format spec, as a number's ToString(spec): "", "G3", "F2", "D2", "N0", "0.00", "00".
std::string FormatValue(const FormatArg& value, std::string_view spec);

// Default text forms.
std::string ToText(int64_t v);
std::string ToText(float v);
std::string ToText(double v);

}  // namespace eng
