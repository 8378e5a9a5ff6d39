// The generated art: reproducible, complete, and fit for a 7 x 7 puzzle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "Canvas.h"
#include "Generator.h"
#include "Pictures.h"
#include "Sounds.h"
#include "UiAtlas.h"

namespace {

// Ends in a slash, so the generator's relative names can be appended as they are.
const std::string kArt = std::string(PINTU_ASSETS) + "/art/";

// The file is opened at its end so that tellg gives its size. A file that cannot be opened gives
// an empty vector, which callers treat like an empty file.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::vector<uint8_t> bytes(size_t(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

// Brightness by the Rec. 601 weights. Channels run from 0 to 1 and the result from 0 to 255; the
// fourth channel is not read.
float luma(const float* p) {
    return (.299f * p[0] + .587f * p[1] + .114f * p[2]) * 255.f;
}

TEST(ArtGen, SameBytesEveryRunAndMatchesTheBuiltFiles) {
    for (const std::string rel :
         {"puzzle/pic_pt_5.png", "book/pic_tj_12.png", "ui/ui_btn_lq.png", "sound/click.wav"}) {
        // Two renders in one run expose any state carried from one to the next; the comparison
        // with the disk exposes assets that were not regenerated. The check for empty output comes
        // first, since two failed renders would compare equal.
        std::vector<uint8_t> a = art::renderFile(rel), b = art::renderFile(rel);
        ASSERT_FALSE(a.empty()) << rel;
        EXPECT_EQ(a, b) << rel;
        EXPECT_EQ(readFile(kArt + rel), a) << rel << " on disk is not what the generator paints now";
    }
}

// Every sprite name a layout or animation uses ("sprite": name) and every picture it shows
// ("texture": path), found anywhere in the tree.
void collectLayoutNames(const nlohmann::json& j, std::set<std::string>& sprites,
                        std::set<std::string>& textures) {
    if (j.is_object()) {
        for (auto& [key, value] : j.items()) {
            if (key == "sprite" && value.is_string()) sprites.insert(value.get<std::string>());
            if (key == "texture" && value.is_string()) textures.insert(value.get<std::string>());
            // Every value is descended into, whatever its key, so nested nodes are found at any
            // depth; strings and numbers simply end the recursion.
            collectLayoutNames(value, sprites, textures);
        }
    } else if (j.is_array()) {
        for (auto& v : j) collectLayoutNames(v, sprites, textures);
    }
}

// Whatever the tables, views and sounds ask for by name is generated and on disk.
TEST(ArtGen, EveryNameTheGameAsksForIsGenerated) {
    std::vector<std::string> files = art::artFiles();
    std::set<std::string> all(files.begin(), files.end());
    std::vector<std::string> required;
    // The stage table names its pictures by BookID: "puzzle/pic_pt_{BookID}" and "book/pic_tj_{BookID}".
    for (const char* table : {"/Config/Stage.json", "/Config_Audit/Stage.json"}) {
        std::vector<uint8_t> bytes = readFile(std::string(PINTU_ASSETS) + table);
        // Either table may be absent, but one that is present must have stages, and the check
        // after the loop demands at least one table.
        if (bytes.empty()) continue;
        auto stages = nlohmann::json::parse(bytes);
        ASSERT_FALSE(stages.empty()) << table;
        for (auto& st : stages) {
            std::string id = std::to_string(st.at("BookID").get<int>());
            required.push_back("puzzle/pic_pt_" + id + ".png");
            required.push_back("book/pic_tj_" + id + ".png");
        }
    }
    ASSERT_FALSE(required.empty()) << "no stage table found";
    // A fixed list to start from; the layouts and animations add their names below, and the set
    // drops duplicates.
    std::set<std::string> sprites = {
        "ui_icon_dian_1", "ui_icon_dian_2", "ui_btn_lq",    "ui_btn_ylq",   "ui_icon_sj", "ui_icon_hb_2",
        "ui_icon_tl",     "ui_icon_check",  "ui_icon_lock", "ui_btn_close", "ui_bar_bg",  "ui_bar_fill",
        "ui_panel_bg",    "ui_cell_right",  "ui_cell_line", "ui_bg_home",   "ui_bg_board"};
    for (int n = 1; n <= 15; ++n) sprites.insert("icon_head_" + std::to_string(n));
    std::set<std::string> textures;
    for (const char* folder : {"/layouts", "/anim"}) {
        // With the error code, a missing folder gives an empty iteration instead of an exception.
        std::error_code ec;
        for (auto& entry :
             std::filesystem::recursive_directory_iterator(std::string(PINTU_ASSETS) + folder, ec)) {
            if (entry.path().extension() != ".json") continue;
            // Parsing without exceptions: a file that is not valid JSON comes back discarded and
            // adds no names.
            auto doc = nlohmann::json::parse(readFile(entry.path().string()), nullptr, false);
            if (!doc.is_discarded()) collectLayoutNames(doc, sprites, textures);
        }
    }
    for (const std::string& s : sprites) required.push_back("ui/" + s + ".png");
    // Textures already carry their folder, unlike sprites, so only the extension is added.
    for (const std::string& t : textures) required.push_back(t + ".png");
    for (const char* s : {"main", "click", "openFun", "start", "success", "fail", "energy"})
        required.push_back(std::string("sound/") + s + ".wav");
    required.push_back("ui/index.json");
    required.push_back("ui/slices.json");
    for (const std::string& r : required) {
        // Two separate failures: a name the generator does not know, and a known one whose file
        // was never written.
        EXPECT_TRUE(all.count(r)) << r << " is not generated";
        EXPECT_FALSE(readFile(kArt + r).empty()) << r << " is missing from " << kArt;
    }

    // The index lists every sprite once; slices name stretchable sprites with borders that fit.
    auto index = nlohmann::json::parse(readFile(kArt + "ui/index.json"));
    std::vector<std::string> names = index.get<std::vector<std::string>>();
    // Vectors are compared, so the order must match too. The set's size then shows that no name
    // occurs twice.
    EXPECT_EQ(names, art::uiSpriteNames());
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    auto slices = nlohmann::json::parse(readFile(kArt + "ui/slices.json"));
    for (const char* stretched :
         {"ui_panel_bg", "ui_bar_bg", "ui_bar_fill", "ui_btn_lq", "ui_btn_ylq", "ui_tips_bg"})
        EXPECT_TRUE(slices.contains(stretched)) << stretched << " stretches but has no borders";
    for (auto& [name, b] : slices.items()) {
        art::Image img;
        ASSERT_TRUE(art::loadPng(kArt + "ui/" + name + ".png", img)) << name;
        ASSERT_EQ(b.size(), 4u) << name;
        // Borders 0 and 2 share the width, 1 and 3 the height. The strict comparison leaves at
        // least one pixel to stretch: borders of 20 and 20 need a width of 41.
        EXPECT_LT(b[0].get<int>() + b[2].get<int>(), img.w) << name;
        EXPECT_LT(b[1].get<int>() + b[3].get<int>(), img.h) << name;
    }
}

// Every tile of a 7 x 7 cut carries detail and no two tiles look alike, so each can be placed;
// and no two pictures look alike either.
TEST(ArtGen, PicturesHaveDetailInEveryTileAndDiffer) {
    const int grid = 7, probe = 12;
    std::vector<art::Image> smalls;
    for (int n = 1; n <= art::kPictureCount; ++n) {
        art::Image img, thumb;
        ASSERT_TRUE(art::loadPng(kArt + "puzzle/pic_pt_" + std::to_string(n) + ".png", img));
        ASSERT_TRUE(art::loadPng(kArt + "book/pic_tj_" + std::to_string(n) + ".png", thumb));
        ASSERT_EQ(img.w, 650);
        ASSERT_EQ(img.h, 650);
        EXPECT_EQ(thumb.w, 200);
        EXPECT_EQ(thumb.h, 200);
        // Integer division: 650 / 7 gives 92, so the tiles cover 644 pixels and the last 6 columns
        // and rows are not examined.
        const int t = img.w / grid;
        std::vector<art::Image> tiles;
        float minSpread = 1e9f;
        for (int r = 0; r < grid; ++r)
            for (int c = 0; c < grid; ++c) {
                double sum = 0, sq = 0;
                art::Image tile(t, t);
                for (int y = 0; y < t; ++y)
                    for (int x = 0; x < t; ++x) {
                        const float* p = img.at(c * t + x, r * t + y);
                        std::memcpy(tile.at(x, y), p, 4 * sizeof(float));
                        float l = luma(p);
                        sum += l, sq += l * l;
                    }
                double mean = sum / (t * t);
                // Standard deviation as the root of the mean square minus the squared mean. A tile
                // half at 100 and half at 110 has 11050 - 11025 = 25, so a spread of 5, which just
                // fails the limit below.
                minSpread = std::min(minSpread, float(std::sqrt(sq / (t * t) - mean * mean)));
                // Shrunk to 12 x 12 so that tiles are compared by their broad look and not by fine
                // grain, and the 1176 pairs stay cheap.
                tiles.push_back(tile.resized(probe, probe));
            }
        EXPECT_GT(minSpread, 5.f) << "picture " << n << " has a nearly flat tile";
        float closest = 1e9f;
        for (size_t i = 0; i < tiles.size(); ++i)
            for (size_t j = i + 1; j < tiles.size(); ++j) {
                double d = 0;
                for (size_t k = 0; k < tiles[i].px.size(); ++k)
                    d += std::fabs(tiles[i].px[k] - tiles[j].px[k]);
                // Mean difference per channel value on the 0 to 255 scale. Alpha counts in the
                // average: two opaque tiles 4 levels apart in each colour score 3.
                closest = std::min(closest, float(d / tiles[i].px.size() * 255.0));
            }
        EXPECT_GT(closest, 1.5f) << "picture " << n << " has two tiles that look alike";
        smalls.push_back(thumb.resized(16, 16));
    }
    // Whole pictures are compared as 16 x 16 thumbnails, with a far higher limit than tiles of one
    // picture. Indexes start at 0 and picture numbers at 1, hence the + 1 in the message.
    for (size_t i = 0; i < smalls.size(); ++i)
        for (size_t j = i + 1; j < smalls.size(); ++j) {
            double d = 0;
            for (size_t k = 0; k < smalls[i].px.size(); ++k)
                d += std::fabs(smalls[i].px[k] - smalls[j].px[k]);
            EXPECT_GT(d / smalls[i].px.size() * 255.0, 12.0)
                << "pictures " << i + 1 << " and " << j + 1 << " look alike";
        }
}

// The zeros stay when a file cannot be read, so the format checks fail on them by name.
struct Wav {
    int rate = 0, channels = 0, bits = 0;
    std::vector<int16_t> samples;
};

Wav readWav(const std::string& path) {
    std::vector<uint8_t> b = readFile(path);
    Wav w;
    // The fixed offsets below assume the plain 44-byte header with the samples right after it.
    // memcmp gives non-zero on a mismatch.
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) return w;
    // Little-endian, low byte first: the bytes 0x44 0xAC give 0xAC44, a rate of 44100.
    auto u16 = [&](size_t o) { return int(b[o] | b[o + 1] << 8); };
    auto u32 = [&](size_t o) { return uint32_t(u16(o)) | uint32_t(u16(o + 2)) << 16; };
    if (u16(20) != 1) return w;  // PCM only
    w.channels = u16(22), w.rate = int(u32(24)), w.bits = u16(34);
    // The declared size is capped by what the file holds, so a cut-off file is not read past its
    // end: 1000 declared bytes in a 544-byte file give 250 samples.
    size_t n = std::min<size_t>(u32(40), b.size() - 44) / 2;
    for (size_t i = 0; i < n; ++i) w.samples.push_back(int16_t(u16(44 + 2 * i)));
    return w;
}

TEST(ArtGen, SoundsArePcmAndTheMusicLoopsSeamlessly) {
    for (const std::string& name : art::soundNames()) {
        Wav w = readWav(kArt + "sound/" + name + ".wav");
        EXPECT_EQ(w.rate, 44100) << name;
        EXPECT_EQ(w.bits, 16) << name;
        EXPECT_EQ(w.channels, 1) << name;
        // Must stop the test here: front() and back() below need at least one sample.
        ASSERT_FALSE(w.samples.empty()) << name;
        int peak = 0;
        // Widened to int first, since the magnitude of -32768 does not fit in 16 bits.
        for (int16_t s : w.samples) peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 8000) << name << " is nearly silent";
        double seconds = double(w.samples.size()) / w.rate;
        if (name == "main") {
            EXPECT_GE(seconds, 30.0);
            // The jump from the last sample back to the first is no bigger than the steps inside
            // the track, so the loop point cannot be heard as a click.
            std::vector<int> steps;
            for (size_t i = 1; i < w.samples.size(); ++i)
                steps.push_back(std::abs(w.samples[i] - w.samples[i - 1]));
            // Puts the 99th percentile in its place without a full sort. The largest step would be
            // a weaker limit, because one sharp attack in the music could excuse an audible jump
            // at the loop point.
            std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
            int p99 = steps[steps.size() * 99 / 100];
            EXPECT_LE(std::abs(w.samples.front() - w.samples.back()), p99);
        } else {
            EXPECT_LT(seconds, 3.0) << name << " is too long for an effect";
            // Effects start from and return to silence, so both ends must lie within about 1% of
            // full scale.
            EXPECT_LT(std::abs(int(w.samples.front())), 300) << name << " starts with a click";
            EXPECT_LT(std::abs(int(w.samples.back())), 300) << name << " ends with a click";
        }
    }
}

}  // namespace
