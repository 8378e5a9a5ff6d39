/*
 * Checks how the asset root is picked: RootCandidates turns the program and work folders into an
 * ordered list, and FindRoot returns the first entry that holds both tables and layouts, or
 * nullopt. The test fills the candidates step by step in a temporary folder and asks again after
 * each step.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Resources.h"

namespace fs = std::filesystem;

// The first candidate that holds tables and layouts wins; a folder that merely exists does not.
TEST(AssetSearch, FirstFolderHoldingTheAssetsWins) {
    fs::path dir = fs::temp_directory_path() / ("pintu-assets-" + std::to_string(::getpid()));
    // A failed ASSERT returns before the final remove_all, so a later run with the same process id
    // could meet old folders and break the nullopt check.
    fs::remove_all(dir);
    auto makeRoot = [](const fs::path& p, bool tables, bool layouts) {
        fs::create_directories(p / "Config");
        if (tables) std::ofstream(p / "Config" / "Config.json") << "[]";
        if (layouts) fs::create_directories(p / "layouts");
    };
    fs::path program = dir / "prefix" / "bin", work = dir / "work";
    std::vector<std::string> candidates = eng::Resources::RootCandidates(program.string(), work.string());
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0], (program / "assets").string());
    EXPECT_EQ(candidates[1], (dir / "prefix" / "share" / "pintu").string());
    EXPECT_EQ(candidates[2], (work / "assets").string());
    EXPECT_EQ(eng::Resources::RootCandidates("", work.string()).size(), 1u) << "no program folder known";

    EXPECT_EQ(eng::Resources::FindRoot(candidates), std::nullopt);
    makeRoot(candidates[2], true, true);
    EXPECT_EQ(eng::Resources::FindRoot(candidates), candidates[2]);
    makeRoot(candidates[0], true, false);  // no layouts
    makeRoot(candidates[1], false, true);  // no tables
    EXPECT_EQ(eng::Resources::FindRoot(candidates), candidates[2]);
    // Candidate 1 is now complete and beats candidate 2, which was complete earlier: list order
    // decides.
    makeRoot(candidates[1], true, true);
    EXPECT_EQ(eng::Resources::FindRoot(candidates), candidates[1]);
    fs::remove_all(dir);
}
