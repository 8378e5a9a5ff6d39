/*
 * Saves pictures as PNG files in one photo folder and tells the player once a file is written. A
 * texture is encoded first and then takes the same path as ready PNG bytes: name check, folder
 * lookup, device write, tip. Failures are logged and returned as false, and no tip is shown for
 * them.
 */
#include "net/PhotoAlbum.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "engine/Texture.h"
#include "net/SDKManager.h"
#include "tables/LocalizationManager.h"

namespace {

// A file name for the photo folder: no folder part, nothing that climbs out of it.
bool isBareFileName(const std::string& name) {
    // The ".." test is broad: "a..b.png" is refused as well as "..", while "a.b.png" passes.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

void tellSaved() {
    LocalizationManager* texts = LocalizationManager::Instance();
    if (!texts) eng::Log::Error("SDKManager: no texts loaded for save_success");
    // Without a text table the key itself is shown, so the player still gets a tip.
    std::string text = texts ? texts->GetString("save_success") : "save_success";
    if (SDKManager::tips().Emit(text) == 0)
        eng::Log::Info("SDKManager: no tip view on screen; not shown: " + text);
}

}  // namespace

std::string PhotoAlbum::PhotoFolder() {
    // A configured folder is used exactly as given, without the KVphoto subfolder added below.
    std::string folder = eng::Settings::GetString("photoFolder", "");
    if (!folder.empty()) return folder;
    std::filesystem::path pictures;
    // A variable that is set but empty counts as unset. With no XDG_PICTURES_DIR and HOME=/home/u
    // the result is /home/u/Pictures/KVphoto.
    if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg) {
        pictures = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        pictures = std::filesystem::path(home) / "Pictures";
    } else {
        pictures = std::filesystem::path(eng::Prefs::DataDir()) / "Pictures";
    }
    return (pictures / "KVphoto").string();
}

bool PhotoAlbum::SaveTexture(const eng::Texture& texture, const std::string& path) {
    std::optional<std::string> png = eng::Device::EncodePNG(texture);
    if (!png) {
        eng::Log::Error("SDKManager: the picture " + texture.name() + " does not encode as PNG; not saved");
        return false;
    }
    return SaveTexture(*png, path);
}

bool PhotoAlbum::SaveTexture(const std::string& pngBytes, const std::string& path) {
    // Checked before the join below, since joining an absolute path with / would replace the photo
    // folder altogether.
    if (!isBareFileName(path)) {
        eng::Log::Error("SDKManager: refusing to save a picture as \"" + path + "\": not a bare file name");
        return false;
    }
    // The device write makes the folder when it is missing and never leaves half a picture.
    std::string target = (std::filesystem::path(PhotoFolder()) / path).string();
    std::string error;
    if (!eng::Device::WriteFile(target, pngBytes, &error)) {
        eng::Log::Error("SDKManager: the picture was not saved (" + error + ")");
        return false;
    }
    // The result does not depend on the tip: the save counts even when no view shows it.
    tellSaved();
    return true;
}
