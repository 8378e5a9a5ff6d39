#include "engine/Fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/Log.h"
#ifdef __EMSCRIPTEN__
#include "engine/Resources.h"
#endif

namespace eng {
namespace {

struct FontState {
    bool tried = false;
    bool ok = false;
    bool fontconfig = false;
    std::string error;
    std::string path, family;
    int index = 0;
    struct Open {
        TTF_Font* font = nullptr;
        uint64_t lastUse = 0;
    };
    std::map<int, Open> fonts;
    uint64_t uses = 0;
    std::unordered_map<std::string, TexturePtr> lines;
    size_t lineBytes = 0;  // pixels held by the cached lines
    std::unordered_map<std::string, int> widths;
};

uint64_t gGeneration = 1;

FontState& F() {
    static FontState s;
    return s;
}

#ifndef __EMSCRIPTEN__
// The file and face index of an installed family (Regular preferred), by exact family name.
bool FindFamily(const char* family, std::string& path, int& index) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_STYLE, nullptr);
    FcFontSet* fs = FcFontList(nullptr, pat, os);
    bool found = false;
    int bestScore = -1;
    for (int i = 0; fs && i < fs->nfont; ++i) {
        FcChar8* file = nullptr;
        FcChar8* style = nullptr;
        int idx = 0;
        if (FcPatternGetString(fs->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        FcPatternGetInteger(fs->fonts[i], FC_INDEX, 0, &idx);
        FcPatternGetString(fs->fonts[i], FC_STYLE, 0, &style);
        std::string st = style ? reinterpret_cast<char*>(style) : "";
        int score = st == "Regular" ? 2 : st == "Book" || st == "Medium" ? 1 : 0;
        if (score > bestScore) {
            bestScore = score;
            path = reinterpret_cast<char*>(file);
            index = idx;
            found = true;
        }
    }
    if (fs) FcFontSetDestroy(fs);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    return found;
}
#endif

std::string Key(std::string_view line, int px) {
    std::string k = std::to_string(px);
    k += '\x1f';
    k += line;
    return k;
}

}  // namespace

bool Fonts::Init(std::string* error) {
    auto& f = F();
    if (!f.tried) {
        f.tried = true;
        ++gGeneration;
        if (!TTF_WasInit() && TTF_Init() != 0) {
            f.error = std::string("SDL_ttf could not start: ") + TTF_GetError();
#ifdef __EMSCRIPTEN__
        } else {
            // The page brings its own face: the Simplified-Chinese one, cut at build time to the
            // characters the game's texts use.
            f.path = Resources::PathOf("font/face.otf");
            f.family = "Noto Sans CJK SC";
            f.ok = true;
        }
#else
        } else if ((f.fontconfig = FcInit())) {
            for (const char* family : {"Noto Sans CJK SC", "WenQuanYi Zen Hei", "WenQuanYi Micro Hei"}) {
                if (FindFamily(family, f.path, f.index)) {
                    f.family = family;
                    f.ok = true;
                    break;
                }
            }
            if (!f.ok)
                f.error =
                    "no Chinese font found (looked for Noto Sans CJK SC and WenQuanYi): install the Debian "
                    "package "
                    "fonts-noto-cjk";
        } else {
            f.error = "fontconfig could not start";
        }
#endif
        if (f.ok) {
            Log::Info("font: " + f.family + " (" + f.path + " face " + std::to_string(f.index) + ")");
        } else {
            Log::Error(f.error);
        }
    }
    if (!f.ok && error) *error = f.error;
    return f.ok;
}

bool Fonts::Available() {
    return Init();
}
const std::string& Fonts::FacePath() {
    return F().path;
}
int Fonts::FaceIndex() {
    return F().index;
}
const std::string& Fonts::FaceFamily() {
    return F().family;
}

TTF_Font* Fonts::Get(int px) {
    if (px <= 0 || !Init()) return nullptr;
    auto& f = F();
    if (auto it = f.fonts.find(px); it != f.fonts.end()) {
        it->second.lastUse = ++f.uses;
        return it->second.font;
    }
    // Each size of the CJK face holds 2 to 3 MB of tables: a few sizes stay open, the one used
    // longest ago is closed to make room (its text stays rendered in the line cache; opening it
    // again takes a few milliseconds).
    constexpr size_t kMaxOpenSizes = 6;
    if (f.fonts.size() >= kMaxOpenSizes) {
        auto oldest = std::min_element(f.fonts.begin(), f.fonts.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        if (oldest->second.font) TTF_CloseFont(oldest->second.font);
        f.fonts.erase(oldest);
    }
    TTF_Font* font = TTF_OpenFontIndex(f.path.c_str(), px, f.index);
    if (!font) Log::Error("font could not be opened at size " + std::to_string(px) + ": " + TTF_GetError());
    f.fonts[px] = {font, ++f.uses};
    return font;
}

int Fonts::LineWidth(std::string_view line, int px) {
    if (line.empty()) return 0;
    auto& f = F();
    std::string k = Key(line, px);
    if (auto it = f.widths.find(k); it != f.widths.end()) return it->second;
    TTF_Font* font = Get(px);
    int w = 0, h = 0;
    if (font)
        TTF_SizeUTF8(font, std::string(line).c_str(), &w, &h);
    else
        w = static_cast<int>(line.size()) * px / 2;
    if (f.widths.size() > 20000) f.widths.clear();
    f.widths.emplace(std::move(k), w);
    return w;
}

int Fonts::LineHeight(int px) {
    TTF_Font* font = Get(px);
    return font ? TTF_FontLineSkip(font) : px;
}

TexturePtr Fonts::RenderLine(std::string_view line, int px) {
    if (line.empty()) return nullptr;
    auto& f = F();
    std::string k = Key(line, px);
    if (auto it = f.lines.find(k); it != f.lines.end()) return it->second;
    TTF_Font* font = Get(px);
    if (!font) return nullptr;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, std::string(line).c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) {
        // Remembered, or a label at an impossible size logs (and tries again) every frame.
        std::string why = TTF_GetError();
        Log::Error("text could not be rendered at " + std::to_string(px) +
                   " px: " + (why.empty() ? std::string("too large") : why));
        f.lines.emplace(std::move(k), nullptr);
        return nullptr;
    }
    auto t = std::make_shared<Texture>(s, std::string(line));
    // A counter makes a new string every frame and a pulsing label a new size: keep the cache
    // bounded in memory as well as in count (a long line at a large size is megabytes).
    constexpr size_t kMaxLines = 4000, kMaxBytes = size_t(32) << 20;
    size_t bytes = static_cast<size_t>(t->width()) * t->height() * 4;
    if (f.lines.size() >= kMaxLines || f.lineBytes + bytes > kMaxBytes) {
        f.lines.clear();
        f.lineBytes = 0;
    }
    f.lines.emplace(std::move(k), t);
    f.lineBytes += bytes;
    return t;
}

size_t Fonts::OpenSizes() {
    return F().fonts.size();
}

uint64_t Fonts::Generation() {
    return gGeneration;
}

size_t Fonts::CachedLineBytes() {
    return F().lineBytes;
}

void Fonts::Shutdown() {
    auto& f = F();
    f.lines.clear();
    f.widths.clear();
    for (auto& [px, open] : f.fonts)
        if (open.font) TTF_CloseFont(open.font);
    f.fonts.clear();
#ifndef __EMSCRIPTEN__
    if (f.fontconfig) FcFini();
#endif
    f = FontState{};
    ++gGeneration;
}

}  // namespace eng
