/*
 * Turns a list of relative paths into encoded PNG, WAV and JSON bytes, either one file at a time
 * in memory or as a whole tree on disk. The path helpers and name lists are shared by the list,
 * the single-file renderer and the tree writer, so the three agree on names. The tree writer
 * builds a task list, lets several threads take from it, and writes the two JSON files only after
 * they have joined. Removing leftover files and writing the stamp come last and are reached only
 * when everything before them succeeded.
 */
#include "Generator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "Canvas.h"
#include "Pictures.h"
#include "Sounds.h"
#include "UiAtlas.h"

namespace art {

namespace {

namespace fs = std::filesystem;

std::string picturePath(int n) {
    return "puzzle/pic_pt_" + std::to_string(n) + ".png";
}
std::string thumbPath(int n) {
    return "book/pic_tj_" + std::to_string(n) + ".png";
}

constexpr const char* kIconPath = "icon/pintu.png";
constexpr int kIconSize = 256;

// The desktop icon: the first picture cut into 3 x 3 tiles with two of them swapped, on a rounded
// square, so that it reads as this game at a glance.
Image paintAppIcon() {
    // The tiles share what margins and gaps leave over: (256 - 24 - 12) / 3, about 73.3 px each.
    const int n = 3, margin = 12, gap = 6;
    const float tile = float(kIconSize - 2 * margin - (n - 1) * gap) / n;
    // At the icon's own size the picture can be sampled with icon coordinates; the strips that
    // fall under margins and gaps are simply not shown.
    Image picture = paintPicture(1).resized(kIconSize, kIconSize);
    Image icon(kIconSize, kIconSize);
    icon.roundRect(kIconSize / 2.f, kIconSize / 2.f, kIconSize / 2.f - 2, kIconSize / 2.f - 2, 40,
                   hex(0xFFF4E0));
    auto cellOf = [&](int k) { return k == 1 ? 3 : k == 3 ? 1 : k; };  // tiles 1 and 3 swapped
    for (int k = 0; k < n * n; ++k) {
        // For k = 1, from is 3: the cell at column 1, row 0 shows the picture part from column 0,
        // row 1.
        int from = cellOf(k);
        float x0 = margin + (k % n) * (tile + gap), y0 = margin + (k / n) * (tile + gap);
        float sx0 = margin + (from % n) * (tile + gap), sy0 = margin + (from / n) * (tile + gap);
        float cx = x0 + tile / 2, cy = y0 + tile / 2;
        icon.fill(
            x0, y0, x0 + tile, y0 + tile,
            [&](float x, float y) {
                // The half size is reduced by 8 and the 8 px radius is subtracted again below, so
                // the tile keeps its full size and only its corners are rounded off.
                float dx = std::abs(x - cx) - (tile / 2 - 8), dy = std::abs(y - cy) - (tile / 2 - 8);
                return std::hypot(std::max(dx, 0.f), std::max(dy, 0.f)) + std::min(std::max(dx, dy), 0.f) - 8;
            },
            [&](float x, float y) { return picture.sample(sx0 + (x - x0), sy0 + (y - y0)); });
    }
    return icon;
}

std::string indexJson() {
    nlohmann::json names = uiSpriteNames();
    return names.dump(1) + "\n";
}

std::string slicesJson() {
    nlohmann::json slices = nlohmann::json::object();
    for (const std::string& name : uiSpriteNames()) {
        // Paints the whole sprite just to learn its slice; generateArt collects the same data
        // while painting and so does not call this.
        UiSprite s = paintUiSprite(name);
        if (s.slice) slices[name] = *s.slice;
    }
    return slices.dump(1) + "\n";
}

bool writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    // No bytes counts as a failure, so an encoder that yields nothing makes the whole run fail
    // instead of leaving an empty file.
    if (bytes.empty()) {
        std::fprintf(stderr, "artgen: nothing to write for %s\n", path.c_str());
        return false;
    }
    return writeAtomic(path.string(), bytes.data(), bytes.size());
}

std::vector<uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

}  // namespace

std::vector<std::string> artFiles() {
    // generateArt deletes files in its output folders that are not listed here, so a new kind of
    // output must be added to this list too, or the run that wrote it removes it again.
    std::vector<std::string> out;
    for (int n = 1; n <= kPictureCount; ++n) out.push_back(picturePath(n)), out.push_back(thumbPath(n));
    for (const std::string& name : uiSpriteNames()) out.push_back("ui/" + name + ".png");
    out.push_back("ui/index.json");
    out.push_back("ui/slices.json");
    for (const std::string& name : soundNames()) out.push_back("sound/" + name + ".wav");
    out.push_back(kIconPath);
    return out;
}

std::vector<uint8_t> renderFile(const std::string& rel) {
    for (int n = 1; n <= kPictureCount; ++n) {
        if (rel == picturePath(n)) return encodePng(paintPicture(n), false);
        if (rel == thumbPath(n)) return encodePng(paintPicture(n).resized(kThumbSize, kThumbSize), false);
    }
    for (const std::string& name : uiSpriteNames())
        if (rel == "ui/" + name + ".png") return encodePng(paintUiSprite(name).image, true);
    if (rel == "ui/index.json") return bytesOf(indexJson());
    if (rel == "ui/slices.json") return bytesOf(slicesJson());
    for (const std::string& name : soundNames())
        if (rel == "sound/" + name + ".wav") return encodeWav(synthSound(name), kSampleRate);
    if (rel == kIconPath) return encodePng(paintAppIcon(), true);
    return {};
}

bool generateArt(const std::string& outDir, int jobs) {
    fs::path root(outDir);
    std::error_code ec;
    for (const char* sub : {"puzzle", "book", "ui", "sound", "icon"}) {
        fs::create_directories(root / sub, ec);
        if (ec) {
            std::fprintf(stderr, "artgen: cannot create %s: %s\n", (root / sub).c_str(),
                         ec.message().c_str());
            return false;
        }
    }
    // One task per picture (it writes the thumbnail too, from the same painting), sprite and clip.
    std::vector<std::function<bool()>> tasks;
    for (int n = 1; n <= kPictureCount; ++n)
        tasks.push_back([n, root] {
            Image img = paintPicture(n);
            return writeFile(root / picturePath(n), encodePng(img, false)) &&
                   writeFile(root / thumbPath(n), encodePng(img.resized(kThumbSize, kThumbSize), false));
        });
    // The sprite tasks hold references to these two, which must therefore live until the workers
    // are joined.
    std::mutex slicesMutex;
    nlohmann::json slices = nlohmann::json::object();
    for (const std::string& name : uiSpriteNames())
        tasks.push_back([name, root, &slices, &slicesMutex] {
            UiSprite s = paintUiSprite(name);
            if (s.slice) {
                // Only the insert is locked; painting and encoding stay parallel. The json object
                // sorts its keys, so the order in which threads arrive does not change the file.
                std::lock_guard lock(slicesMutex);
                slices[name] = *s.slice;
            }
            return writeFile(root / "ui" / (name + ".png"), encodePng(s.image, true));
        });
    for (const std::string& name : soundNames())
        tasks.push_back([name, root] {
            return writeFile(root / "sound" / (name + ".wav"), encodeWav(synthSound(name), kSampleRate));
        });
    tasks.push_back([root] { return writeFile(root / kIconPath, encodePng(paintAppIcon(), true)); });

    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    // next++ gives each index to exactly one worker, and the task list no longer changes once
    // threads run, so it needs no lock. A failed task clears ok, but the remaining tasks still
    // run.
    auto worker = [&] {
        for (size_t i; (i = next++) < tasks.size();)
            if (!tasks[i]()) ok = false;
    };
    std::vector<std::thread> pool;
    // The calling thread works as well: jobs = 4 starts three threads, and 0 or less starts none.
    for (int j = 1; j < std::max(1, jobs); ++j) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
    ok = ok && writeFile(root / "ui" / "index.json", bytesOf(indexJson()));
    ok = ok && writeFile(root / "ui" / "slices.json", bytesOf(slices.dump(1) + "\n"));
    if (!ok) return false;
    // Files an older generator wrote that are no longer part of the set would only mislead.
    std::vector<std::string> keep = artFiles();
    std::set<std::string> wanted(keep.begin(), keep.end());
    for (const char* sub : {"puzzle", "book", "ui", "sound", "icon"})
        for (auto& entry : fs::directory_iterator(root / sub, ec)) {
            // Built in the same "folder/name" form that artFiles() uses. Subfolders are left
            // alone, and a file that cannot be removed does not fail the run.
            std::string rel = std::string(sub) + "/" + entry.path().filename().string();
            if (entry.is_regular_file(ec) && !wanted.count(rel)) fs::remove(entry.path(), ec);
        }
    return writeFile(root / ".stamp", bytesOf("artgen " + std::to_string(artFiles().size()) + " files\n"));
}

}  // namespace art
