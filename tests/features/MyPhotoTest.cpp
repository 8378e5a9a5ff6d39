// The album of the player's own pictures without a screen: where a picture is cut, names and the
// 20-photo limit; then real files picked, cut and kept (wide, tall, tiny, turned by the camera,
// refused from the header, broken, empty, not a picture, missing), and the album's list against the
// files of its folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "PhotoFiles.h"
#include "engine/DateTime.h"
#include "engine/ImageFile.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Texture.h"
#include "features/myphoto/MyPhotoRules.h"
#include "features/myphoto/MyPhotoStore.h"

namespace {

namespace fs = std::filesystem;

TEST(MyPhotoRules, TheCutIsTheLargestSquareInTheMiddle) {
    struct Case {
        int w, h;
        MyPhotoRules::Square sq;
    } cases[] = {
        {4000, 3000, {500, 0, 3000}},
        {3000, 4000, {0, 500, 3000}},
        {650, 650, {0, 0, 650}},
        {1201, 800, {200, 0, 800}},
        {3, 2, {0, 0, 2}},
        {1, 1, {0, 0, 1}},
        {0, 10, {0, 0, 0}},
        {10, -1, {0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(MyPhotoRules::CentredSquare(c.w, c.h), c.sq) << c.w << "x" << c.h;
}

TEST(MyPhotoRules, NamesGridsAndTheOldestGoingWhenFull) {
    std::vector<MyPhoto> photos;
    for (int k = 0; k < 22; ++k) {
        photos.push_back({MyPhotoRules::NewId(100, photos), -1});
        EXPECT_TRUE(MyPhotoRules::IsId(photos.back().id)) << photos.back().id;
    }
    EXPECT_EQ(photos[0].id, "p100");
    EXPECT_EQ(photos[2].id, "p100_2") << "the same tick twice";
    for (const char* bad : {"", "p", "q100", "p12_", "p_1", "p1/2", "../p1", "p1.png", "p１", "p100_2_3"})
        EXPECT_FALSE(MyPhotoRules::IsId(bad)) << bad;

    auto evicted = [&](size_t n) {
        return MyPhotoRules::ToEvict(
            std::vector<MyPhoto>(photos.begin(), photos.begin() + static_cast<long>(n)));
    };
    EXPECT_TRUE(evicted(19).empty());
    EXPECT_FALSE(MyPhotoRules::Full(19));
    EXPECT_TRUE(MyPhotoRules::Full(20));
    EXPECT_EQ(evicted(20), std::vector<std::string>{"p100"});
    EXPECT_EQ(evicted(22), (std::vector<std::string>{"p100", "p100_1", "p100_2"}));

    for (auto [in, out] : {std::pair{3, 3}, {6, 6}, {2, 4}, {7, 4}, {-1, 4}, {0, 4}})
        EXPECT_EQ(MyPhotoRules::ValidGrid(in), out) << in;

    EXPECT_EQ(MyPhotoRules::RecordWin(photos, "p100_1", 80), 80);
    EXPECT_EQ(MyPhotoRules::RecordWin(photos, "p100_1", 95), 80) << "slower keeps the best";
    EXPECT_EQ(MyPhotoRules::RecordWin(photos, "p100_1", 42), 42);
    EXPECT_EQ(MyPhotoRules::RecordWin(photos, "p999", 10), -1);
}

class Album : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("pintu-album-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "in");
        eng::Prefs::Open((dir / "data").string());
        eng::Clock::Set(*eng::DateTime::ParseExact("2026-03-10 12:00:00", "yyyy-MM-dd HH:mm:ss"));
    }
    void TearDown() override {
        eng::Prefs::Close();
        eng::Clock::Reset();
        fs::remove_all(dir);
    }
    std::string in(const std::string& name) const { return (dir / "in" / name).string(); }
    size_t filesKept() const {
        std::error_code ec;
        size_t n = 0;
        for (fs::directory_iterator it(MyPhotoStore::Folder(), ec), end; !ec && it != end; it.increment(ec))
            ++n;
        return n;
    }
    fs::path dir;
};

// Strips of red outside the centred square, green inside with a blue mark in its top-left corner.
uint32_t marked(int x, int y, int w, int h) {
    MyPhotoRules::Square sq = MyPhotoRules::CentredSquare(w, h);
    if (x < sq.x || y < sq.y || x >= sq.x + sq.side || y >= sq.y + sq.side) return 0xff0000;
    int u = x - sq.x, v = y - sq.y;
    return u < sq.side / 4 && v < sq.side / 4 ? 0x0000ff : 0x00ff00;
}

// rgba (0xRRGGBBAA) within tolerance of rgb (0xRRGGBB), channel by channel.
bool near(uint32_t rgba, uint32_t rgb, int tolerance = 40) {
    for (int k = 0; k < 3; ++k)
        if (std::abs(int(rgba >> (24 - 8 * k) & 255) - int(rgb >> (16 - 8 * k) & 255)) > tolerance)
            return false;
    return true;
}

TEST_F(Album, PickedPicturesAreCutToTheirCentredSquareAndKeptAt650OrRefusedWithNothingStored) {
    using photofiles::Write;
    auto paint = [](int w, int h) { return [w, h](int x, int y) { return marked(x, y, w, h); }; };
    ASSERT_TRUE(Write(in("wide.jpg"), 1600, 900, paint(1600, 900), true));
    ASSERT_TRUE(Write(in("tall.png"), 300, 1000, paint(300, 1000), false));
    ASSERT_TRUE(Write(in("tiny.png"), 8, 4, paint(8, 4), false));
    ASSERT_TRUE(Write(
        in("edge.png"), 8000, 2, [](int, int) { return 0x00ff00u; }, false));
    ASSERT_TRUE(Write(
        in("too_wide.png"), 8001, 2, [](int, int) { return 0x00ff00u; }, false));
    ASSERT_TRUE(Write(in("bmp.bmp"), 4, 4, paint(4, 4), false));  // named .bmp, but written as PNG
    std::string png = photofiles::Read(in("tall.png"));
    photofiles::Save(in("truncated.png"), png.substr(0, png.size() / 2));
    photofiles::Save(in("huge.png"), photofiles::PngHeaderOnly(60000, 60000));
    photofiles::Save(in("huge_tall.png"), photofiles::PngHeaderOnly(100, 8001));
    photofiles::Save(in("empty.jpg"), "");
    photofiles::Save(in("notes.jpg"), "these are not the pixels you are looking for\n");
    std::string jpeg = photofiles::Read(in("wide.jpg"));
    photofiles::Save(in("cut_jpeg.jpg"), jpeg.substr(0, 200));
    photofiles::Save(in("half_jpeg.jpg"), jpeg.substr(0, jpeg.size() / 2));
    // A GIF is a picture, but not one the album takes.
    photofiles::Save(in("anim.gif"), std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14));
    fs::create_directories(in("folder.png"));

    struct Case {
        const char* file;
        bool kept;
        const char* why;  // for refusals: part of the logged reason
    } cases[] = {
        {"wide.jpg", true, ""},
        {"tall.png", true, ""},
        {"tiny.png", true, ""},
        {"edge.png", true, ""},
        {"bmp.bmp", true, ""},  // the name does not matter, the bytes do
        {"too_wide.png", false, "larger than 8000"},
        {"huge.png", false, "larger than 8000"},
        {"huge_tall.png", false, "larger than 8000"},
        {"truncated.png", false, "does not decode"},
        {"cut_jpeg.jpg", false, "does not decode"},
        {"half_jpeg.jpg", false, "does not decode"},
        {"empty.jpg", false, "empty"},
        {"notes.jpg", false, "not a PNG or JPEG"},
        {"anim.gif", false, "not a PNG or JPEG"},
        {"missing.png", false, "no such file"},
        {"folder.png", false, "no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string why;
        int64_t before = eng::Texture::PixelBytes();
        eng::TexturePtr t = MyPhotoStore::Prepare(in(c.file), &why);
        if (!c.kept) {
            EXPECT_EQ(t, nullptr);
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
            EXPECT_EQ(eng::Texture::PixelBytes(), before);
            continue;
        }
        ASSERT_NE(t, nullptr) << why;
        EXPECT_EQ(t->width(), 650);
        EXPECT_EQ(t->height(), 650);
        EXPECT_TRUE(t->opaque());
        ASSERT_TRUE(MyPhotoStore::Keep(*t).has_value());
    }
    ASSERT_EQ(MyPhotoStore::List().size(), 5u) << "only the pictures that were kept";
    EXPECT_EQ(filesKept(), 5u);

    // What was kept is the middle square: no red from the strips at any edge, the corner mark
    // where it was, and a file that reads back at the same size.
    for (size_t k : {0u, 1u, 2u}) {
        std::string id = MyPhotoStore::List()[k].id;
        eng::TexturePtr kept = MyPhotoStore::Picture(id);
        ASSERT_NE(kept, nullptr);
        SCOPED_TRACE(id);
        ASSERT_EQ(kept->width(), 650);
        for (auto [x, y] : {std::pair{10, 325}, {639, 325}, {325, 10}, {325, 639}, {639, 639}})
            EXPECT_TRUE(near(kept->PixelAt(x, y), 0x00ff00))
                << x << "," << y << " " << std::hex << kept->PixelAt(x, y);
        EXPECT_TRUE(near(kept->PixelAt(60, 60), 0x0000ff)) << std::hex << kept->PixelAt(60, 60);
    }
}

TEST_F(Album, AJpegTurnedByTheCameraIsKeptUprightAndItsHeaderIsReadAlone) {
    // Stored with its top rows red; held by the camera turned a quarter (EXIF 6), the red is on the
    // right of the picture as seen.
    ASSERT_TRUE(photofiles::Write(
        in("raw.jpg"), 400, 300, [](int, int y) { return y < 60 ? 0xff0000u : 0x0000ffu; }, true));
    std::string turned = photofiles::WithOrientation(photofiles::Read(in("raw.jpg")), 6);
    photofiles::Save(in("turned.jpg"), turned);
    std::optional<eng::ImageHeader> h = eng::ImageFile::ReadHeader(turned);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->format, eng::ImageHeader::Format::Jpeg);
    EXPECT_EQ(h->width, 400u);
    EXPECT_EQ(h->height, 300u);
    EXPECT_EQ(h->orientation, 6);
    EXPECT_EQ(eng::ImageFile::ReadHeader(turned.substr(0, 40)), std::nullopt)
        << "cut before the frame header";

    std::string why;
    eng::TexturePtr t = MyPhotoStore::Prepare(in("turned.jpg"), &why);
    ASSERT_NE(t, nullptr) << why;
    EXPECT_TRUE(near(t->PixelAt(640, 325), 0xff0000)) << std::hex << t->PixelAt(640, 325);
    EXPECT_TRUE(near(t->PixelAt(10, 325), 0x0000ff)) << std::hex << t->PixelAt(10, 325);
    EXPECT_TRUE(near(t->PixelAt(325, 10), 0x0000ff));
}

TEST_F(Album, TheOldestGoesForTheTwentyFirstAndTheFilesAreTheTruth) {
    eng::TexturePtr pic = eng::Texture::Create(650, 650, eng::Color::White());
    std::vector<std::string> ids;
    for (int k = 0; k < 21; ++k) {
        std::optional<MyPhoto> p = MyPhotoStore::Keep(*pic);
        ASSERT_TRUE(p);
        ids.push_back(p->id);
        eng::Clock::Advance(1.0);
    }
    std::vector<MyPhoto> list = MyPhotoStore::List();
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list.front().id, ids[1]) << "the first kept went";
    EXPECT_EQ(list.back().id, ids[20]);
    EXPECT_EQ(filesKept(), 20u);
    EXPECT_FALSE(fs::exists(fs::path(MyPhotoStore::Folder()) / (ids[0] + ".png")));

    EXPECT_EQ(MyPhotoStore::RecordWin(ids[5], 33), 33);
    EXPECT_EQ(MyPhotoStore::List()[4].best, 33);

    // A file gone behind the album's back is left out; the list lost altogether comes back from
    // the files (without best times), and the unreadable text is kept aside.
    fs::remove(fs::path(MyPhotoStore::Folder()) / (ids[2] + ".png"));
    EXPECT_EQ(MyPhotoStore::List().size(), 19u);
    eng::Prefs::SetString(MyPhotoStore::kListKey, "{\"photos\":[{\"id\":");
    eng::LogCapture log;
    list = MyPhotoStore::List();
    EXPECT_EQ(list.size(), 19u);
    EXPECT_TRUE(log.contains("not readable"));
    EXPECT_EQ(eng::Prefs::GetString(MyPhotoStore::kUnreadableKey), "{\"photos\":[{\"id\":");
    // A list naming files outside the folder names nothing.
    eng::Prefs::SetString(MyPhotoStore::kListKey,
                          R"({"photos":[{"id":"../../prefs","best":1},{"id":"p1","best":2}]})");
    list = MyPhotoStore::List();
    EXPECT_EQ(list.size(), 19u);
    EXPECT_EQ(MyPhotoStore::Picture("../../prefs"), nullptr);

    // The grid is remembered, and a stored value from elsewhere is the default.
    EXPECT_EQ(MyPhotoStore::Grid(), MyPhotoRules::kDefaultGrid);
    MyPhotoStore::SetGrid(6);
    EXPECT_EQ(MyPhotoStore::Grid(), 6);
    eng::Prefs::SetInt(MyPhotoStore::kGridKey, 40);
    EXPECT_EQ(MyPhotoStore::Grid(), MyPhotoRules::kDefaultGrid);
}

}  // namespace
