// The picture book on the shipped stages: locked and open entries, the save dialog, and the picture
// saved as a PNG into the photo folder after a video.
#include <fstream>
#include <sstream>

#include "WinPhoneScene.h"
#include "engine/Image.h"
#include "engine/Texture.h"
#include "features/book/BookCell.h"
#include "features/book/BookRules.h"
#include "features/book/BookView.h"
#include "tables/StageTbl.h"

namespace {

// Drives the picture book through its real view: tests set the unlock state, open ui_book, click
// entries by index and check what the screen, the host's call log and the photo folder show. The
// saving path runs from an unlocked entry to the ui_saveBook dialog, then to a video request, and
// a file appears only once that video pays out. Unlocks therefore come before the view is opened,
// and the video is answered only after the save button is pressed. The last test skips the view
// and checks the naming and unlocking rules directly.
class Book : public WinPhoneScene {
  protected:
    BookView* open() {
        ui->ShowUI("ui_book");
        return find("ui_book")->GetComponent<BookView>();
    }
    BookCell* entry(BookView* v, size_t k) { return k < v->cells.size() ? v->cells[k] : nullptr; }
    // The folder may not exist before the first save, and iterating a missing directory throws, so
    // that case yields an empty list. Directory order is unspecified, so indexing the result is
    // only meaningful when it holds one file.
    std::vector<std::filesystem::path> saved() {
        std::vector<std::filesystem::path> out;
        if (std::filesystem::exists(photos))
            for (auto& e : std::filesystem::directory_iterator(photos)) out.push_back(e.path());
        return out;
    }
};

TEST_F(Book, AFreshPlayerSeesEveryEntryLockedAndGreyed) {
    BookView* v = open();
    size_t stages = TableManager::GetTable<StageTbl>()->list.size();
    ASSERT_EQ(v->cells.size(), stages);
    for (BookCell* c : v->cells) {
        EXPECT_TRUE(c->locked());
        EXPECT_TRUE(c->lockObj->activeSelf());
        EXPECT_TRUE(c->img->gray);
        EXPECT_TRUE(c->imgBg->gray);
    }
    EXPECT_EQ(entry(v, 0)->lvText->text, "第1关");
    EXPECT_EQ(entry(v, 0)->img->spriteName(), "book/pic_tj_1");
    ASSERT_TRUE(entry(v, 2)->btnImage->Click());
    EXPECT_EQ(tipText(), "通关对应关卡即可解锁这张图片");
    EXPECT_FALSE(ui->ShowingTopUi());
    // Reopened, the pool is reused, not grown.
    ui->CloseUI();
    open();
    EXPECT_EQ(v->cells.size(), stages);
}

TEST_F(Book, AfterTwoWinsAPictureIsSavedAfterAVideo) {
    // Unlocks go by stage ID, counted from 1, while entries are indexed from 0: IDs 1 and 2 open
    // entries 0 and 1, and entry 2 stays locked.
    data->unLockBook(1);
    data->unLockBook(2);
    BookView* v = open();
    EXPECT_FALSE(entry(v, 0)->locked());
    EXPECT_FALSE(entry(v, 1)->locked());
    EXPECT_FALSE(entry(v, 1)->lockObj->activeSelf());
    EXPECT_FALSE(entry(v, 1)->img->gray);
    EXPECT_TRUE(entry(v, 2)->locked());
    run(0.3f);
    shot("book_two_wins.png");

    ASSERT_TRUE(entry(v, 1)->btnImage->Click());
    ASSERT_TRUE(shown("ui_saveBook"));
    const StageConfig& stage = TableManager::GetTable<StageTbl>()->list[1];
    EXPECT_EQ(text("title"), stage.StageName);
    EXPECT_EQ(find("imgSave")->GetComponent<eng::Image>()->spriteName(),
              "puzzle/pic_pt_" + std::to_string(stage.BookID));
    EXPECT_EQ(host.count("showFeedAd"), 1u);
    // The close button waits for the delay; saving works at once.
    EXPECT_FALSE(find("ui_saveBook/btnClose")->GetComponent<eng::Button>()->interactable);
    ASSERT_TRUE(click("btnSave"));
    ASSERT_EQ(host.count("playVideoAd"), 1u);
    // back() works here because the video request is the newest call the host recorded; its first
    // argument is the advert type.
    EXPECT_EQ(std::get<int>(host.calls.back().args.at(0)), 1) << "an ordinary video";
    EXPECT_TRUE(saved().empty()) << "nothing before the video pays out";
    // The clock is set before the video pays out because the file is named from the time of
    // saving: 09:07:02 on 5 March 2026 gives 20260305090702.
    eng::Clock::Set(At("2026-03-05 09:07:02"));
    watchVideo();
    ASSERT_EQ(saved().size(), 1u);
    EXPECT_EQ(saved()[0].filename(), "20260305090702.png");
    EXPECT_EQ(tipText(), "图片已保存到相册");
    std::ifstream in(saved()[0], std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto png = eng::Texture::FromEncoded(bytes.str(), "saved");
    ASSERT_TRUE(png && !png->placeholder());
    auto picture = find("imgSave")->GetComponent<eng::Image>()->sprite->texture;
    EXPECT_EQ(png->width(), picture->width());
    EXPECT_EQ(png->height(), picture->height());
    EXPECT_EQ(png->width(), 650);
    run(2.1f);
    EXPECT_TRUE(find("ui_saveBook/btnClose")->GetComponent<eng::Button>()->interactable);
    shot("book_save.png");
    ASSERT_TRUE(click("ui_saveBook/btnClose"));
    EXPECT_FALSE(ui->ShowingTopUi());
    EXPECT_TRUE(shown("ui_book"));
}

TEST_F(Book, AVideoThatDoesNotPayOutSavesNothing) {
    data->unLockBook(1);
    BookView* v = open();
    ASSERT_TRUE(entry(v, 0)->btnImage->Click());
    ASSERT_TRUE(click("btnSave"));
    // An empty payload is the host's answer for a video that earned nothing; the pending request
    // must still be cleared.
    sdk->HandleHostMessage("PlayVideoCallBack", "");
    EXPECT_TRUE(saved().empty());
    EXPECT_FALSE(sdk->hasPendingVideo());
}

TEST_F(Book, InAuditEveryEntryIsOpen) {
    SDKManager::SetInAudit(true);
    BookView* v = open();
    for (BookCell* c : v->cells) EXPECT_FALSE(c->locked()) << c->config().ID;
    // No stage was unlocked here, so the audit flag alone opens even the fortieth entry.
    ASSERT_TRUE(entry(v, 39)->btnImage->Click());
    EXPECT_TRUE(shown("ui_saveBook"));
}

TEST_F(Book, SavedFileNamesAreZeroPadded) {
    struct Case {
        const char* at;
        const char* name;
    };
    for (Case c : {Case{"2026-03-05 09:07:02", "20260305090702.png"},
                   {"2026-12-31 23:59:59", "20261231235959.png"},
                   {"2027-01-01 00:00:00", "20270101000000.png"}})
        EXPECT_EQ(BookRules::SaveFileName(At(c.at)), c.name) << c.at;
    // An ID counts wherever it stands in the list, and the final flag opens a picture even when
    // the list is empty.
    EXPECT_TRUE(BookRules::IsUnlocked({3, 1}, 1, false));
    EXPECT_FALSE(BookRules::IsUnlocked({3}, 1, false));
    EXPECT_TRUE(BookRules::IsUnlocked({}, 1, true));
}

}  // namespace
