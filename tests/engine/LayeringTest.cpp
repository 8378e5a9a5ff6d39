#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// The platform libraries are reached only through src/engine/: a header of SDL, libcurl, OpenSSL,
// SQLite or CLI11 anywhere else in the game ties that code to the library.
TEST(Layering, NoPlatformLibraryHeaderOutsideTheEngine) {
    const std::regex include(R"(^\s*#\s*include\s*[<"](SDL|curl/|openssl/|sqlite3|CLI/))");
    fs::path source(PINTU_SOURCE_DIR);
    int files = 0;
    for (const char* folder : {"src", "host"})
        for (const auto& entry : fs::recursive_directory_iterator(source / folder)) {
            if (!entry.is_regular_file()) continue;
            fs::path p = entry.path();
            if (p.extension() != ".cpp" && p.extension() != ".h") continue;
            if (fs::relative(p, source).string().rfind("src/engine/", 0) == 0) continue;
            ++files;
            std::ifstream in(p);
            std::string line;
            for (int n = 1; std::getline(in, line); ++n)
                EXPECT_FALSE(std::regex_search(line, include))
                    << fs::relative(p, source).string() << ":" << n << ": " << line;
        }
    EXPECT_GT(files, 0) << "no game sources under " << source;
}

// The records and services stand below the screens: a record tells what changed through a signal
// and never includes a screen. The transport and the bridge stand below the records too (the save
// store uses them; they hear the record's side through signals and AdCooldown).
TEST(Layering, RecordsAndServicesIncludeNoScreen) {
    const std::regex include(R"(^\s*#\s*include\s*"([a-z]+)/)");
    struct Rule {
        const char* folder;
        std::vector<std::string> forbidden;
    };
    const std::vector<std::string> screens = {"ui", "puzzle", "features", "boot"};
    std::vector<std::string> netForbidden = screens;
    netForbidden.push_back("data");
    const Rule rules[] = {
        {"src/engine", {"ui", "puzzle", "features", "boot", "data", "tables", "net"}},
        {"src/tables", screens},
        {"src/data", screens},
        {"src/net", netForbidden},
    };
    fs::path source(PINTU_SOURCE_DIR);
    for (const Rule& rule : rules) {
        int files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(source / rule.folder)) {
            fs::path p = entry.path();
            if (!entry.is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".h")) continue;
            ++files;
            std::ifstream in(p);
            std::string line;
            std::smatch m;
            for (int n = 1; std::getline(in, line); ++n) {
                if (!std::regex_search(line, m, include)) continue;
                for (const std::string& f : rule.forbidden)
                    EXPECT_NE(m[1].str(), f) << fs::relative(p, source).string() << ":" << n << ": " << line;
            }
        }
        EXPECT_GT(files, 0) << "no sources under " << rule.folder;
    }
}
