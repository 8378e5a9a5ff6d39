#pragma once
// Reads lines out of a byte buffer; parses the key=value string tables.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/TextAsset.h"

class ByteReader {
  public:
    explicit ByteReader(std::vector<uint8_t> bytes) : mBuffer(std::move(bytes)) {}
    explicit ByteReader(const TextAsset& asset) : ByteReader(std::string_view(asset.text)) {}
    explicit ByteReader(std::string_view text) : mBuffer(text.begin(), text.end()) {}

    bool canRead() const { return mOffset < mBuffer.size(); }
    std::optional<std::string> ReadLine() { return ReadLine(true); }
    // The next line without its terminator (CR or LF); skipEmptyLines first skips every byte
    // below 0x20. None at the end of the buffer.
    std::optional<std::string> ReadLine(bool skipEmptyLines);
    // count bytes from start as UTF-8 text (bad sequences become U+FFFD; out-of-range is clipped).
    static std::string ReadLine(const std::vector<uint8_t>& buffer, int start, int count);
    // key=value lines; "//" starts a comment line; later keys replace earlier ones.
    std::map<std::string, std::string> ReadDictionary();

    std::vector<uint8_t> mBuffer;
    size_t mOffset = 0;
};
