// The built game, run as its own process against the reference server: a photo picked through the
// desktop host (`host photo`), cut 3 x 3 and played; the run ends mid-stage and the next start
// reopens the photo's board, which is solved from the arrangement in the scene dump; after another
// restart the album shows the best time, and the level, the book and the coins are as they were.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "PhotoFiles.h"
#include "data/DataManager.h"
#include "engine/Prefs.h"
#include "features/myphoto/MyPhotoStore.h"
#include "puzzle/GameProcess.h"
#include "puzzle/StageSave.h"
#include "server/ServerFixture.h"

namespace {

namespace fs = std::filesystem;

class MyPhotoGame : public gameprocess::GameProcess {
  protected:
    MyPhotoGame() : GameProcess("11", "pintu-myphoto") {}
    static const nlohmann::json* in(const nlohmann::json& d, const std::string& view,
                                    const std::string& name) {
        for (const auto& n : d)
            if (n.value("name", "") == name &&
                n.value("path", "").find("/" + view + "/") != std::string::npos)
                return &n;
        return nullptr;
    }
    static std::vector<const nlohmann::json*> all(const nlohmann::json& d, const std::string& name) {
        std::vector<const nlohmann::json*> out;
        for (const auto& n : d)
            if (n.value("name", "") == name) out.push_back(&n);
        return out;
    }
    // The drags that solve it: each brings the tile of the first cell out of place home (never
    // picking up or dropping on a tile in place), with the drag cool-down between them.
    static std::string solve(std::map<int, int> tiles) {
        std::string lines;
        for (bool moved = true; moved;) {
            moved = false;
            for (auto& [k, t] : tiles) {
                if (t == k) continue;
                int from = -1;
                for (auto& [j, u] : tiles)
                    if (u == k) from = j;
                if (from < 0) return lines;
                lines += "drag PuzzleCell#" + std::to_string(from) + " PuzzleCell#" + std::to_string(k) +
                         "\nwait 0.7\n";
                std::swap(tiles[from], tiles[k]);
                moved = true;
                break;
            }
        }
        return lines;
    }
};

TEST_F(MyPhotoGame, APickedPhotoIsPlayedSurvivesARestartIsSolvedAndKeepsItsBestTime) {
    std::string photo = (dir / "trip photo.jpg").string();
    ASSERT_TRUE(photofiles::Write(
        photo, 1200, 900,
        [](int x, int y) { return uint32_t(x * 255 / 1200) << 16 | uint32_t(y * 255 / 900); }, true));
    ASSERT_EQ(play("pick.txt",
                   "until btnEnterGame 20\n"
                   "wait 0.5\n"
                   "tap btnMyPhoto\n"
                   "wait 0.5\n"
                   "dump empty.json\n"
                   "tap btnPick\n"
                   "wait 0.2\n"
                   "host photo \"" +
                       photo +
                       "\"\n"
                       "wait 0.3\n"
                       "tap btnGrid#0\n"
                       "wait 0.2\n"
                       "dump album.json\n"
                       "shot album.png\n"
                       "tap btnPlay\n"
                       "wait 0.5\n"
                       "dump board.json\n"
                       "quit\n"),
              0)
        << log("pick.txt");
    EXPECT_NE(find(dump("empty.json"), "emptyText"), nullptr);
    nlohmann::json album = dump("album.json");
    ASSERT_EQ(all(album, "MyPhotoCell(Clone)").size(), 1u);
    EXPECT_EQ((*find(album, "MyPhotoCell(Clone)"))["props"].value("best", 0), -1);
    EXPECT_EQ(find(album, "emptyText"), nullptr);
    EXPECT_EQ((*find(album, "ui_myPhoto"))["props"].value("grid", 0), 3) << "the grid chosen";
    nlohmann::json board = dump("board.json");
    const nlohmann::json* panel = find(board, "PuzzlePanel");
    ASSERT_NE(panel, nullptr) << log("pick.txt");
    std::string id = (*panel)["props"].value("photoId", "");
    EXPECT_EQ(id, (*find(album, "MyPhotoCell(Clone)"))["props"].value("photoId", "?"));
    EXPECT_EQ((*panel)["props"].value("Horizontal", 0), 3);
    std::map<int, int> tiles = arrangement(board);
    ASSERT_EQ(tiles.size(), 9u);
    PlayerData before = record();
    store([&] {
        std::optional<SavedStage> kept = StageSave::Load();
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->photoId, id) << "the stage in progress knows its photo";
    });

    // Restarted: the photo's board opens as it was left, and is solved.
    ASSERT_EQ(play("solve.txt",
                   "until PuzzlePanel 20\n"
                   "wait 0.3\n"
                   "dump resumed.json\n" +
                       solve(tiles) +
                       "wait 1.5\n"
                       "dump success.json\n"
                       "shot success.png\n"
                       "wait 3\n"
                       "dump unlocked.json\n"
                       "tap btnSure\n"
                       "wait 0.5\n"
                       "dump home.json\n"
                       "quit\n"),
              0)
        << log("solve.txt");
    nlohmann::json resumed = dump("resumed.json");
    EXPECT_EQ(arrangement(resumed), tiles);
    EXPECT_EQ((*find(resumed, "PuzzlePanel"))["props"].value("photoId", ""), id);
    nlohmann::json success = dump("success.json");
    ASSERT_NE(find(success, "ui_gameSuccess"), nullptr) << log("solve.txt");
    nlohmann::json unlocked = dump("unlocked.json");
    EXPECT_EQ(in(unlocked, "ui_gameSuccess", "btnBook"), nullptr) << "no book for the player's own photo";
    EXPECT_NE(in(unlocked, "ui_gameSuccess", "btnSure"), nullptr);
    ASSERT_NE(in(unlocked, "ui_gameSuccess", "img"), nullptr);
    EXPECT_EQ(in(unlocked, "ui_gameSuccess", "img")->value("sprite", ""), "myphoto")
        << "the photo, not a stage's";
    int best = -1;
    store([&] {
        std::vector<MyPhoto> photos = MyPhotoStore::List();
        ASSERT_EQ(photos.size(), 1u);
        best = photos[0].best;
        EXPECT_FALSE(StageSave::Load().has_value()) << "won: nothing to reopen";
    });
    ASSERT_GE(best, 1);
    ASSERT_LE(best, 10);

    // Another start: the album shows the best time; level, book and coins are as they were.
    ASSERT_EQ(play("after.txt",
                   "until btnEnterGame 20\n"
                   "wait 0.5\n"
                   "tap btnMyPhoto\n"
                   "wait 0.5\n"
                   "dump album2.json\n"
                   "quit\n"),
              0)
        << log("after.txt");
    nlohmann::json again = dump("album2.json");
    ASSERT_NE(find(again, "MyPhotoCell(Clone)"), nullptr);
    EXPECT_EQ((*find(again, "MyPhotoCell(Clone)"))["props"].value("best", -1), best);
    EXPECT_EQ((*find(again, "bestTime")).value("text", ""), "最佳 0:0" + std::to_string(best));
    PlayerData after = record();
    EXPECT_EQ(after.GameLevel, before.GameLevel);
    EXPECT_EQ(after.books, before.books);
    EXPECT_EQ(after.adCoin, before.adCoin);
    EXPECT_EQ(before.Energy, 19) << "the shipped MaxEnergy 20 less the photo's one point";
}

}  // namespace
