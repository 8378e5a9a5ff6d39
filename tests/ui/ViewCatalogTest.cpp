// Views are opened by the catalog's names (each its view type's kViewName), never by a literal:
// every name is a layout of the main scene, and no game source outside the catalog spells one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "ui/ViewCatalog.h"

namespace fs = std::filesystem;

namespace {

const char* const kNames[] = {views::kBook,     views::kDailyVideo,  views::kExitGame,  views::kGameFail,
                              views::kGameQuit, views::kGameSuccess, views::kGetEnergy, views::kMyPhoto,
                              views::kNotice,   views::kReward,      views::kSaveBook,  views::kSetting,
                              views::kSign,     views::kWinPhone,    views::kWithDraw};

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ViewCatalog, EveryNameIsAViewOfTheMainScene) {
    auto main = nlohmann::json::parse(readAll(fs::path(PINTU_ASSETS) / "layouts" / "main.json"));
    std::set<std::string> layouts;
    // Every {"layout": "..."} anywhere in the scene.
    auto walk = [&](auto&& self, const nlohmann::json& j) -> void {
        if (j.is_object()) {
            if (auto it = j.find("layout"); it != j.end() && it->is_string())
                layouts.insert(it->get<std::string>());
            for (const auto& [k, v] : j.items()) self(self, v);
        } else if (j.is_array()) {
            for (const auto& v : j) self(self, v);
        }
    };
    walk(walk, main);
    std::set<std::string> names;
    for (const char* n : kNames) {
        EXPECT_TRUE(layouts.count(n)) << n << " is not a layout of main.json";
        EXPECT_TRUE(names.insert(n).second) << n << " twice";
    }
    for (const std::string& l : layouts)
        if (l.rfind("ui_", 0) == 0) {
            EXPECT_TRUE(names.count(l)) << l << " has no name in the catalog";
        }
}

TEST(ViewCatalog, NoViewNameIsSpelledOutsideTheCatalogAndTheViewsOwnType) {
    fs::path source(PINTU_SOURCE_DIR);
    for (const char* folder : {"src", "host"})
        for (const auto& entry : fs::recursive_directory_iterator(source / folder)) {
            fs::path p = entry.path();
            if (!entry.is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".h")) continue;
            std::string rel = fs::relative(p, source).string();
            if (rel.rfind("src/ui/ViewCatalog.", 0) == 0) continue;
            std::ifstream in(p);
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                // A view declares its own name once: static constexpr const char* kViewName = "ui_...".
                if (line.find("kViewName = ") != std::string::npos) continue;
                for (const char* name : kNames)
                    EXPECT_EQ(line.find(std::string("\"") + name + "\""), std::string::npos)
                        << rel << ":" << n << ": " << line;
            }
        }
}

}  // namespace
