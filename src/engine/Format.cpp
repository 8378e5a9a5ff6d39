/*
 * Turns numbers into text and fills templates whose items look like "{0,5:F2}". FormatArgs splits
 * the template and passes each item's argument and spec to FormatValue, which picks a standard
 * layout or a custom pattern. Formatted numbers travel as a Decimal, a string of digits with a
 * power of ten, so rounding works on decimal digits instead of binary fractions. FixedText and
 * GeneralText then lay those digits out. An item that cannot be parsed or has no argument is
 * logged and copied to the output as written.
 */
#include "engine/Format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/Log.h"

namespace eng {
namespace {

// A finite number as decimal digits: value = 0.d1d2d3... * 10^exp10 (digits without leading zeros).
struct Decimal {
    bool negative = false;
    std::string digits;  // empty means zero
    // Places the decimal point: 123.45 is "12345" with 3, and 0.05 is "5" with -1.
    int exp10 = 0;
};

// Needs a finite value; callers deal with NaN and infinity first. Negative zero comes back as
// plain zero, without a sign.
Decimal ToDecimal(double v, bool fromFloat) {
    Decimal d;
    if (v == 0) return d;
    d.negative = v < 0;
    // Numbers carry 7 (float) or 15 (double) significant digits of their exact value, which formats
    // then round. Rounding the shortest text instead gives other digits (float max would read
    // 3.402824E+38, not 3.402823E+38).
    char buf[64];
    // The precision counts digits after the point, and one stands before it: 6 gives the 7 digits
    // of a float, 14 the 15 of a double.
    std::to_chars_result r =
        fromFloat ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(std::fabs(v)),
                                  std::chars_format::scientific, 6)
                  : std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
    std::string s(buf, r.ptr);
    size_t e = s.find('e');
    std::string mant = s.substr(0, e);
    // For 1234.5f the text is "1.234500e+03": the digits trim to "12345" and the exponent is 3.
    int exp = std::atoi(s.c_str() + e + 1);
    for (char c : mant)
        if (c != '.') d.digits += c;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // Scientific text has one digit before the point and Decimal has none, so the power is one
    // higher: 1234.5 is 0.12345 * 10^4.
    d.exp10 = exp + 1;
    return d;
}

// Rounds to keep `keep` digits (half away from zero). keep may be <= 0.
void RoundDigits(Decimal& d, int keep) {
    if (static_cast<int>(d.digits.size()) <= keep) return;
    // The first digit lies at least two places below the last one kept, so the value rounds to
    // zero: 0.004 to one decimal has keep -1.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    // With keep 0 the first digit alone decides: 0.06 to one decimal becomes 0.1, while 0.04 loses
    // its digits and becomes zero.
    bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i < 0) {
            // 9...9 rounded up: every kept digit became 0, so the number is 10^exp10.
            d.digits = "1";
            // 9.996 with keep 3 goes from "999" to "1" and its exponent from 1 to 2, which reads
            // as 10.
            d.exp10 += 1;
        } else {
            d.digits[i]++;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// Positions outside the stored digits read as 0, which restores trimmed zeros and supplies
// padding. For 12.5 ("125", exp10 2), position 0 gives '2' and position -1 gives '5'.
char DigitAt(const Decimal& d, int pos) {  // pos: power of ten (0 = units)
    int idx = d.exp10 - 1 - pos;
    if (idx < 0 || idx >= static_cast<int>(d.digits.size())) return '0';
    return d.digits[idx];
}

// Fixed-point text with minInt integer digits and between minDec and maxDec decimals.
std::string FixedText(Decimal d, int minInt, int minDec, int maxDec, bool group) {
    // exp10 digits stand before the point, so this sum keeps everything up to the last decimal
    // allowed. It comes first because rounding up can raise exp10, which sets the integer width
    // below.
    if (!d.digits.empty()) RoundDigits(d, d.exp10 + maxDec);
    // Taken after rounding, so that -0.001 with two decimals prints "0.00" and not "-0.00".
    bool zero = d.digits.empty();
    int intDigits = std::max(minInt, d.exp10);
    std::string intPart;
    for (int p = intDigits - 1; p >= 0; --p) intPart += DigitAt(d, p);
    // Drop leading zeros beyond the minimum.
    size_t lead = 0;
    while (lead + 1 < intPart.size() && intPart[lead] == '0' &&
           static_cast<int>(intPart.size() - lead) > minInt)
        ++lead;
    intPart = intPart.substr(lead);
    // With no integer digit required, the zero before the point is left out: 0.5 under "#.0" is
    // ".5".
    if (minInt == 0 && intPart == "0") intPart.clear();
    if (group && intPart.size() > 3) {
        std::string g;
        int n = static_cast<int>(intPart.size());
        for (int i = 0; i < n; ++i) {
            g += intPart[i];
            // A comma follows a digit when the number of digits still to come is a multiple of
            // three: 1234567 gets one after the 1 and one after the 4.
            if ((n - i - 1) % 3 == 0 && i != n - 1) g += ',';
        }
        intPart = g;
    }
    std::string dec;
    // Writes all maxDec decimals, then trims zeros back to minDec: 1.5 with 1 to 3 decimals goes
    // from "500" to "5".
    for (int p = -1; p >= -maxDec; --p) dec += DigitAt(d, p);
    while (static_cast<int>(dec.size()) > minDec && !dec.empty() && dec.back() == '0') dec.pop_back();
    std::string out = intPart;
    if (!dec.empty()) out += "." + dec;
    // Zero under a pattern such as "#" leaves no digits at all and still has to print something.
    if (out.empty()) out = "0";
    if (d.negative && !zero) out = "-" + out;
    return out;
}

// Text with at most `precision` significant digits, in plain or exponent form depending on the
// size of the number.
std::string GeneralText(Decimal d, int precision) {
    if (d.digits.empty()) return "0";
    RoundDigits(d, precision);
    if (d.digits.empty()) return "0";
    // Read after rounding, which can move it: 999.9 at precision 3 becomes "1" with exponent 3,
    // and so prints as 1E+03.
    int exponent = d.exp10 - 1;
    std::string out;
    if (exponent >= precision || exponent < -4) {  // 0.0001 stays fixed, 0.00001 is 1E-05
        out = d.digits.substr(0, 1);
        if (d.digits.size() > 1) out += "." + d.digits.substr(1);
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += eb;
    } else if (d.exp10 <= 0) {
        // 0.0001 has exp10 -3, so three zeros go between the point and its digit.
        out = "0." + std::string(-d.exp10, '0') + d.digits;
    } else {
        std::string ds = d.digits;
        // Trailing zeros were trimmed from the digits and are put back here: 1200 is "12" with
        // exp10 4, so two are added.
        if (static_cast<int>(ds.size()) <= d.exp10) {
            out = ds + std::string(d.exp10 - ds.size(), '0');
        } else {
            out = ds.substr(0, d.exp10) + "." + ds.substr(d.exp10);
        }
    }
    return (d.negative ? "-" : "") + out;
}

bool IsFloatArg(const FormatArg& v) {
    return std::holds_alternative<float>(v);
}

// Large 64-bit integers lose digits in a double, so ArgDecimal sends integers through IntDecimal
// instead.
double AsDouble(const FormatArg& v) {
    if (auto p = std::get_if<int64_t>(&v)) return static_cast<double>(*p);
    if (auto p = std::get_if<uint64_t>(&v)) return static_cast<double>(*p);
    if (auto p = std::get_if<double>(&v)) return *p;
    if (auto p = std::get_if<float>(&v)) return static_cast<double>(*p);
    if (auto p = std::get_if<bool>(&v)) return *p ? 1 : 0;
    return 0;
}

bool IsIntArg(const FormatArg& v) {
    return std::holds_alternative<int64_t>(v) || std::holds_alternative<uint64_t>(v);
}

// Goes through the integer's text, which keeps every digit and also copes with the lowest int64_t,
// whose absolute value does not fit the type.
Decimal IntDecimal(const FormatArg& v) {
    std::string s = std::holds_alternative<int64_t>(v) ? std::to_string(std::get<int64_t>(v))
                                                       : std::to_string(std::get<uint64_t>(v));
    Decimal d;
    if (s[0] == '-') {
        d.negative = true;
        s = s.substr(1);
    }
    if (s == "0") return d;
    // Taken before the trailing zeros are trimmed, since it has to count them: 1200 gives 4 and
    // then "12".
    d.exp10 = static_cast<int>(s.size());
    d.digits = s;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

Decimal ArgDecimal(const FormatArg& v) {
    if (IsIntArg(v)) return IntDecimal(v);
    return ToDecimal(AsDouble(v), IsFloatArg(v));
}

// For 7.25, the spec "Lv 00.0#" splits into the prefix "Lv " and the pattern "00.0#": at least two
// integer digits and one to two decimals, giving "Lv 07.25".
std::string CustomText(const FormatArg& v, std::string_view spec) {
    // Literal prefix/suffix around one numeric pattern of 0 # . , characters.
    size_t first = spec.find_first_of("0#.,");
    // Without a pattern character the spec is plain text and the value does not appear.
    if (first == std::string_view::npos) return std::string(spec);
    size_t last = spec.find_last_of("0#.,");
    std::string_view pat = spec.substr(first, last - first + 1);
    size_t dot = pat.find('.');
    std::string_view ip = pat.substr(0, dot);
    std::string_view dp = dot == std::string_view::npos ? std::string_view{} : pat.substr(dot + 1);
    int minInt = 0;
    for (char c : ip)
        if (c == '0') ++minInt;
    int minDec = 0, maxDec = 0;
    for (char c : dp) {
        if (c == '0') ++minDec, ++maxDec;
        if (c == '#') ++maxDec;
    }
    // One comma anywhere before the point turns on grouping in threes, wherever it stands.
    bool group = ip.find(',') != std::string_view::npos;
    return std::string(spec.substr(0, first)) + FixedText(ArgDecimal(v), minInt, minDec, maxDec, group) +
           std::string(spec.substr(last + 1));
}

// The widest padding and the most digits a format item may ask for. Texts come from downloaded
// string tables: "{0,99999999999}" or "{0:F999999999}" would otherwise fill memory or hang.
constexpr int kMaxAlignment = 999999;
constexpr int kMaxPrecision = 99;

// The alignment of a format item ("-3", " 4 "): a whole number within kMaxAlignment.
bool ParseAlignment(std::string_view text, int& align) {
    // from_chars does not skip spaces, so they are trimmed first; text of nothing but spaces is
    // refused.
    size_t b = text.find_first_not_of(' ');
    if (b == std::string_view::npos) return false;
    text = text.substr(b, text.find_last_not_of(' ') - b + 1);
    // The parse must end at the end of the text, so "3x" is refused. align may already be written
    // when the range check fails, so it counts only when the result is true.
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), align);
    return ec == std::errc() && p == text.data() + text.size() && align >= -kMaxAlignment &&
           align <= kMaxAlignment;
}

}  // namespace

std::string ToText(int64_t v) {
    return std::to_string(v);
}
// NaN and infinity have no decimal digits, so they are answered before ToDecimal. The same holds
// for double below.
std::string ToText(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    return GeneralText(ToDecimal(v, true), 7);
}
std::string ToText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    return GeneralText(ToDecimal(v, false), 15);
}

// Strings and booleans ignore the spec; numbers without one take their default text.
std::string FormatValue(const FormatArg& value, std::string_view spec) {
    if (auto s = std::get_if<std::string>(&value)) return *s;
    if (auto b = std::get_if<bool>(&value)) return *b ? "True" : "False";
    if (spec.empty()) {
        if (auto p = std::get_if<int64_t>(&value)) return std::to_string(*p);
        if (auto p = std::get_if<uint64_t>(&value)) return std::to_string(*p);
        if (auto p = std::get_if<float>(&value)) return ToText(*p);
        return ToText(std::get<double>(value));
    }
    double dv = AsDouble(value);
    // A spec has no effect on NaN or infinity, which would break the digit code below.
    if (!IsIntArg(value) && (std::isnan(dv) || std::isinf(dv))) return ToText(dv);
    char kind = spec[0];
    // A standard spec is one of these letters followed by nothing but digits: "F2" is standard,
    // while "Day 0" goes on to CustomText.
    bool standard = std::string_view("GgFfDdNn").find(kind) != std::string_view::npos &&
                    spec.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
    if (standard) {
        // Stays -1 when no digits follow the letter, which selects the defaults below.
        int n = -1;
        if (spec.size() > 1) {
            // A precision past kMaxPrecision (or past int) would build a string of that many digits.
            auto [p, ec] = std::from_chars(spec.data() + 1, spec.data() + spec.size(), n);
            // On overflow from_chars leaves n at -1, so the error code has to be tested as well as
            // the limit.
            if (ec != std::errc() || n > kMaxPrecision) n = kMaxPrecision;
        }
        switch (kind) {
            case 'G':
            case 'g': {
                // "G0" counts like a bare "G" and takes the default for the argument's type. "G3"
                // turns 1234 into 1.23E+03.
                int precision = n > 0 ? n : (IsFloatArg(value) ? 7 : IsIntArg(value) ? 19 : 15);
                return GeneralText(ArgDecimal(value), precision);
            }
            case 'F':
            case 'f':
                // Equal minimum and maximum fix the number of decimals: "F2" turns 3.5 into 3.50.
                return FixedText(ArgDecimal(value), 1, n < 0 ? 2 : n, n < 0 ? 2 : n, false);
            case 'N':
            case 'n':
                return FixedText(ArgDecimal(value), 1, n < 0 ? 2 : n, n < 0 ? 2 : n, true);
            case 'D':
            case 'd':
                // The number is a minimum of integer digits: "D3" turns 7 into 007.
                return FixedText(ArgDecimal(value), std::max(1, n), 0, 0, false);
        }
    }
    return CustomText(value, spec);
}

std::string FormatArgs(std::string_view format, const std::vector<FormatArg>& args) {
    std::string out;
    out.reserve(format.size() + 16);
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '{') {
            if (i + 1 < format.size() && format[i + 1] == '{') {
                out += '{';
                ++i;
                continue;
            }
            size_t close = format.find('}', i);
            // An item that is never closed ends the parsing: the rest of the template is copied as
            // it stands.
            if (close == std::string_view::npos) {
                out += format.substr(i);
                break;
            }
            std::string_view item = format.substr(i + 1, close - i - 1);
            // Splitting at the colon first keeps commas in the spec out of the alignment:
            // "{0:#,##0}" has none, while "{1,-6:F2}" has -6.
            size_t colon = item.find(':');
            std::string_view head = item.substr(0, colon);
            std::string_view spec =
                colon == std::string_view::npos ? std::string_view{} : item.substr(colon + 1);
            size_t comma = head.find(',');
            std::string_view idxText = head.substr(0, comma);
            int align = 0;
            bool alignOk = comma == std::string_view::npos || ParseAlignment(head.substr(comma + 1), align);
            int idx = -1;
            // The index must fill its whole field and name an existing argument; "{x}" and "{0x}"
            // both fail here.
            auto [p, ec] = std::from_chars(idxText.data(), idxText.data() + idxText.size(), idx);
            if (!alignOk) {
                Log::Error("format: bad alignment in {" + std::string(item) + "} in \"" +
                           std::string(format) + "\"");
                out += format.substr(i, close - i + 1);
            } else if (ec != std::errc() || p != idxText.data() + idxText.size() || idx < 0 ||
                       idx >= static_cast<int>(args.size())) {
                Log::Error("format: no argument for {" + std::string(item) + "} in \"" + std::string(format) +
                           "\"");
                out += format.substr(i, close - i + 1);
            } else {
                // The inserted text is not scanned again, so braces inside an argument stay as
                // they are.
                std::string text = FormatValue(args[idx], spec);
                // Positive alignment pads on the left and negative on the right: "42" at 5 gets
                // three spaces before it, at -5 three after. Longer text is not cut.
                int pad = std::abs(align) - static_cast<int>(text.size());
                if (pad > 0 && align > 0) text.insert(0, pad, ' ');
                if (pad > 0 && align < 0) text.append(pad, ' ');
                out += text;
            }
            i = close;
        } else if (c == '}') {
            // A doubled closing brace prints one, and a lone one prints itself.
            if (i + 1 < format.size() && format[i + 1] == '}') ++i;
            out += '}';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace eng
