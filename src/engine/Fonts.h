#pragma once
// The game's one face, a Chinese font found through fontconfig (Noto Sans CJK SC, then
// WenQuanYi), opened once per pixel size, with rendered lines cached.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Texture.h"

typedef struct _TTF_Font TTF_Font;

namespace eng {

class Fonts {
  public:
    // Finds and checks the face; false and *error (naming the Debian package) when there is none.
    static bool Init(std::string* error = nullptr);
    static bool Available();
    static const std::string& FacePath();
    static int FaceIndex();
    static const std::string& FaceFamily();

    // The face at that pixel size (opened once, never resized), or null.
    static TTF_Font* Get(int pixelSize);
    // Width of a line in pixels at that size.
    static int LineWidth(std::string_view line, int pixelSize);
    static int LineHeight(int pixelSize);
    // The line rendered in white (tinted when drawn); cached. Null for an empty line.
    static TexturePtr RenderLine(std::string_view line, int pixelSize);
    // Sizes the face is open at.
    static size_t OpenSizes();
    // Pixel bytes of the rendered lines kept in the cache.
    static size_t CachedLineBytes();
    // Changes whenever the face opens or closes (what was rendered before is stale then).
    static uint64_t Generation();
    // Frees fonts and cached lines.
    static void Shutdown();
};

}  // namespace eng
