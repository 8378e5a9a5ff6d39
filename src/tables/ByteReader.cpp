/*
 * Turns raw bytes into text lines and lines into a dictionary. ReadDictionary pulls lines through
 * ReadLine, which decodes them to valid UTF-8, then splits, trims and unescapes each entry. The
 * read position mOffset is shared by these calls, so a second pass over the same reader finds
 * nothing left.
 */
#include "tables/ByteReader.h"

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0.
size_t utf8Sequence(const uint8_t* s, size_t n, size_t i) {
    uint8_t c = s[i];
    if (c < 0x80) return 1;
    size_t len;
    uint32_t cp;
    // Lead bytes C0 and C1 could only start overlong forms, so they are refused here and the later
    // overlong check needs only lengths 3 and 4.
    if (c >= 0xC2 && c <= 0xDF)
        len = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
        len = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4)
        len = 4, cp = c & 0x07;
    else
        return 0;
    // A sequence cut off by the end of the buffer is bad, and reading on would overrun it.
    if (i + len > n) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E4 BD A0 goes 0x4, 0x13D, 0x4F60.
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

std::string decodeUtf8(const uint8_t* s, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n;) {
        size_t len = utf8Sequence(s, n, i);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is given up, so good text right behind a bad byte survives: E4 41
            // becomes U+FFFD and "A".
            ++i;
        } else {
            out.append(reinterpret_cast<const char*>(s + i), len);
            i += len;
        }
    }
    return out;
}

// Length of the Unicode white space character at s[i] (ASCII and the common wide spaces), or 0.
size_t whiteSpaceAt(std::string_view s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    auto starts = [&](std::string_view w) { return s.substr(i, w.size()) == w; };
    for (std::string_view w : {"\xC2\xA0", "\xC2\x85", "\xE3\x80\x80", "\xE2\x80\xA8", "\xE2\x80\xA9",
                               "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE1\x9A\x80"})
        if (starts(w)) return w.size();
    if (starts("\xE2\x80") && i + 2 < s.size()) {
        unsigned char t = static_cast<unsigned char>(s[i + 2]);
        if (t >= 0x80 && t <= 0x8A) return 3;  // U+2000..U+200A
    }
    return 0;
}

std::string trim(std::string_view s) {
    size_t b = 0;
    while (b < s.size()) {
        size_t w = whiteSpaceAt(s, b);
        if (!w) break;
        b += w;
    }
    size_t e = s.size();
    // Walk back by scanning forward: white space runs are found from their first byte.
    size_t lastText = b;
    // lastText moves only past text, so inner spaces stay and trailing ones fall away: for " a b "
    // b is 1, lastText ends at 4 and "a b" remains. If all is white space, lastText stays at b and
    // the result is empty.
    for (size_t i = b; i < s.size();) {
        size_t w = whiteSpaceAt(s, i);
        if (w) {
            i += w;
        } else {
            ++i;
            while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
            lastText = i;
        }
    }
    e = lastText;
    return std::string(s.substr(b, e - b));
}

std::string unescapeLineBreaks(std::string s) {
    size_t pos = 0;
    while ((pos = s.find("\\n", pos)) != std::string::npos) {
        s.replace(pos, 2, "\n");
        // Steps over the line break just inserted.
        pos += 1;
    }
    return s;
}

}  // namespace

std::optional<std::string> ByteReader::ReadLine(bool skipEmptyLines) {
    size_t max = mBuffer.size();
    if (skipEmptyLines) {
        while (mOffset < max && mBuffer[mOffset] < 0x20) ++mOffset;
    }
    if (mOffset >= max) {
        mOffset = max;
        return std::nullopt;
    }
    size_t end = mOffset;
    while (end < max && mBuffer[end] != 13 && mBuffer[end] != 10) ++end;
    std::string line = decodeUtf8(mBuffer.data() + mOffset, end - mOffset);
    // Steps over one terminator only. After CR LF the LF remains, which the skipping mode swallows
    // and the other mode returns as an empty line. At the end of the buffer this lands one past
    // max, which canRead and the next call both accept.
    mOffset = end + 1;
    return line;
}

std::string ByteReader::ReadLine(const std::vector<uint8_t>& buffer, int start, int count) {
    if (start < 0 || count <= 0 || static_cast<size_t>(start) >= buffer.size()) return {};
    // Clipped to what is left: 10 bytes, start 8, count 5 reads 2.
    size_t n = std::min(static_cast<size_t>(count), buffer.size() - static_cast<size_t>(start));
    return decodeUtf8(buffer.data() + start, n);
}

std::map<std::string, std::string> ByteReader::ReadDictionary() {
    std::map<std::string, std::string> dic;
    // A byte-order mark from a Windows editor would otherwise stick to the first key.
    if (mOffset == 0 && mBuffer.size() >= 3 && mBuffer[0] == 0xEF && mBuffer[1] == 0xBB && mBuffer[2] == 0xBF)
        mOffset = 3;
    while (canRead()) {
        auto line = ReadLine(true);
        if (!line) break;
        if (line->starts_with("//")) continue;
        size_t eq = line->find('=');
        // The first "=" splits, so "a=b=c" gives key "a" and value "b=c"; lines with nothing
        // before or after it are skipped.
        if (eq == std::string::npos || eq == 0 || eq + 1 == line->size()) continue;
        std::string_view l(*line);
        // Trimming comes before unescaping, so a \n written at the edge of a value is kept as a
        // line break.
        dic[trim(l.substr(0, eq))] = unescapeLineBreaks(trim(l.substr(eq + 1)));
    }
    return dic;
}
