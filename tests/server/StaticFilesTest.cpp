// pintu-server --web: only files below the folder are served, with their types and, when the
// browser takes it, their precompressed copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lib/StaticFiles.h"

namespace fs = std::filesystem;

namespace {

// Builds a small folder tree on disk for each test, asks srv::StaticFiles for paths in it and
// compares the answers with tables of expected results. Each file holds a text of its own, so the
// body alone shows which file was picked. The tests call Answer directly, with no server or socket
// between.
class StaticFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep apart tests that run at the same time.
        base = fs::temp_directory_path() / ("pintu-static-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        fs::create_directories(base / "web" / "sub");
        write("web/index.html", "<html>");
        write("web/pintu.wasm", "wasm");
        write("web/pintu.wasm.gz", "gz");
        write("web/pintu.wasm.br", "br");
        write("web/sub/index.html", "sub");
        write("web/.stamp", "hidden");
        write("web/a b.txt", "spaced");
        // Lies beside web, so a path that climbs one level out would reach a real file: no answer
        // then means refused, not missing.
        write("secret.txt", "outside");
        fs::create_symlink(base / "secret.txt", base / "web" / "link-out.txt");
        fs::create_symlink(base / "web" / "pintu.wasm", base / "web" / "link-in.wasm");
    }
    void TearDown() override { fs::remove_all(base); }
    // The stream closes at the end of the statement, so the text is written before the next step;
    // the parent folder must exist already.
    void write(const std::string& rel, const std::string& text) { std::ofstream(base / rel) << text; }
    fs::path base;
};

TEST_F(StaticFilesTest, ServesOnlyFilesBelowTheFolder) {
    srv::StaticFiles files((base / "web").string());
    struct Case {
        const char* path;
        const char* body;  // nullptr: not served
    } cases[] = {
        {"/", "<html>"},
        {"/index.html", "<html>"},
        {"/sub/", "sub"},
        {"//sub//index.html", "sub"},
        {"/a%20b.txt", "spaced"},
        {"/link-in.wasm", "wasm"},
        {"/../secret.txt", nullptr},
        {"/%2e%2e/secret.txt", nullptr},
        {"/sub/../../secret.txt", nullptr},
        {"/sub/..%2f..%2fsecret.txt", nullptr},
        {"/link-out.txt", nullptr},
        {"/.stamp", nullptr},
        {"/index.html%00.png", nullptr},
        {"/%zz", nullptr},
        {"/sub", nullptr},  // a folder is not a file
        {"/missing.js", nullptr},
        {"index.html", nullptr},
        {"/..\\secret.txt", nullptr},
    };
    for (const Case& c : cases) {
        auto a = files.Answer(c.path, "");
        if (!c.body) {
            EXPECT_FALSE(a.has_value()) << c.path;
            continue;
        }
        // ASSERT leaves the test here, since reading through an empty optional is undefined.
        ASSERT_TRUE(a.has_value()) << c.path;
        EXPECT_EQ(a->body, c.body) << c.path;
    }
}

TEST_F(StaticFilesTest, TellsTheTypeAndSendsTheCompressedCopyTheBrowserTakes) {
    srv::StaticFiles files((base / "web").string());
    // Gives "" for an absent header, which is what the rows with no encoding expect.
    auto header = [](const srv::HttpAnswer& a, const std::string& name) {
        for (const auto& [k, v] : a.headers)
            if (k == name) return v;
        return std::string();
    };
    struct Case {
        const char* accept;
        const char* body;
        const char* encoding;
    } cases[] = {
        {"", "wasm", ""},
        {"gzip, deflate", "gz", "gzip"},
        {"gzip, deflate, br", "br", "br"},
        {"br;q=0, gzip", "gz", "gzip"},
        {"BR ; q=0.5", "br", "br"},
        {"identity", "wasm", ""},
    };
    // With "gzip, deflate, br" the br copy wins though gzip is named first; "br;q=0, gzip" rules
    // br out, so gz is sent although the .br file exists.
    for (const Case& c : cases) {
        auto a = files.Answer("/pintu.wasm", c.accept);
        ASSERT_TRUE(a.has_value()) << c.accept;
        EXPECT_EQ(a->contentType, "application/wasm");
        EXPECT_EQ(a->body, c.body) << c.accept;
        EXPECT_EQ(header(*a, "Content-Encoding"), c.encoding) << c.accept;
        // Expected on the plain answer too, or a shared cache could hand one browser's copy to
        // another that cannot read it.
        EXPECT_EQ(header(*a, "Vary"), "Accept-Encoding");
    }
    EXPECT_EQ(files.Answer("/", "")->contentType, "text/html; charset=utf-8");
    // Neither name exists in the tree: the type comes from the name alone.
    EXPECT_EQ(srv::StaticFiles::ContentType("x/pintu.js"), "text/javascript; charset=utf-8");
    EXPECT_EQ(srv::StaticFiles::ContentType("assets.data"), "application/octet-stream");
    EXPECT_THROW(srv::StaticFiles((base / "missing").string()), std::runtime_error);
}

}  // namespace
