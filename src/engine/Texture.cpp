/*
 * Keeps a picture as RGBA32 pixels in an SDL surface and makes renderer copies of it on demand.
 * SetPixel marks the picture dirty and raises its version: the dirty flag makes the next Upload
 * discard the old copies, while the version tells UniformColor, opaque and AlphaRuns when their
 * stored answers are out of date. Each set of uploads belongs to one renderer generation, and
 * DropUploads destroys them only if that generation is the live one given to SetLiveRenderer. Two
 * global counters follow the bytes held on either side.
 */
#include "engine/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>

#include "engine/ImageFile.h"
#include "engine/Log.h"

namespace eng {
namespace {
// Generation of the renderer now alive; with 0, DropUploads destroys nothing.
uint64_t gLiveGeneration = 0;
std::atomic<int64_t> gPixelBytes{0}, gUploadBytes{0};
// Uses the pitch, so any padding at the end of rows is counted. Uploads are counted at this size
// too.
int64_t BytesOf(const SDL_Surface* s) {
    return s ? int64_t(s->pitch) * s->h : 0;
}
// Read when an upload is made; changing it leaves existing uploads as they are.
bool gSmooth = false;
// Packs to 0xRRGGBBAA, rounding to nearest: 0.5 becomes 128.
uint32_t ToRgba(Color c) {
    auto b = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return b(c.r) << 24 | b(c.g) << 16 | b(c.b) << 8 | b(c.a);
}
}  // namespace

Texture::Texture(SDL_Surface* surface, std::string name) : _name(std::move(name)) {
    // RGBA32 means the bytes R, G, B, A in memory order on every platform, which the byte indexing
    // in this class depends on. The source surface is freed even if the conversion fails, since it
    // is owned here.
    if (surface && surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        surface = conv;
    }
    // A null surface or a failed conversion leaves a 1 x 1 picture.
    if (!surface) surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    _surface = surface;
    gPixelBytes += BytesOf(_surface);
}

Texture::~Texture() {
    // Must come before the surface is freed, because the upload counter is reduced by the
    // surface's size.
    DropUploads();
    gPixelBytes -= BytesOf(_surface);
    if (_surface) SDL_FreeSurface(_surface);
}

std::shared_ptr<Texture> Texture::Create(int width, int height, Color fill, std::string name) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32,
                                                    SDL_PIXELFORMAT_RGBA32);
    auto t = std::make_shared<Texture>(s, std::move(name));
    uint32_t px = ToRgba(fill);
    for (int y = 0; y < t->height(); ++y)
        for (int x = 0; x < t->width(); ++x) t->SetPixel(x, y, px);
    return t;
}

std::shared_ptr<Texture> Texture::FromEncoded(std::string_view bytes, std::string name) {
    // The size from the header first: a picture claiming an enormous size is refused, not allocated.
    std::optional<ImageHeader> header = ImageFile::ReadHeader(bytes);
    // Only a header that could be read refuses the picture here; otherwise the decoder below
    // decides.
    if (header && (header->width > kMaxSide || header->height > kMaxSide)) {
        Log::Error("picture " + name + " is too large (" + std::to_string(header->width) + " x " +
                   std::to_string(header->height) + ", at most " + std::to_string(kMaxSide) + " a side)");
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_image close rw, on failure as well.
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!s) {
        Log::Error("picture could not be decoded: " + name + " (" + IMG_GetError() + ")");
        return nullptr;
    }
    return std::make_shared<Texture>(s, std::move(name));
}

std::shared_ptr<Texture> Texture::Placeholder(std::string name) {
    // As large as a puzzle picture, so that cutting a missing one still gives tiles.
    constexpr int kSize = 650;
    auto t = Create(kSize, kSize, Color::Hex(0xff00ff), std::move(name));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (((x / 50) + (y / 50)) % 2) t->SetPixel(x, y, 0x202020ff);
    t->_placeholder = true;
    return t;
}

int Texture::width() const {
    return _surface ? _surface->w : 0;
}
int Texture::height() const {
    return _surface ? _surface->h : 0;
}

uint32_t Texture::PixelAt(int x, int y) const {
    // Outside the picture reads as 0, the same value as transparent black.
    if (!_surface || x < 0 || y < 0 || x >= _surface->w || y >= _surface->h) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(_surface->pixels) + y * _surface->pitch + x * 4;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void Texture::SetPixel(int x, int y, uint32_t rgba) {
    if (!_surface || x < 0 || y < 0 || x >= _surface->w || y >= _surface->h) return;
    uint8_t* p = static_cast<uint8_t*>(_surface->pixels) + y * _surface->pitch + x * 4;
    p[0] = rgba >> 24;
    p[1] = (rgba >> 16) & 255;
    p[2] = (rgba >> 8) & 255;
    p[3] = rgba & 255;
    // Both must change with the pixels. Writes made directly through surface() touch neither, so
    // uploads and stored answers would stay old.
    _dirty = true;
    ++_version;
}

void Texture::SetLiveRenderer(uint64_t generation, bool smooth) {
    gLiveGeneration = generation;
    gSmooth = smooth;
}

bool Texture::SmoothScaling() {
    return gSmooth;
}

int64_t Texture::PixelBytes() {
    return gPixelBytes;
}
int64_t Texture::UploadedBytes() {
    return gUploadBytes;
}

std::optional<uint32_t> Texture::UniformColor() const {
    // The stored version starts at all ones and _version at 0, so the first call does the scan.
    if (_uniformVersion == _version) return _uniform;
    // Stamped before the scan, so that the early returns also count as a stored answer of nullopt.
    _uniformVersion = _version;
    _uniform.reset();
    if (!_surface || _surface->w <= 0 || _surface->h <= 0) return _uniform;
    const auto* row0 = static_cast<const uint32_t*>(_surface->pixels);
    // Whole words are compared in native byte order, which is enough for equality; PixelAt below
    // gives the colour in 0xRRGGBBAA order.
    uint32_t first = row0[0];
    for (int y = 0; y < _surface->h; ++y) {
        const auto* p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(_surface->pixels) +
                                                          static_cast<size_t>(y) * _surface->pitch);
        for (int x = 0; x < _surface->w; ++x)
            if (p[x] != first) return _uniform;
    }
    _uniform = PixelAt(0, 0);
    return _uniform;
}

bool Texture::opaque() const {
    if (_opaqueVersion == _version) return _opaque;
    _opaqueVersion = _version;
    _opaque = _surface != nullptr;
    for (int y = 0; _opaque && y < _surface->h; ++y) {
        // The offset of 3 starts at the alpha byte of the row's first pixel.
        const uint8_t* p = static_cast<const uint8_t*>(_surface->pixels) + y * _surface->pitch + 3;
        for (int x = 0; x < _surface->w; ++x, p += 4)
            if (*p != 255) {
                _opaque = false;
                break;
            }
    }
    return _opaque;
}

const raster::Runs& Texture::AlphaRuns() const {
    if (_runsVersion == _version) return _runs;
    _runsVersion = _version;
    _runs = _surface ? raster::FindRuns(static_cast<const uint8_t*>(_surface->pixels), _surface->pitch,
                                        _surface->w, _surface->h)
                     : raster::Runs{};
    // Shares the stamp of the runs, so both must be refreshed together.
    _core = raster::OpaqueCore(_runs, width(), height());
    return _runs;
}

raster::Box Texture::OpaqueCore() const {
    if (opaque()) return {0, 0, width(), height()};
    // Called only to bring _core up to date.
    AlphaRuns();
    return _core;
}

void Texture::DropUploads() {
    // Textures of a renderer that is gone were freed with it; only live ones are destroyed.
    if (_generation == gLiveGeneration && gLiveGeneration != 0)
        for (auto& u : _uploads) SDL_DestroyTexture(u.texture);
    // Counted off whether or not the textures were destroyed above, as the list is emptied either
    // way.
    gUploadBytes -= BytesOf(_surface) * static_cast<int64_t>(_uploads.size());
    _uploads.clear();
}

SDL_Texture* Texture::Upload(SDL_Renderer* renderer, uint64_t generation, bool gray, uint32_t tint) {
    // Text colours and button tints are few; a colour that keeps changing (a fade) is modulated.
    constexpr size_t kMaxUploads = 6;
    if (!_surface || !renderer) return nullptr;
    if (generation != _generation) {
        gUploadBytes -= BytesOf(_surface) * static_cast<int64_t>(_uploads.size());
        _uploads.clear();  // belonged to an earlier renderer, already freed
        _generation = generation;
    }
    if (_dirty) {
        DropUploads();
        _dirty = false;
    }
    for (auto& u : _uploads)
        if (u.gray == gray && u.tint == tint) return u.texture;
    bool plain = tint == kWhite;
    // Only tinted copies are refused. The white ones, plain and grey, are still made when the list
    // is full, so it can reach eight.
    if (!plain && _uploads.size() >= kMaxUploads) return nullptr;
    SDL_Texture* tex = nullptr;
    if (!gray && plain) {
        tex = SDL_CreateTextureFromSurface(renderer, _surface);
    } else {
        // Works on a duplicate, so the picture's own pixels keep their colours.
        SDL_Surface* g = SDL_DuplicateSurface(_surface);
        if (!g) return nullptr;
        uint32_t tr = tint >> 16, tg = (tint >> 8) & 255, tb = tint & 255;
        for (int y = 0; y < g->h; ++y) {
            uint8_t* p = static_cast<uint8_t*>(g->pixels) + y * g->pitch;
            for (int x = 0; x < g->w; ++x, p += 4) {
                // Tinted first, then greyed: a greyed button looks grey whatever its colour.
                uint32_t r = p[0] * tr / 255, gr = p[1] * tg / 255, b = p[2] * tb / 255;
                // The weights add up to 256, so the shift keeps white at 255.
                if (gray) r = gr = b = (r * 77 + gr * 150 + b * 29) >> 8;
                p[0] = static_cast<uint8_t>(r);
                p[1] = static_cast<uint8_t>(gr);
                p[2] = static_cast<uint8_t>(b);
            }
        }
        tex = SDL_CreateTextureFromSurface(renderer, g);
        SDL_FreeSurface(g);
    }
    // A failure is not stored, so the next call tries again.
    if (!tex) return nullptr;
    if (gSmooth) SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    // The list keeps ownership; the returned pointer is good until the pixels or the renderer
    // change or this texture is destroyed.
    _uploads.push_back({gray, tint, tex});
    gUploadBytes += BytesOf(_surface);
    return tex;
}

}  // namespace eng
