// The game's command line and asset search as someone starting the built program sees them: what
// it prints, where, and its exit code.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the built game as a child process and checks its exit code, its two output streams and the
// folder it stores data in. Each test works in a temporary folder of its own, which holds the
// scripts, config files, captured output and game data. Run turns a program and its arguments into
// one shell command and returns an Outcome read from capture files that the next Run overwrites.
// The tests take a missing data folder as the sign that nothing was started, so one left by a
// successful run must be deleted before that check.
struct Outcome {
    int code = -1;
    std::string out, err;
};

// Inside single quotes the shell takes every character literally except the quote itself, which
// has to close the string, add an escaped quote and open it again: a'b becomes 'a'\''b'. An empty
// argument becomes '' and still reaches the program.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts newline characters, so an unterminated last line is not counted: "a\nb" gives 1.
int LineCount(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

class GameBinary : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(game)) << "build the game first: " << game;
        // The test name keeps tests of one process apart and the process id keeps parallel
        // processes apart.
        dir =
            fs::temp_directory_path() /
            ("pintu-binary-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "-" + std::to_string(::getpid()));
        // An earlier process with the same id may have left a data folder, which would upset the
        // checks that none exists.
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "one-frame.txt") << "frames 1\nquit\n";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs program with args from the folder cwd, stdin closed.
    Outcome Run(const fs::path& program, const std::vector<std::string>& args, const fs::path& cwd) {
        std::string command = "cd " + Quote(cwd.string()) + " && " + Quote(program.string());
        for (const auto& a : args) command += " " + Quote(a);
        // The redirections belong to the program, not to cd, and are resolved after the folder
        // change, so the capture paths need to be absolute.
        command +=
            " </dev/null >" + Quote((dir / "out.txt").string()) + " 2>" + Quote((dir / "err.txt").string());
        int status = std::system(command.c_str());
        Outcome o;
        // Real exit codes lie between 0 and 255, so -1 for an abnormal end matches no expected
        // code.
        o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        o.out = Slurp(dir / "out.txt");
        o.err = Slurp(dir / "err.txt");
        return o;
    }
    // A one-frame headless run with its data in the temporary folder.
    std::vector<std::string> OneFrame(std::vector<std::string> more = {}) {
        std::vector<std::string> args{"--headless", "--data-dir", (dir / "data").string(), "--script",
                                      (dir / "one-frame.txt").string()};
        // Extra arguments go last, after a command line that already works alone.
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    const fs::path game = fs::path(PINTU_BINARY_DIR) / "pintu";
    fs::path dir;
};

TEST_F(GameBinary, HelpAndVersionAnswerOnStdoutAndExitZero) {
    Outcome help = Run(game, {"--help"}, dir);
    EXPECT_EQ(help.code, 0) << help.err;
    EXPECT_EQ(help.err, "");
    for (const char* option :
         {"--data-dir", "--assets", "--settings", "--host-config", "--headless", "--fixed-dt", "--clock",
          "--seed", "--script", "--version", "--help", "--KEY VALUE"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option << " is not in\n" << help.out;
    EXPECT_FALSE(fs::exists(dir / "data")) << "help starts nothing";

    Outcome version = Run(game, {"--version"}, dir);
    EXPECT_EQ(version.code, 0) << version.err;
    // rfind with position 0 can only match at the very start, which makes this a prefix test.
    EXPECT_EQ(version.out.rfind("pintu ", 0), 0u) << version.out;
    EXPECT_EQ(LineCount(version.out), 1) << version.out;
}

// Every refusal is one line on stderr naming what was wrong, exit code 2, and nothing started.
TEST_F(GameBinary, BadCommandLinesAreRefusedWithOneLineAndCode2) {
    // Three different failures: JSON cut off in the middle, valid JSON that is not an object, and
    // an object with a string as its version.
    std::ofstream(dir / "broken.json") << "{\"Url\": ";
    std::ofstream(dir / "list.json") << "[1, 2]";
    std::ofstream(dir / "host-wrong.json") << "{\"version\": \"one\"}";
    fs::create_directories(dir / "empty");
    const std::string d = dir.string();
    // Among the rows, 99999999999999999999 exceeds the largest unsigned 64-bit number,
    // 18446744073709551615, and "--data-dir --headless" checks that an option is not swallowed as
    // a value.
    struct Case {
        std::vector<std::string> args;
        std::string names;  // a fragment the line must hold
    } cases[] = {
        {{"--bogus", "1"}, "--bogus"},
        {{"--bogus"}, "--bogus"},
        {{"-x"}, "-x"},
        {{"stray"}, "stray"},
        {{"--seed", "abc"}, "--seed"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "99999999999999999999"}, "--seed"},
        {{"--seed", "1", "--seed", "2"}, "--seed"},
        {{"--fixed-dt", "-1"}, "--fixed-dt"},
        {{"--fixed-dt", "abc"}, "--fixed-dt"},
        {{"--fixed-dt"}, "--fixed-dt needs a value"},
        {{"--data-dir", "--headless"}, "--data-dir needs a value"},
        {{"--script="}, "--script needs a value"},
        {{"--clock", "2026-13-01 00:00:00"}, "--clock"},
        {{"--Url"}, "--Url needs a value"},
        {{"--Timeout", "abc"}, "--Timeout"},
        {{"--Timeout=0"}, "--Timeout"},
        {{"--KEY", "short"}, "--KEY"},
        {{"--saveKey", "0123456789abcdef"}, "--saveKey"},
        {{"--settings", d + "/absent.json"}, d + "/absent.json"},
        {{"--settings", d + "/broken.json"}, "not valid JSON"},
        {{"--settings", d + "/list.json"}, "not a JSON object"},
        {{"--host-config", d + "/absent.json"}, d + "/absent.json"},
        {{"--host-config", d + "/broken.json"}, "not a valid host config"},
        {{"--host-config", d + "/host-wrong.json"}, "not a valid host config"},
        {{"--assets", d + "/empty"}, "holds no game assets"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        // These come first, so the row testing --data-dir gives that option a second time, and the
        // missing value must still be what gets reported.
        std::vector<std::string> args{"--headless", "--data-dir", d + "/data"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome o = Run(game, args, dir);
        EXPECT_EQ(o.code, 2);
        EXPECT_EQ(LineCount(o.err), 1) << o.err;
        EXPECT_EQ(o.err.rfind("pintu: ", 0), 0u) << o.err;
        EXPECT_NE(o.err.find(c.names), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
        // The size check comes first because a row may hold the option alone, with no args[1] to
        // read.
        if (c.args.size() > 1 && (c.args[0] == "--KEY" || c.args[0] == "--saveKey")) {
            EXPECT_EQ(o.err.find(c.args[1]), std::string::npos) << "a key is never repeated";
        }
        // The rows share one folder, so a store opened by one row would fail this check for the
        // later rows too.
        EXPECT_FALSE(fs::exists(dir / "data")) << "a refused run opens no store";
    }
}

TEST_F(GameBinary, BuildSettingsAreTakenAsOverrides) {
    // Covers both spellings, "--name value" and "--name=value". An empty value is accepted for
    // --photoFolder, while the refusal cases expect "--script=" to be turned down.
    for (std::vector<std::string> extra :
         {std::vector<std::string>{"--Url", "http://127.0.0.1:1/"},
          std::vector<std::string>{"--photoFolder="},
          std::vector<std::string>{"--Timeout=1", "--geoUrl", "http://127.0.0.1:1"},
          std::vector<std::string>{"--KEY", "0123456789abcdef", "--saveKey",
                                   "0123456789abcdef0123456789abcdef"}}) {
        Outcome o = Run(game, OneFrame(extra), dir);
        EXPECT_EQ(o.code, 0) << extra[0] << "\n" << o.err;
    }
}

// Without --assets the game finds them from any working folder: beside a build-tree program, and
// in <prefix>/share/pintu of an installed one; when there are none it says where it looked.
TEST_F(GameBinary, AssetsAreFoundWithoutFlagsOrTheSearchIsReported) {
    // Starting from the root folder shows that the assets are found through the program's place,
    // not the working folder.
    Outcome fromBuildTree = Run(game, OneFrame(), "/");
    EXPECT_EQ(fromBuildTree.code, 0) << fromBuildTree.err;
    // Cleared so that the later check for a missing data folder speaks only of the run without
    // assets.
    fs::remove_all(dir / "data");

    fs::path prefix = dir / "prefix";
    fs::create_directories(prefix / "bin");
    // A second name for the program (a copy where a link cannot be made): it reports where it was
    // started from, so it looks for its assets around the prefix.
    std::error_code linked;
    // With an error code passed in, a failed link, for example across file systems, is reported
    // instead of thrown, and the copy takes over.
    fs::create_hard_link(game, prefix / "bin" / "pintu", linked);
    if (linked) fs::copy_file(game, prefix / "bin" / "pintu");
    fs::path installed = prefix / "bin" / "pintu";
    Outcome none = Run(installed, OneFrame(), dir);
    // A failed search ends with 1, unlike a bad --assets value, which is a command line error and
    // ends with 2.
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(LineCount(none.err), 1) << none.err;
    // The last of these lies under the working folder given to Run, the other two around the
    // program.
    for (fs::path looked : {prefix / "bin" / "assets", prefix / "share" / "pintu", dir / "assets"})
        EXPECT_NE(none.err.find(looked.string()), std::string::npos) << looked << " in " << none.err;
    EXPECT_FALSE(fs::exists(dir / "data")) << "nothing starts without assets";

    fs::create_directories(prefix / "share");
    // Fills one of the places just reported as searched, so the same program now starts. Cleanup
    // removes the link itself and leaves the real assets alone.
    fs::create_directory_symlink(PINTU_ASSETS, prefix / "share" / "pintu");
    Outcome fromPrefix = Run(installed, OneFrame(), "/");
    EXPECT_EQ(fromPrefix.code, 0) << fromPrefix.err;
}

}  // namespace
