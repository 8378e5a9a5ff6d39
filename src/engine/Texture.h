#pragma once
// Pictures kept as RGBA pixels on the CPU (for PNG encoding, cutting and headless drawing) and
// uploaded to the renderer on first draw.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Raster.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace eng {

class Texture {
  public:
    // Takes ownership of the surface (converted to RGBA32 when it is in another format).
    Texture(SDL_Surface* surface, std::string name);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // A blank texture filled with one colour.
    static std::shared_ptr<Texture> Create(int width, int height, Color fill, std::string name = "");
    // Decodes PNG/JPEG bytes (a download); null and a logged error when they are not a picture.
    // Longest side of a picture that is decoded (the largest in the game is 650).
    static constexpr uint32_t kMaxSide = 8192;
    static std::shared_ptr<Texture> FromEncoded(std::string_view bytes, std::string name = "");
    // The magenta checker drawn where a picture is missing.
    static std::shared_ptr<Texture> Placeholder(std::string name);

    int width() const;
    int height() const;
    const std::string& name() const { return _name; }
    bool placeholder() const { return _placeholder; }
    // Pixel at (x, y) from the top-left, 0xRRGGBBAA.
    uint32_t PixelAt(int x, int y) const;
    void SetPixel(int x, int y, uint32_t rgba);
    // Grows with every change of the pixels (drawings made from them compare it).
    uint64_t version() const { return _version; }
    SDL_Surface* surface() const { return _surface; }

    // Renderer side: the uploaded texture, plain or greyscale, for the current renderer. A tint
    // other than white (0xRRGGBB) asks for a copy with the colour multiplied in, which the software
    // renderer copies several times faster than a colour-modulated one; null when this texture
    // already holds its share of tinted copies (the caller modulates instead).
    SDL_Texture* Upload(SDL_Renderer* renderer, uint64_t rendererGeneration, bool gray,
                        uint32_t tint = kWhite);
    static constexpr uint32_t kWhite = 0xffffff;
    // Every pixel fully opaque (found once per change of the pixels): such pictures are copied
    // without blending, and hide what lies under them.
    bool opaque() const;
    // Each row's runs of see-through, opaque and blended pixels (found once per change of the
    // pixels), for drawing the picture without blending where it need not.
    const raster::Runs& AlphaRuns() const;
    // An opaque rect through the middle of the picture (a panel less its soft edges), in pixels
    // from the top-left; empty when the middle is not opaque.
    raster::Box OpaqueCore() const;
    // The display tells which renderer generation is alive; uploads of others are never touched.
    // Smooth: uploads are filtered when scaled (a window drawing the canvas at another size);
    // off, scaled pictures take the nearest pixel (the headless canvas, drawn at design size).
    static void SetLiveRenderer(uint64_t generation, bool smooth = false);
    static bool SmoothScaling();
    // Bytes of pixels held by every texture alive, and by their uploads to the renderer.
    static int64_t PixelBytes();
    static int64_t UploadedBytes();

    // The one colour (0xRRGGBBAA) of a picture whose pixels are all alike (a dimming mask), or
    // nullopt; found once per change of the pixels. Such a picture is drawn as a filled rect.
    std::optional<uint32_t> UniformColor() const;

    // Drawing's own: parts of this picture scaled (and flipped) to the pixel sizes they are drawn
    // at again and again, so that they are copied one to one, which clips exactly and costs less.
    struct Scaled {
        int sx = 0, sy = 0, sw = 0, sh = 0, w = 0, h = 0;
        bool flipX = false, flipY = false;
        int uses = 0;
        uint64_t lastUse = 0;
        uint64_t version = 0;
        std::shared_ptr<Texture> texture;
    };
    mutable std::vector<Scaled> scaled;

  private:
    void DropUploads();
    SDL_Surface* _surface = nullptr;
    std::string _name;
    bool _placeholder = false;
    bool _dirty = false;
    uint64_t _version = 0;
    mutable uint64_t _opaqueVersion = ~uint64_t(0);
    mutable bool _opaque = false;
    mutable uint64_t _runsVersion = ~uint64_t(0);
    mutable raster::Runs _runs;
    mutable raster::Box _core;
    struct Upload_ {
        bool gray;
        uint32_t tint;
        SDL_Texture* texture;
    };
    std::vector<Upload_> _uploads;
    uint64_t _generation = 0;
    mutable uint64_t _uniformVersion = ~uint64_t(0);
    mutable std::optional<uint32_t> _uniform;
};
using TexturePtr = std::shared_ptr<Texture>;

}  // namespace eng
