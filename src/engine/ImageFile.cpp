/*
 * Turns PNG and JPEG files into textures and writes textures back out as opaque PNG. Both loaders
 * go through Decode, which checks the file size, then the header's dimensions, then a JPEG's end,
 * and only then lets SDL_image unpack the pixels. LoadCropped asks its callback for a crop in
 * upright coordinates, maps it to stored pixels through Orient, averages that area down or up with
 * Resample and turns the result last. Surfaces pass by raw pointer, so each step frees its input
 * once the next one has its own pixels.
 */
#include "engine/ImageFile.h"

#include <SDL.h>
#include <SDL_image.h>
#ifndef __EMSCRIPTEN__
#include <zlib.h>
#endif

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/Device.h"
#include "engine/Log.h"

namespace eng {
namespace {

// Reads n bytes, highest first; n may be at most 4, as the result has 32 bits.
uint32_t Be(const unsigned char* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

// The EXIF orientation tag of an APP1 segment's body (after its length), or 1.
int ExifOrientation(const unsigned char* p, size_t n) {
    if (n < 14 || std::string_view(reinterpret_cast<const char*>(p), 6) != std::string_view("Exif\0\0", 6))
        return 1;
    // Offsets inside EXIF data count from the byte order mark that follows the six-byte "Exif"
    // prefix, so everything below is relative to t.
    const unsigned char* t = p + 6;
    size_t tn = n - 6;
    bool little = t[0] == 'I' && t[1] == 'I';
    if (!little && !(t[0] == 'M' && t[1] == 'M')) return 1;
    auto u16 = [&](size_t at) -> uint32_t {
        return little ? uint32_t(t[at]) | uint32_t(t[at + 1]) << 8 : Be(t + at, 2);
    };
    auto u32 = [&](size_t at) -> uint32_t { return little ? u16(at) | u16(at + 2) << 16 : Be(t + at, 4); };
    uint32_t ifd = u32(4);
    if (ifd + 2 > tn) return 1;
    uint32_t entries = u16(ifd);
    for (uint32_t k = 0; k < entries; ++k) {
        // The directory starts with a two-byte count, followed by entries of 12 bytes: entry 2
        // starts at ifd + 26.
        size_t e = ifd + 2 + size_t(k) * 12;
        if (e + 12 > tn) return 1;
        if (u16(e) == 0x0112) {
            // An entry holds its tag (2 bytes), type (2) and count (4), so a short value stands at
            // offset 8. Values outside 1 to 8 count as upright, which keeps Orient to cases it
            // knows.
            uint32_t v = u16(e + 8);
            return v >= 1 && v <= 8 ? static_cast<int>(v) : 1;
        }
    }
    return 1;
}

// Where pixel (x, y) of the picture as the camera held it lies in the stored one (w x h stored).
struct Orient {
    int o = 1;
    int w = 0, h = 0;  // stored size
    // Orientations 5 to 8 include a quarter turn, so width and height trade places.
    bool swaps() const { return o >= 5; }
    int shownW() const { return swaps() ? h : w; }
    int shownH() const { return swaps() ? w : h; }
    // Goes from shown to stored, so a loop over the shown pixels fills each one exactly once. With
    // orientation 6 and 4 x 3 stored, the shown picture is 3 x 4 and its top left pixel (0, 0)
    // comes from (0, 2), the stored bottom left.
    void stored(int x, int y, int& sx, int& sy) const {
        switch (o) {
            case 2:
                sx = w - 1 - x, sy = y;
                break;
            case 3:
                sx = w - 1 - x, sy = h - 1 - y;
                break;
            case 4:
                sx = x, sy = h - 1 - y;
                break;
            case 5:
                sx = y, sy = x;
                break;
            case 6:
                sx = y, sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y, sy = h - 1 - x;
                break;
            case 8:
                sx = w - 1 - y, sy = x;
                break;
            default:
                sx = x, sy = y;
                break;
        }
    }
};

// One output column's or row's share of the source: source pixels first .. first+weights.size()-1.
struct Span {
    int first = 0;
    std::vector<float> weights;
};

// Area averaging of n source pixels starting at from onto out pixels: each output pixel covers
// n/out source pixels (less than one when enlarging, which then blends the one or two it touches).
std::vector<Span> Spans(int from, int n, int out) {
    std::vector<Span> spans(static_cast<size_t>(out));
    double step = double(n) / out;
    for (int i = 0; i < out; ++i) {
        double a = i * step, b = (i + 1) * step;
        // For 5 pixels onto 2 the step is 2.5: output 0 covers 0 to 2.5, thus pixels 0 to 2 with
        // overlaps 1, 1 and 0.5, which become the weights 0.4, 0.4 and 0.2. The min keeps rounding
        // in b from reaching past the source.
        int first = static_cast<int>(std::floor(a)),
            last = std::min(n - 1, static_cast<int>(std::ceil(b)) - 1);
        last = std::max(last, first);
        Span& s = spans[static_cast<size_t>(i)];
        s.first = from + first;
        double total = 0;
        for (int k = first; k <= last; ++k) {
            double w = std::min(b, k + 1.0) - std::max(a, double(k));
            s.weights.push_back(static_cast<float>(std::max(w, 0.0)));
            total += std::max(w, 0.0);
        }
        // Dividing by the sum makes the weights add up to 1, so brightness does not depend on the
        // scale. Should rounding leave no overlap at all, the pixels share equally instead of
        // dividing by zero.
        for (float& w : s.weights) w = total > 0 ? static_cast<float>(w / total) : 1.f / s.weights.size();
    }
    return spans;
}

// src rect of a 3- or 4-byte RGB(A) surface scaled to an RGBA32 surface of outW x outH, on white.
SDL_Surface* Resample(const SDL_Surface* src, int bpp, int sx, int sy, int sw, int sh, int outW, int outH) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    std::vector<Span> cols = Spans(sx, sw, outW), rows = Spans(sy, sh, outH);
    // Sums for one output row, four per pixel: colour times alpha (up to 255 * 255) in the first
    // three and alpha (up to 255) in the last. They are cleared for each row.
    std::vector<float> acc(static_cast<size_t>(outW) * 4);
    const auto* base = static_cast<const uint8_t*>(src->pixels);
    for (int oy = 0; oy < outH; ++oy) {
        std::fill(acc.begin(), acc.end(), 0.f);
        const Span& row = rows[static_cast<size_t>(oy)];
        for (size_t r = 0; r < row.weights.size(); ++r) {
            const uint8_t* line = base + size_t(row.first + static_cast<int>(r)) * size_t(src->pitch);
            float wy = row.weights[r];
            for (int ox = 0; ox < outW; ++ox) {
                const Span& col = cols[static_cast<size_t>(ox)];
                float cr = 0, cg = 0, cb = 0, ca = 0;
                const uint8_t* p = line + size_t(col.first) * size_t(bpp);
                for (float wx : col.weights) {
                    // Three-byte pixels have no alpha to read and count as fully opaque.
                    float a = bpp == 4 ? p[3] * wx : 255.f * wx;
                    // Colours weighted by their opacity, so see-through pixels do not darken the mix.
                    cr += p[0] * a, cg += p[1] * a, cb += p[2] * a, ca += a;
                    p += bpp;
                }
                float* q = &acc[size_t(ox) * 4];
                q[0] += cr * wy, q[1] += cg * wy, q[2] += cb * wy, q[3] += ca * wy;
            }
        }
        auto* o = static_cast<uint8_t*>(out->pixels) + size_t(oy) * size_t(out->pitch);
        for (int ox = 0; ox < outW; ++ox) {
            const float* q = &acc[size_t(ox) * 4];
            // A pixel of red 200 at alpha 128 has sums of 25600 and 128: 25600 / 255 + 127 is
            // about 227.4, so red is stored as 227, while a colour of 0 becomes 127.
            float white = 255.f - q[3];  // what shows through from the white beneath
            for (int c = 0; c < 3; ++c)
                o[c] = static_cast<uint8_t>(std::clamp(q[c] / 255.f + white, 0.f, 255.f) + 0.5f);
            o[3] = 255;
            o += 4;
        }
    }
    return out;
}

// The stored square out turned as the camera held it.
SDL_Surface* Turn(SDL_Surface* stored, int orientation) {
    Orient o{orientation, stored->w, stored->h};
    SDL_Surface* shown =
        SDL_CreateRGBSurfaceWithFormat(0, o.shownW(), o.shownH(), 32, SDL_PIXELFORMAT_RGBA32);
    if (!shown) return nullptr;
    for (int y = 0; y < shown->h; ++y) {
        auto* dst =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(shown->pixels) + size_t(y) * shown->pitch);
        for (int x = 0; x < shown->w; ++x) {
            int sx = 0, sy = 0;
            o.stored(x, y, sx, sy);
            // Copies the four bytes as one value, which relies on the input being a 32-bit
            // surface, as Resample creates. The input stays the caller's to free.
            dst[x] = *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(stored->pixels) +
                                                        size_t(sy) * stored->pitch + size_t(sx) * 4);
        }
    }
    return shown;
}

// Whether a JPEG's image data ends (an end marker after the first scan begins): the decoder would
// paint grey where a file cut short stops, and take it. Bytes after the end (a camera's trailer, a
// motion photo's video) are allowed.
bool JpegHasEnd(std::string_view bytes) {
    auto p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size(), i = 2;
    while (i + 4 <= n) {
        if (p[i] != 0xff) return false;
        unsigned char m = p[i + 1];
        if (m == 0xff || m == 0xd8 || m == 0x01 || (m >= 0xd0 && m <= 0xd7)) {
            // A fill byte advances by one, because the 0xff after it may itself open the marker;
            // markers without a length advance by two.
            i += m == 0xff ? 1 : 2;
            continue;
        }
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16 is
        // followed by one at 20. Jumping over whole segments also keeps the end marker of an
        // embedded thumbnail from counting as the picture's.
        size_t next = i + 2 + Be(p + i + 2, 2);
        // The search starts behind the scan's header. Inside compressed data an 0xff byte is
        // followed by a zero, so this pair there can only be a real marker.
        if (m == 0xda) return bytes.find("\xff\xd9", next) != std::string_view::npos;
        i = next;
    }
    return false;
}

// Reads, checks the header of, and decodes a file; the surface and its header, or null and *error.
SDL_Surface* Decode(const std::string& path, const ImageFile::Limits& limits, ImageHeader& header,
                    std::string* error) {
    auto fail = [&](const std::string& why) -> SDL_Surface* {
        if (error) *error = why;
        return nullptr;
    };
    std::string readError;
    std::optional<std::string> bytes = ImageFile::ReadFile(path, limits.maxBytes, &readError);
    if (!bytes) return fail(readError);
    std::optional<ImageHeader> h = ImageFile::ReadHeader(*bytes);
    if (!h) return fail("not a PNG or JPEG picture");
    if (h->width == 0 || h->height == 0) return fail("a picture without pixels");
    // Must come before decoding: a small file can announce huge dimensions, and the decoder would
    // allocate memory for them.
    if (h->width > limits.maxSide || h->height > limits.maxSide)
        return fail("the picture is " + std::to_string(h->width) + " x " + std::to_string(h->height) +
                    ", larger than " + std::to_string(limits.maxSide) + " a side");
    header = *h;
    if (header.format == ImageHeader::Format::Jpeg && !JpegHasEnd(*bytes))
        return fail("the picture does not decode (its data is cut short)");
    // SDL reads straight from the string without copying it, so bytes must live until the decoder
    // is done. The 1 passed below makes the loader close rw, on failure too.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    SDL_Surface* s =
        rw ? IMG_LoadTyped_RW(rw, 1, header.format == ImageHeader::Format::Png ? "PNG" : "JPG") : nullptr;
    if (!s) return fail(std::string("the picture does not decode (") + IMG_GetError() + ")");
    // The decoder must agree with the header it was let in by.
    if (uint32_t(s->w) != header.width || uint32_t(s->h) != header.height) {
        SDL_FreeSurface(s);
        return fail("the picture decodes to another size than its header says");
    }
    return s;
}

}  // namespace

std::optional<ImageHeader> ImageFile::ReadHeader(std::string_view bytes) {
    auto p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    ImageHeader h;
    // A PNG begins with 8 signature bytes and then the IHDR chunk: 4 bytes of length, 4 of type,
    // then width at 16 and height at 20.
    if (n >= 24 && bytes.substr(0, 8) == "\x89PNG\r\n\x1a\n" && bytes.substr(12, 4) == "IHDR") {
        h.format = ImageHeader::Format::Png;
        h.width = Be(p + 16, 4);
        h.height = Be(p + 20, 4);
        return h;
    }
    if (n < 4 || p[0] != 0xff || p[1] != 0xd8) return std::nullopt;
    h.format = ImageHeader::Format::Jpeg;
    for (size_t i = 2; i + 4 <= n;) {
        if (p[i] != 0xff) return std::nullopt;
        unsigned char m = p[i + 1];
        if (m == 0xff) {  // fill byte
            ++i;
            continue;
        }
        if (m == 0xd8 || m == 0x01 || (m >= 0xd0 && m <= 0xd7)) {  // no length
            i += 2;
            continue;
        }
        if (m == 0xda || m == 0xd9) return std::nullopt;  // image data before any frame header
        size_t len = Be(p + i + 2, 2);
        if (len < 2) return std::nullopt;
        // Frame headers lie in 0xc0 to 0xcf, but 0xc4, 0xc8 and 0xcc in that range are other
        // segments, and reading a size from them would give nonsense.
        bool frame = m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
        if (frame) {
            // Marker (2), length (2) and sample precision (1) come before the height and width, so
            // nine bytes must be present.
            if (i + 9 > n) return std::nullopt;
            h.height = Be(p + i + 5, 2);
            h.width = Be(p + i + 7, 2);
            return h;
        }
        // Only an EXIF segment ahead of the frame header is seen, since the frame header ends the
        // walk. A later segment reading as 1, such as one that holds no EXIF data, does not undo
        // an orientation already found.
        if (m == 0xe1 && i + 2 + len <= n) {
            int o = ExifOrientation(p + i + 4, len - 2);
            if (o != 1) h.orientation = o;
        }
        i += 2 + len;
    }
    return std::nullopt;
}

std::optional<std::string> ImageFile::ReadFile(const std::string& path, uintmax_t maxBytes,
                                               std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return fail("no such file");
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return fail("cannot read the file (" + ec.message() + ")");
    if (size == 0) return fail("the file is empty");
    if (size > maxBytes)
        return fail("the file is " + std::to_string(size) + " bytes, more than " + std::to_string(maxBytes));
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<size_t>(size), '\0');
    // Reading fewer bytes than the measured size counts as failure, so a file that shrinks in
    // between is not returned padded with zeros.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return fail("cannot read the file");
    return bytes;
}

TexturePtr ImageFile::LoadCropped(const std::string& path, const Limits& limits,
                                  const std::function<Crop(int, int)>& crop, int outW, int outH,
                                  std::string* error, std::string name) {
    ImageHeader header;
    SDL_Surface* s = Decode(path, limits, header, error);
    if (!s) return nullptr;
    // Decoders give 3 or 4 bytes a pixel in R, G, B(, A) order; anything else (a palette, grey) is
    // converted first.
    int bpp = 0;
    if (s->format->format == SDL_PIXELFORMAT_RGB24)
        bpp = 3;
    else if (s->format->format == SDL_PIXELFORMAT_RGBA32)
        bpp = 4;
    if (!bpp) {
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        // The decoded surface is freed whether or not the conversion worked, so the failure path
        // below has nothing left to release.
        SDL_FreeSurface(s);
        if (!conv) {
            if (error) *error = std::string("the picture's pixels do not convert (") + SDL_GetError() + ")";
            return nullptr;
        }
        s = conv;
        bpp = 4;
    }
    Orient o{header.orientation, s->w, s->h};
    Crop c = crop(o.shownW(), o.shownH());
    // The position is clamped before the size, which depends on it. In a picture 100 wide, x = 120
    // becomes 99 and the width then 1, so at least one pixel remains whatever the callback
    // returns.
    c.x = std::clamp(c.x, 0, o.shownW() - 1);
    c.y = std::clamp(c.y, 0, o.shownH() - 1);
    c.w = std::clamp(c.w, 1, o.shownW() - c.x);
    c.h = std::clamp(c.h, 1, o.shownH() - c.y);
    // The crop in stored pixels: the box around its two corners.
    int ax = 0, ay = 0, bx = 0, by = 0;
    // With orientation 6 on 4 x 3 stored pixels, a crop at (0, 0) of 1 x 2 has its corners at (0,
    // 2) and (1, 2), giving a stored box of 2 x 1. A turn or mirror can swap which corner is
    // lower, hence min and abs.
    o.stored(c.x, c.y, ax, ay);
    o.stored(c.x + c.w - 1, c.y + c.h - 1, bx, by);
    int sx = std::min(ax, bx), sy = std::min(ay, by);
    int sw = std::abs(bx - ax) + 1, sh = std::abs(by - ay) + 1;
    // The scaled surface is still in stored orientation, so its sides are swapped here for Turn to
    // bring them back to outW x outH.
    int storedW = o.swaps() ? outH : outW, storedH = o.swaps() ? outW : outH;
    SDL_LockSurface(s);
    SDL_Surface* out = Resample(s, bpp, sx, sy, sw, sh, storedW, storedH);
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    if (out && header.orientation != 1) {
        SDL_Surface* turned = Turn(out, header.orientation);
        SDL_FreeSurface(out);
        out = turned;
    }
    // Catches a failure of Resample as well as of Turn, as both leave out null with their inputs
    // already freed.
    if (!out) {
        if (error) *error = std::string("no memory for the picture (") + SDL_GetError() + ")";
        return nullptr;
    }
    return std::make_shared<Texture>(out, std::move(name));
}

std::optional<std::string> ImageFile::EncodeOpaquePNG(const Texture& texture) {
#ifdef __EMSCRIPTEN__
    // The browser's build has no zlib of its own: SDL_image's encoder writes the picture.
    return Device::EncodePNG(texture);
#else
    const int w = texture.width(), h = texture.height();
    SDL_Surface* s = texture.surface();
    // The loop below steps four bytes a pixel and takes the first three as R, G and B, which holds
    // only for this format.
    if (!s || w <= 0 || h <= 0 || s->format->format != SDL_PIXELFORMAT_RGBA32) return std::nullopt;
    // Rows of a filter byte (none) and RGB.
    std::string raw;
    raw.reserve(size_t(h) * (size_t(w) * 3 + 1));
    for (int y = 0; y < h; ++y) {
        raw.push_back('\0');
        const auto* p = static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch;
        for (int x = 0; x < w; ++x, p += 4) raw.append(reinterpret_cast<const char*>(p), 3);
    }
    // packedSize goes in as the room available and comes back as the bytes used, so packed is cut
    // to it afterwards.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_BEST_SPEED) != Z_OK)
        return std::nullopt;
    packed.resize(packedSize);
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16 & 255), char(v >> 8 & 255), char(v & 255)};
    };
    std::string out("\x89PNG\r\n\x1a\n", 8);
    auto chunk = [&](const char* type, const std::string& data) {
        out += be32(static_cast<uint32_t>(data.size()));
        // The checksum covers the type and the data, whereas the length written before counts the
        // data alone; IEND therefore has length 0 but still a checksum.
        std::string body = type + data;
        out += body;
        out += be32(static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    };
    chunk("IHDR",
          be32(uint32_t(w)) + be32(uint32_t(h)) + std::string("\x08\x02\x00\x00\x00", 5));  // 8-bit RGB
    chunk("IDAT", packed);
    chunk("IEND", "");
    return out;
#endif
}

// Gives the whole picture as stored: the header's orientation is not applied and the decoder's
// pixel format is kept, unlike in LoadCropped.
TexturePtr ImageFile::Load(const std::string& path, const Limits& limits, std::string* error,
                           std::string name) {
    ImageHeader header;
    SDL_Surface* s = Decode(path, limits, header, error);
    if (!s) return nullptr;
    return std::make_shared<Texture>(s, std::move(name));
}

}  // namespace eng
