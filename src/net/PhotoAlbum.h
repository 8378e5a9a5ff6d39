#pragma once
// The device's photo folder, where the picture book and the success dialog save pictures. Part of
// the native services beside the bridge; a saved picture is told to the player through the
// bridge's tips ("save_success").
#include <string>

namespace eng {
class Texture;
}

class PhotoAlbum {
  public:
    // Writes the picture as PNG into the photo folder under a bare file name; false (logged) when
    // the name is not a bare file name or the write fails.
    static bool SaveTexture(const eng::Texture& texture, const std::string& path);
    static bool SaveTexture(const std::string& pngBytes, const std::string& path);
    // The folder pictures are saved into (the "photoFolder" build setting, or the desktop default).
    static std::string PhotoFolder();
};
