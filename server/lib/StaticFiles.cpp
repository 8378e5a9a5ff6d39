/*
 * Turns a request path into an HTTP answer carrying the bytes of a file below one root folder.
 * Answer hands the path to Resolve, which decodes it and screens it as text; Inside then follows
 * links on disk and compares the result with _root. A precompressed copy passes through Inside too
 * before it is sent. A nullopt from Resolve becomes a nullopt answer. The constructor sets _root,
 * and the const methods just read it.
 */
#include "lib/StaticFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace srv {
namespace fs = std::filesystem;

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 may have.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// %XX decoded; nullopt for a broken escape or a decoded NUL.
std::optional<std::string> PercentDecoded(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Two digits must follow the sign: for "%41" i + 2 is 2 and the size 3, which passes,
        // while "%4" ends here.
        if (i + 2 >= s.size()) return std::nullopt;
        int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string Trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

bool RegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace

StaticFiles::StaticFiles(const std::string& root) {
    std::error_code ec;
    // Inside compares path prefixes as text, so the root must be in the same link-free, absolute
    // form that it gets for the files.
    fs::path canonical = fs::canonical(root, ec);
    if (ec || !fs::is_directory(canonical, ec))
        throw std::runtime_error("--web " + root + " is not a folder");
    _root = canonical.string();
}

std::optional<std::string> StaticFiles::Inside(const std::string& file) const {
    // Links are resolved first, so that one pointing out of the folder is refused.
    std::error_code ec;
    fs::path real = fs::canonical(file, ec);
    if (ec) return std::nullopt;
    std::string r = real.string();
    // The separator check keeps out siblings that share the prefix: with root "/srv/web",
    // "/srv/website/a.js" has 's' at index 8 where "/srv/web/a.js" has '/'.
    if (r.size() <= _root.size() || r.compare(0, _root.size(), _root) != 0 || r[_root.size()] != '/')
        return std::nullopt;
    if (!RegularFile(r)) return std::nullopt;
    return r;
}

std::optional<std::string> StaticFiles::Resolve(const std::string& path) const {
    if (path.empty() || path[0] != '/') return std::nullopt;
    // Decoding comes before the checks and the split, so "%2e%2e" is seen as ".." and "%2F"
    // separates segments like a plain slash.
    auto decoded = PercentDecoded(path);
    if (!decoded || decoded->find('\\') != std::string::npos) return std::nullopt;
    std::string rel;
    std::stringstream parts(*decoded);
    for (std::string seg; std::getline(parts, seg, '/');) {
        if (seg.empty()) continue;
        // "..", "." and hidden files (".stamp", ".git") are never served.
        if (seg[0] == '.') return std::nullopt;
        rel += "/" + seg;
    }
    // "/" leaves rel empty and becomes "/index.html"; "/docs/" becomes "/docs/index.html", while
    // "/docs" naming a folder is refused by Inside as no regular file.
    if (rel.empty() || decoded->back() == '/') rel += "/index.html";
    return Inside(_root + rel);
}

std::string StaticFiles::ContentType(const std::string& file) {
    static const std::vector<std::pair<std::string, std::string>> types = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".json", "application/json"},
        {".css", "text/css; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".otf", "font/otf"},
        {".wav", "audio/wav"},
    };
    std::string ext = Lower(fs::path(file).extension().string());
    for (const auto& [e, type] : types)
        if (e == ext) return type;
    return "application/octet-stream";
}

bool StaticFiles::Accepts(const std::string& acceptEncoding, const std::string& coding) {
    std::stringstream items(acceptEncoding);
    for (std::string item; std::getline(items, item, ',');) {
        size_t semi = item.find(';');
        // Only the header's side is lowered, so coding must be passed in lower case. The first
        // item that matches decides.
        if (Lower(Trimmed(item.substr(0, semi))) != coding) continue;
        if (semi == std::string::npos) return true;
        std::string param = Lower(Trimmed(item.substr(semi + 1)));
        if (param.rfind("q=", 0) != 0) return true;
        try {
            // "gzip;q=0.5" accepts and "gzip;q=0" refuses; a q that is not a number makes stod
            // throw and counts as a refusal.
            return std::stod(param.substr(2)) > 0;
        } catch (const std::exception&) {
            return false;
        }
    }
    return false;
}

std::optional<HttpAnswer> StaticFiles::Answer(const std::string& path,
                                              const std::string& acceptEncoding) const {
    auto file = Resolve(path);
    if (!file) return std::nullopt;
    std::string send = *file;
    std::string encoding;
    // The order is the preference: br wins when both are accepted, whatever their q values. A
    // missing copy fails in Inside and the loop moves on.
    for (const char* coding : {"br", "gzip"}) {
        std::string copy = *file + (std::string(coding) == "br" ? ".br" : ".gz");
        if (Accepts(acceptEncoding, coding) && Inside(copy)) {
            send = copy;
            encoding = coding;
            break;
        }
    }
    std::ifstream in(send, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream body;
    body << in.rdbuf();
    // The type comes from the file asked for, not the copy sent: "app.js.br" would end in ".br"
    // and fall back to application/octet-stream.
    HttpAnswer a{200, ContentType(*file), body.str(), "file"};
    // Rebuilt pages must be picked up at once: the browser asks again each time (cheap on loopback).
    a.headers.emplace_back("Cache-Control", "no-cache");
    // Set on uncompressed answers too, so that a cache keeps the variants of one path apart.
    a.headers.emplace_back("Vary", "Accept-Encoding");
    if (!encoding.empty()) a.headers.emplace_back("Content-Encoding", encoding);
    a.headers.emplace_back("X-Content-Type-Options", "nosniff");
    return a;
}

}  // namespace srv
