// The game's exit codes for play scripts that cannot run, as a caller of the binary sees them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Starts the built game through the shell on two scripts, one with a line it is expected to refuse
// and one that does not exist, and expects a normal exit with code 2 from both.
TEST(GameExitCodeTest, ScriptsThatCannotRunEndWithCode2) {
    fs::path game = fs::path(PINTU_BINARY_DIR) / "pintu";
    ASSERT_TRUE(fs::exists(game)) << "build the game first: " << game;
    fs::path dir = fs::temp_directory_path() / ("pintu-exit-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The unnamed stream is destroyed at the end of this statement, so the text is on disk before
    // the game starts.
    std::ofstream(dir / "bad.txt") << "wait 1\njump somewhere\n";
    for (fs::path script : {dir / "bad.txt", dir / "absent.txt"}) {
        std::string command = "'" + game.string() + "' --headless --assets '" PINTU_ASSETS "' --data-dir '" +
                              (dir / "data").string() + "' --script '" + script.string() + "' > '" +
                              (dir / "out.log").string() + "' 2>&1";
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << script;
        EXPECT_EQ(WEXITSTATUS(status), 2) << script;
    }
    fs::remove_all(dir);
}
