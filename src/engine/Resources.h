#pragma once
// Asset access below the asset root (--assets):
//   picture "puzzle/pic_pt_1"  -> <root>/art/puzzle/pic_pt_1.png
//   atlas sprite "ui_btn_lq"   -> <root>/art/ui/ui_btn_lq.png, nine-slice borders from
//                                 <root>/art/ui/slices.json, names in <root>/art/ui/index.json
// A missing picture gives a placeholder and logs one error per path; nothing throws.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Sprite.h"
#include "engine/Texture.h"

namespace eng {

class Resources {
  public:
    static void SetRoot(std::string root);
    static const std::string& Root();

    // Whether dir holds the game's assets: its tables (Config/Config.json) and layouts.
    static bool IsRoot(const std::string& dir);
    // Where the assets are looked for when no folder is given, in order: beside the program (the
    // build tree links its assets there), the installed <prefix>/share/pintu for a program in
    // <prefix>/bin, then ./assets of the working folder.
    static std::vector<std::string> RootCandidates(const std::string& programDir,
                                                   const std::string& workingDir);
    // The first candidate that holds the assets; nullopt when none does.
    static std::optional<std::string> FindRoot(const std::vector<std::string>& candidates);
    // The folder of the running program ("" when the system cannot say).
    static std::string ProgramDir();
    // <root>/<relative>
    static std::string PathOf(std::string_view relative);

    // Cached by path; a missing or broken file gives the placeholder (never null).
    static TexturePtr LoadTexture(std::string_view path);
    static bool TextureExists(std::string_view path);
    // The whole picture as a sprite (pivot at the centre), named after the path.
    static SpritePtr LoadSprite(std::string_view path);
    // Forgets the cached picture (it is freed once the last sprite lets go).
    static void Release(std::string_view path);

    // The UI atlas sprite of that name (cached); a placeholder for an unknown name.
    static SpritePtr AtlasSprite(std::string_view name);
    static bool HasAtlasSprite(std::string_view name);
    // Every sprite name of the atlas (its index).
    static std::vector<std::string> AtlasNames();

    // All text files of a folder below the root with that extension: (file name without the
    // extension, content), sorted by name. An absent folder gives an empty list and a logged error.
    static std::vector<std::pair<std::string, std::string>> LoadTextFiles(
        std::string_view folder, std::string_view extension = ".json");
    // One text file below the root; nullopt when it cannot be read.
    static std::optional<std::string> ReadText(std::string_view relative);

    // Starts reading (and, for pictures, decoding) every file of a folder below the root with
    // that extension on worker threads, so that start-up does not wait for them one by one; the
    // loads above then take what was read. Files nobody asks for are dropped with the caches.
    static void Prefetch(std::string_view folder, std::string_view extension);

    // Drops every cache (tests).
    static void ClearCache();
};

}  // namespace eng
