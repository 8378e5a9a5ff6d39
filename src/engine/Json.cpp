/*
 * Appends JSON scalars, strings and keys to a caller's string and parses text into a JSON tree
 * without throwing. The writers only append, so the header's templates can build a whole record in
 * one buffer, adding the braces, brackets and commas themselves. Bytes from 0x80 up are copied as
 * they are, which keeps UTF-8 text readable.
 */
#include "engine/Json.h"

#include <charconv>

namespace eng::json {

void WriteKey(std::string& out, const char* name) {
    size_t n = 0;
    bool plain = true;
    for (; name[n]; ++n) {
        auto c = static_cast<unsigned char>(name[n]);
        plain = plain && c >= 0x20 && c != '"' && c != '\\';
    }
    // A name that needs escaping takes the slower path; either way the colon is part of the key.
    if (!plain) {
        WriteString(out, std::string_view(name, n));
        out.push_back(':');
        return;
    }
    out.push_back('"');
    out.append(name, n);
    out.append("\":", 2);
}

void WriteInteger(std::string& out, int64_t v) {
    // The longest value, -9223372036854775808, is 20 characters, so to_chars cannot run out of
    // room.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<size_t>(r.ptr - buf));
}

void WriteUnsigned(std::string& out, uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<size_t>(r.ptr - buf));
}

void WriteString(std::string& out, std::string_view s) {
    static const char* kHex = "0123456789abcdef";
    out += '"';
    // Plain characters are copied a run at a time; only the few that need escaping stop the run.
    size_t runStart = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.data() + runStart, i - runStart);
        runStart = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
        }
    }
    out.append(s.data() + runStart, s.size() - runStart);
    out += '"';
}

void WriteFloat(std::string& out, float v) {
    if (!std::isfinite(v)) {  // JSON has no NaN or infinity
        out += "0";
        return;
    }
    char buf[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same float:
    // 0.1f is written 0.1, not 0.10000000149011612 as after widening to double.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void WriteDouble(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "0";
        return;
    }
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

std::optional<nlohmann::json> Parse(std::string_view text, std::string* error) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        if (error) *error = "malformed JSON";
        return std::nullopt;
    }
    return j;
}

}  // namespace eng::json
