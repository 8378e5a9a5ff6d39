#pragma once
// Pictures read from files that are not the game's own (a photo the player picked): the size from
// the header alone, so that a file claiming an enormous picture is refused before anything is
// allocated for it, and a decode that cuts and scales the picture to the size the game keeps.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Texture.h"

namespace eng {

struct ImageHeader {
    enum class Format { Png, Jpeg };
    Format format = Format::Png;
    uint32_t width = 0;
    uint32_t height = 0;
    // How the camera held the picture (EXIF orientation 1 … 8; 1 when the file does not say).
    int orientation = 1;
};

class ImageFile {
  public:
    // Width and height from a PNG's IHDR or a JPEG's first frame header (and a JPEG's EXIF
    // orientation); nullopt for any other bytes or a header cut short.
    static std::optional<ImageHeader> ReadHeader(std::string_view bytes);

    // The whole file when it holds at most maxBytes; nullopt and *error otherwise.
    static std::optional<std::string> ReadFile(const std::string& path, uintmax_t maxBytes,
                                               std::string* error);

    struct Crop {
        int x = 0, y = 0, w = 0, h = 0;
    };
    struct Limits {
        uint32_t maxSide = 8000;           // either side above this is refused from the header
        uintmax_t maxBytes = 64ull << 20;  // a larger file is refused before it is read
    };
    // Reads a PNG or JPEG file, refuses it from its header (another format, a side of 0 or above
    // limits.maxSide), decodes it, takes crop(width, height) of it (in the picture as the camera
    // held it), scales that to outW x outH by area averaging (smooth when shrinking a big photo)
    // and lays it on white (opaque). Null and *error (one line for the log) when any step fails.
    static TexturePtr LoadCropped(const std::string& path, const Limits& limits,
                                  const std::function<Crop(int width, int height)>& crop, int outW, int outH,
                                  std::string* error, std::string name = "");

    // PNG bytes of an opaque picture, quickly: RGB (no alpha), the fastest deflate level. A camera
    // photo's square encodes several times faster than at the usual level, for a file about a
    // fifth larger.
    static std::optional<std::string> EncodeOpaquePNG(const Texture& texture);

    // A PNG or JPEG of the game's own making (a kept photo), decoded whole: the same header checks.
    static TexturePtr Load(const std::string& path, const Limits& limits, std::string* error,
                           std::string name = "");
};

}  // namespace eng
