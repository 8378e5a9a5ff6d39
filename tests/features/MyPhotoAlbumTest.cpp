// The album in the real main scene: opened from the home page (in audit mode too), a file that is
// no picture gets the tip and stores nothing, the 21st photo asks before the oldest goes (no keeps
// all twenty), the grid is remembered, and a photo played with too little energy asks for energy.
#include <gtest/gtest.h>

#include "PhotoFiles.h"
#include "features/myphoto/MyPhotoStore.h"
#include "ui/MainSceneFixture.h"

namespace {

class AlbumScene : public MainSceneTest {
  protected:
    // Asks the host as btnPick does and answers as the desktop's file drop does.
    void pick(const std::string& path) {
        tap("btnPick");
        ASSERT_TRUE(host->photoPending());
        host->DropFile(path);
        step();
        step();
    }
    size_t cells() const {
        size_t n = 0;
        eng::App::Get().Root()->Traverse(
            [&](eng::Node* node) { n += node->name == "MyPhotoCell(Clone)" && node->activeInHierarchy(); });
        return n;
    }
};

TEST_F(AlbumScene, ABadFileGetsTheTipAndTheTwentyFirstAsksBeforeTheOldestGoes) {
    SDKManager::SetInAudit(true);
    loadMain();
    ASSERT_NE(shown("btnMyPhoto"), nullptr) << "it pays nothing: it stays in audit mode";
    tap("btnMyPhoto");
    ASSERT_NE(shown("ui_myPhoto"), nullptr);
    EXPECT_NE(shown("emptyText"), nullptr);

    std::string notes = (dir / "notes.png").string();
    photofiles::Save(notes, "not a picture");
    pick(notes);
    EXPECT_EQ(textOf("TipsText"), "图片无法打开");
    EXPECT_TRUE(MyPhotoStore::List().empty());

    // Twenty kept, then one more.
    eng::TexturePtr white = eng::Texture::Create(650, 650, eng::Color::White());
    std::vector<std::string> ids;
    for (int k = 0; k < 20; ++k) {
        ids.push_back(MyPhotoStore::Keep(*white)->id);
        eng::Clock::Advance(1);
    }
    std::string photo = (dir / "new.png").string();
    ASSERT_TRUE(photofiles::Write(
        photo, 100, 80, [](int, int) { return 0x3080ffu; }, false));
    pick(photo);
    ASSERT_NE(shown("confirmFull"), nullptr) << "asked first";
    EXPECT_NE(textOf("confirmText").find("20"), std::string::npos) << textOf("confirmText");
    EXPECT_EQ(MyPhotoStore::List().size(), 20u);
    tap("btnConfirmCancel");
    EXPECT_EQ(shown("confirmFull"), nullptr);
    EXPECT_EQ(MyPhotoStore::List().front().id, ids[0]) << "no: all twenty stay";

    pick(photo);
    tap("btnConfirmSure");
    std::vector<MyPhoto> list = MyPhotoStore::List();
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list.front().id, ids[1]) << "yes: the oldest went";
    EXPECT_NE(list.back().id, ids[19]);
    EXPECT_EQ(cells(), 20u);

    // The grid, remembered.
    tap("btnGrid");  // the first: 3 x 3
    EXPECT_EQ(MyPhotoStore::Grid(), 3);
    EXPECT_EQ(eng::Prefs::GetInt(MyPhotoStore::kGridKey), 3);

    // Too little energy: the energy dialog, not the board.
    player().Energy = 0;
    tap("btnPlay");
    EXPECT_NE(shown("ui_getEnergy"), nullptr);
    EXPECT_FALSE(board->node()->activeSelf());
}

TEST_F(AlbumScene, APhotoPlaysForOneEnergyPointAndItsWinMovesNeitherLevelNorBook) {
    loadMain();
    eng::TexturePtr white = eng::Texture::Create(650, 650, eng::Color::White());
    std::string id = MyPhotoStore::Keep(*white)->id;
    MyPhotoStore::SetGrid(5);
    int energy = player().Energy, level = player().GameLevel, coins = player().adCoin;
    tap("btnMyPhoto");
    ASSERT_NE(shown("ui_myPhoto"), nullptr);
    ASSERT_NE(shown("btnPlay"), nullptr);
    tap("btnPlay");
    ASSERT_TRUE(board->shown());
    EXPECT_EQ(board->ownPictureId(), id);
    EXPECT_EQ(board->board().Horizontal, 5);
    EXPECT_EQ(board->board().Vertical, 5);
    EXPECT_EQ(player().Energy, energy - 1);
    EXPECT_EQ(shown("ui_myPhoto"), nullptr) << "the album gives way to the board";
    // Solved by hints, one tile home each.
    for (int k = 0; k < 25 && !board->solved(); ++k) board->AutoChangeCell();
    ASSERT_TRUE(board->solved());
    wait(1.2f);
    ASSERT_NE(shown("ui_gameSuccess"), nullptr);
    EXPECT_EQ(player().GameLevel, level);
    EXPECT_TRUE(player().books.empty());
    EXPECT_EQ(player().adCoin, coins);
    EXPECT_GE(MyPhotoStore::List()[0].best, 0);

    // A stage of the table afterwards is a stage of the table again.
    ui->CloseTopUI();
    player().Energy = 20;
    tap("btnEnterGame");
    EXPECT_TRUE(board->ownPictureId().empty());
    EXPECT_EQ(board->board().Horizontal, 3);
}

}  // namespace
