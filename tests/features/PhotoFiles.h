#pragma once
// Picture files made by the tests: a w x h picture whose pixel colour is paint(x, y) (0xRRGGBB),
// written as PNG or JPEG, and the bytes of hand-made headers.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

namespace photofiles {

inline bool Write(const std::string& path, int w, int h, const std::function<uint32_t(int, int)>& paint,
                  bool jpeg, int quality = 92) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = paint(x, y);
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c >> 16 & 255, p[1] = c >> 8 & 255, p[2] = c & 255, p[3] = 255;
        }
    int rc = jpeg ? IMG_SaveJPG(s, path.c_str(), quality) : IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return rc == 0;
}

inline std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Save(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string Be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16 & 255), char(v >> 8 & 255), char(v & 255)};
}

// A PNG signature and IHDR claiming w x h, followed by junk: nothing a decoder could finish.
inline std::string PngHeaderOnly(uint32_t w, uint32_t h) {
    std::string ihdr =
        Be32(13) + "IHDR" + Be32(w) + Be32(h) + std::string("\x08\x06\x00\x00\x00", 5) + Be32(0);
    return std::string("\x89PNG\r\n\x1a\n", 8) + ihdr + std::string(4096, '\x55');
}

// A JPEG with an EXIF orientation tag put in front of its first segment.
inline std::string WithOrientation(const std::string& jpeg, uint16_t orientation) {
    std::string tiff = std::string("MM\0*", 4) + Be32(8) + std::string("\x00\x01", 2) +  // one entry
                       std::string("\x01\x12\x00\x03", 4) + Be32(1) +                    // SHORT x 1
                       std::string{char(orientation >> 8), char(orientation & 255), 0, 0} + Be32(0);
    std::string body = std::string("Exif\0\0", 6) + tiff;
    uint16_t len = static_cast<uint16_t>(body.size() + 2);
    std::string app1 = std::string("\xff\xe1", 2) + char(len >> 8) + char(len & 255) + body;
    return jpeg.substr(0, 2) + app1 + jpeg.substr(2);
}

}  // namespace photofiles
