#pragma once
// Floating-point to_chars/from_chars for standard libraries that lack them (the browser build's
// libc++ 13). They print and read exactly what the C++17 functions do, since records and
// messages are compared as text with a native run: the shortest text that reads back to the same
// value, in fixed or scientific form, whichever is shorter (fixed on a tie).
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

namespace eng::charconv {

inline std::to_chars_result Put(char* first, char* last, const char* text, size_t n) {
    if (static_cast<size_t>(last - first) < n) return {last, std::errc::value_too_large};
    std::memcpy(first, text, n);
    return {first + n, std::errc()};
}

// printf's %.*e, %.*f or %.*g, which is what the precision forms of to_chars are defined as.
template <class T>
std::to_chars_result WithPrecision(char* first, char* last, T value, std::chars_format fmt, int precision) {
    char buf[400];
    const char* form = fmt == std::chars_format::scientific ? "%.*e"
                       : fmt == std::chars_format::fixed    ? "%.*f"
                                                            : "%.*g";
    int n = std::snprintf(buf, sizeof buf, form, precision, static_cast<double>(value));
    return Put(first, last, buf, n < 0 ? 0 : static_cast<size_t>(n));
}

template <class T>
bool ReadsBack(const char* text, T value) {
    if constexpr (sizeof(T) == sizeof(float))
        return std::strtof(text, nullptr) == value;
    else
        return std::strtod(text, nullptr) == value;
}

template <class T>
std::to_chars_result Shortest(char* first, char* last, T value) {
    if (std::isnan(value))
        return Put(first, last, std::signbit(value) ? "-nan" : "nan", std::signbit(value) ? 4 : 3);
    if (std::isinf(value)) return Put(first, last, value < 0 ? "-inf" : "inf", value < 0 ? 4 : 3);
    if (value == 0) return Put(first, last, std::signbit(value) ? "-0" : "0", std::signbit(value) ? 2 : 1);
    // The fewest significant digits that read back to the value: the correctly rounded digits at
    // that length are the ones the shortest form has.
    constexpr int kMaxDigits = sizeof(T) == sizeof(float) ? 9 : 17;
    char sci[64];
    int digits = 1;
    for (; digits <= kMaxDigits; ++digits) {
        std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
        if (ReadsBack(sci, value)) break;
    }
    // sci: [-]d[.ddd]e±XX
    const char* p = sci;
    bool negative = *p == '-';
    if (negative) ++p;
    char mant[32];
    int m = 0;
    for (; *p != 'e'; ++p)
        if (*p != '.') mant[m++] = *p;
    int exp = std::atoi(p + 1);
    // Fixed form.
    char fixed[400];
    int f = 0;
    if (negative) fixed[f++] = '-';
    if (exp >= 0 && m <= exp + 1) {
        // A whole number: of the texts of that length that read back, the nearest is the exact
        // value (the value is whole, as an integer that reads back to it is itself representable
        // below the precision's limit, and every value above it is whole).
        f = std::snprintf(fixed, sizeof fixed, "%.0f", static_cast<double>(value));
    } else if (exp >= 0) {
        for (int i = 0; i < m || i <= exp; ++i) {
            if (i == exp + 1) fixed[f++] = '.';
            fixed[f++] = i < m ? mant[i] : '0';
        }
    } else {
        fixed[f++] = '0';
        fixed[f++] = '.';
        for (int i = 0; i < -exp - 1; ++i) fixed[f++] = '0';
        for (int i = 0; i < m; ++i) fixed[f++] = mant[i];
    }
    // Scientific form: at least two exponent digits, as printf writes them.
    char shortSci[64];
    int s = 0;
    if (negative) shortSci[s++] = '-';
    shortSci[s++] = mant[0];
    if (m > 1) {
        shortSci[s++] = '.';
        for (int i = 1; i < m; ++i) shortSci[s++] = mant[i];
    }
    s += std::snprintf(shortSci + s, sizeof shortSci - s, "e%c%02d", exp < 0 ? '-' : '+',
                       exp < 0 ? -exp : exp);
    return f <= s ? Put(first, last, fixed, static_cast<size_t>(f))
                  : Put(first, last, shortSci, static_cast<size_t>(s));
}

// The subject sequence from_chars accepts in the general format: no leading space or '+', no hex.
inline size_t SubjectLength(const char* first, const char* last) {
    const char* p = first;
    if (p < last && *p == '-') ++p;
    auto word = [&](std::string_view w) {
        if (static_cast<size_t>(last - p) < w.size()) return false;
        for (size_t i = 0; i < w.size(); ++i)
            if ((p[i] | 0x20) != w[i]) return false;
        return true;
    };
    if (word("infinity")) return static_cast<size_t>(p + 8 - first);
    if (word("inf")) return static_cast<size_t>(p + 3 - first);
    if (word("nan")) return static_cast<size_t>(p + 3 - first);
    int mantissaDigits = 0;
    while (p < last && *p >= '0' && *p <= '9') ++p, ++mantissaDigits;
    if (p < last && *p == '.') {
        ++p;
        while (p < last && *p >= '0' && *p <= '9') ++p, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return 0;
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* e = p + 1;
        if (e < last && (*e == '+' || *e == '-')) ++e;
        if (e < last && *e >= '0' && *e <= '9') {
            while (e < last && *e >= '0' && *e <= '9') ++e;
            p = e;
        }
    }
    return static_cast<size_t>(p - first);
}

template <class T>
std::from_chars_result Read(const char* first, const char* last, T& value) {
    size_t n = SubjectLength(first, last);
    if (n == 0) return {first, std::errc::invalid_argument};
    char stack[128];
    std::string heap;
    char* text = stack;
    if (n >= sizeof stack) {
        heap.assign(first, n);
        text = heap.data();
    } else {
        std::memcpy(stack, first, n);
        stack[n] = 0;
    }
    errno = 0;
    T v;
    if constexpr (sizeof(T) == sizeof(float))
        v = std::strtof(text, nullptr);
    else
        v = std::strtod(text, nullptr);
    if (errno == ERANGE && (std::isinf(v) || v == 0)) return {first + n, std::errc::result_out_of_range};
    value = v;
    return {first + n, std::errc()};
}

}  // namespace eng::charconv

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {
inline to_chars_result to_chars(char* first, char* last, float value) {
    return eng::charconv::Shortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return eng::charconv::Shortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format fmt, int precision) {
    return eng::charconv::WithPrecision(first, last, value, fmt, precision);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format fmt, int precision) {
    return eng::charconv::WithPrecision(first, last, value, fmt, precision);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
    return eng::charconv::Read(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return eng::charconv::Read(first, last, value);
}
}  // namespace std
#endif
