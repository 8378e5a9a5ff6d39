#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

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
