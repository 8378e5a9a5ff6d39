#include <SDL.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "PresentFixture.h"
#include "engine/Display.h"
#include "engine/Fonts.h"
#include "engine/GridLayout.h"
#include "engine/Layouts.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/Texture.h"

using namespace eng;

namespace {

class DrawTest : public PresentTest {
  protected:
    void SetUp() override {
        PresentTest::SetUp();
        ASSERT_TRUE(Display::Open(true));
    }
    void TearDown() override {
        Display::Close();
        PresentTest::TearDown();
    }
    // Pixels inside a design rect that differ from the background.
    int inked(SDL_Surface* s, int x0, int y0, int w, int h) {
        int n = 0;
        auto* px = static_cast<uint8_t*>(s->pixels);
        uint8_t bg[3] = {0xff, 0xf4, 0xe0};
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                uint8_t* p = px + y * s->pitch + x * 4;
                if (std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) > 60) ++n;
            }
        return n;
    }
};

}  // namespace

TEST_F(DrawTest, ChineseTextRendersToInk) {
    std::string error;
    ASSERT_TRUE(Fonts::Init(&error)) << error;
    EXPECT_TRUE(Fonts::FaceFamily() == "Noto Sans CJK SC" || Fonts::FaceFamily().rfind("WenQuanYi", 0) == 0);
    if (Fonts::FacePath().find("NotoSansCJK-Regular.ttc") != std::string::npos) {
        EXPECT_EQ(Fonts::FaceIndex(), 2) << "the Simplified Chinese face of the collection";
    }
    Node* n = root()->CreateChild("label");
    n->SetWorldPosition(Input::DesignToWorld({375, 200}));
    n->size = {600, 200};
    auto* t = n->AddComponent<Text>();
    t->text = "拼图游戏\n第二行";
    t->fontSize = 48;
    t->color = Color::Black();
    EXPECT_EQ(t->Lines().size(), 2u);
    Display::Render();
    SDL_Surface* s = Display::ReadPixels();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 750);
    EXPECT_EQ(s->h, 1334);
    int top = inked(s, 75, 100, 600, 100), bottom = inked(s, 75, 200, 600, 100);
    EXPECT_GT(top, 500) << "first line drawn";
    EXPECT_GT(bottom, 300) << "second line drawn below";
    EXPECT_EQ(inked(s, 0, 600, 750, 100), 0);
    SDL_FreeSurface(s);
}

TEST_F(DrawTest, RenderedLinesOfAChangingCountdownStayBoundedInMemory) {
    ASSERT_TRUE(Fonts::Init());
    // A large countdown whose text changes every frame, each line about 2 MB of pixels.
    for (int frame = 0; frame < 150; ++frame)
        ASSERT_TRUE(Fonts::RenderLine(
            "距离活动结束还有 " + std::to_string(100000 - frame) + " 毫秒，快来参加吧", 120));
    EXPECT_LT(Fonts::CachedLineBytes(), size_t(64) << 20);
}

TEST_F(DrawTest, ALineTooLargeToRenderIsReportedOnce) {
    ASSERT_TRUE(Fonts::Init());
    LogCapture cap;
    for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(Fonts::RenderLine("拼图", 20000));
    ASSERT_EQ(cap.errors().size(), 1u);
    EXPECT_TRUE(cap.hasError("text could not be rendered at 20000 px"));
}

// Tints are baked into cached copies of a texture up to a few colours, then modulated; opaque
// pictures skip blending only while they are drawn fully opaque. Every path must give the same pixel.
TEST_F(DrawTest, TintsAndFadesGiveTheSameColourOnEveryPath) {
    auto tex = Texture::Create(8, 8, Color::White());
    Node* n = root()->CreateChild("swatch");
    n->SetWorldPosition(Input::DesignToWorld({375, 667}));
    n->size = {40, 40};
    auto* img = n->AddComponent<Image>();
    img->sprite = Sprite::FromTexture(tex);
    struct Case {
        Color color;
        bool gray;
        uint8_t r, g, b;
    };
    // The first few colours are baked copies, the rest (from cyan on) modulated.
    const Case cases[] = {
        {Color::White(), false, 255, 255, 255},
        {Color::Hex(0xff0000), true, 77, 77, 77},  // greyed after the tint
        {Color::Hex(0xff0000), false, 255, 0, 0},
        {Color::Hex(0x00ff00), false, 0, 255, 0},
        {Color::Hex(0x0000ff), false, 0, 0, 255},
        {Color::Hex(0x808080), false, 128, 128, 128},
        {Color::Hex(0x00ffff), false, 0, 255, 255},
        {Color::Hex(0xff8000), false, 255, 128, 0},
        {Color::Hex(0x00ff00), true, 150, 150, 150},
        {Color::Hex(0x000000, 0.5f), false, 0x80, 0x7a, 0x70},  // half black over the background
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.color.r << "," << c.color.g << "," << c.color.b << " gray " << c.gray);
        img->color = c.color;
        img->gray = c.gray;
        Display::Render();
        SDL_Surface* s = Display::ReadPixels();
        ASSERT_NE(s, nullptr);
        auto* p = static_cast<uint8_t*>(s->pixels) + 667 * s->pitch + 375 * 4;
        EXPECT_NEAR(p[0], c.r, 2);
        EXPECT_NEAR(p[1], c.g, 2);
        EXPECT_NEAR(p[2], c.b, 2);
        SDL_FreeSurface(s);
    }
}

// A sliced sprite is drawn in nine parts at first and from a composed picture once its size comes
// back; both must look the same, keep the corners unstretched and follow changes to the pixels.
TEST_F(DrawTest, NineSlicedSpritesLookTheSameDrawnInPartsOrComposed) {
    auto tex = Texture::Create(30, 30, Color::Hex(0x00ff00));  // green centre
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (x < 10 || x >= 20 || y < 10 || y >= 20) tex->SetPixel(x, y, 0x0000ffff);  // blue edges
    tex->SetPixel(0, 0, 0xff000080);  // a see-through red corner pixel
    auto sprite = Sprite::FromTexture(tex);
    sprite->border = {10, 10, 10, 10};
    Node* n = root()->CreateChild("panel");
    n->SetWorldPosition(Input::DesignToWorld({375, 667}));
    n->size = {300, 200};  // left edge at x 225, top at y 567
    n->AddComponent<Image>()->sprite = sprite;
    auto rgb = [](SDL_Surface* s, int x, int y) {
        auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    std::vector<uint32_t> first;
    for (int frame = 0; frame < 4; ++frame) {
        if (frame == 3) tex->SetPixel(15, 15, 0xffffffff);  // the centre's source pixel turns white
        Display::Render();
        SDL_Surface* s = Display::ReadPixels();
        ASSERT_NE(s, nullptr);
        std::vector<uint32_t> px = {rgb(s, 225, 567), rgb(s, 234, 576), rgb(s, 236, 667),
                                    rgb(s, 375, 667), rgb(s, 514, 760), rgb(s, 375, 580)};
        SDL_FreeSurface(s);
        if (frame == 0) {
            first = px;
            for (int shift : {16, 8, 0})  // half red over the background: blended, not copied
                EXPECT_NEAR(int(px[0] >> shift & 255), int(0xff7a70u >> shift & 255), 3) << std::hex << px[0];
            EXPECT_EQ(px[1], 0x0000ffu) << "corner";
            EXPECT_EQ(px[2], 0x00ff00u) << "just inside the left border: the corner was not stretched";
            EXPECT_EQ(px[3], 0x00ff00u);
            EXPECT_EQ(px[4], 0x0000ffu);
        } else if (frame < 3) {
            EXPECT_EQ(px, first) << "frame " << frame;
        } else {
            EXPECT_EQ(px[3], 0xffffffu) << "the changed pixel shows";
        }
    }
}

// Borders read from a data file may be anything: huge, negative, not a number, or wider than the
// sprite. The sprite still draws, inside its rectangle, with no part of a negative size.
TEST_F(DrawTest, NineSlicedPanelsLargerThanAnyScreenAreNotComposed) {
    auto sprite = Sprite::FromTexture(Texture::Create(30, 30, Color::Hex(0x00ff00)));
    sprite->border = {10, 10, 10, 10};
    Node* n = root()->CreateChild("mask");
    n->size = {9000, 9000};
    n->AddComponent<Image>()->sprite = sprite;
    for (int frame = 0; frame < 3; ++frame) Display::Render();
    for (auto& c : sprite->composed) EXPECT_FALSE(c.texture) << c.w << " x " << c.h;
    SDL_Surface* s = Display::ReadPixels();
    ASSERT_NE(s, nullptr);
    auto* p = static_cast<uint8_t*>(s->pixels) + 667 * s->pitch + 375 * 4;
    EXPECT_EQ(p[1], 0xff) << "still drawn, in parts";
    SDL_FreeSurface(s);
}

TEST_F(DrawTest, NineSliceBordersOutOfRangeStillDrawInsideTheRectangle) {
    auto tex = Texture::Create(30, 30, Color::Hex(0x00ff00));
    auto sprite = Sprite::FromTexture(tex);
    Node* n = root()->CreateChild("panel");
    n->SetWorldPosition(Input::DesignToWorld({375, 667}));
    n->size = {100, 100};
    n->AddComponent<Image>()->sprite = sprite;
    const SpriteBorder cases[] = {{1e12f, 1e12f, 1e12f, 1e12f},
                                  {-2147483648.f, -5, -1, 0},
                                  {std::nanf(""), 40, std::numeric_limits<float>::infinity(), 20},
                                  {25, 25, 25, 25}};
    for (const auto& b : cases) {
        sprite->border = b;
        Display::Render();
        SDL_Surface* s = Display::ReadPixels();
        ASSERT_NE(s, nullptr);
        auto* inside = static_cast<uint8_t*>(s->pixels) + 622 * s->pitch + 330 * 4;  // in a corner
        auto* outside = static_cast<uint8_t*>(s->pixels) + 667 * s->pitch + 300 * 4;
        EXPECT_EQ(inside[1], 0xff) << "corner drawn, border " << b.left;
        EXPECT_FALSE(outside[0] == 0 && outside[1] == 0xff && outside[2] == 0)
            << "nothing outside, border " << b.left;
        SDL_FreeSurface(s);
    }
}

TEST_F(DrawTest, LongChineseLinesWrapAtTheWidth) {
    Node* n = root()->CreateChild("label");
    n->size = {200, 400};
    auto* t = n->AddComponent<Text>();
    t->fontSize = 30;
    t->text = "一二三四五六七八九十一二三四五";
    auto lines = t->Lines();
    EXPECT_GE(lines.size(), 3u);
    for (auto& l : lines) EXPECT_LE(Fonts::LineWidth(l, 30), 200) << l;
    t->wrap = false;
    EXPECT_EQ(t->Lines().size(), 1u);
}

TEST_F(DrawTest, MissingArtDrawsAPlaceholderAndLogsOnce) {
    Resources::SetRoot(std::filesystem::temp_directory_path().string() + "/pintu-no-art");
    LogCapture cap;
    for (int i = 0; i < 3; ++i) {
        Node* n = root()->CreateChild("pic");
        n->size = {100, 100};
        n->AddComponent<Image>()->sprite = Resources::LoadSprite("puzzle/pic_pt_999");
    }
    Display::Render();
    int reports = 0;
    for (auto& e : cap.errors()) reports += e.find("pic_pt_999") != std::string::npos;
    EXPECT_EQ(reports, 1);
    SDL_Surface* s = Display::ReadPixels();
    EXPECT_GT(inked(s, 325, 617, 100, 100), 1000);
    SDL_FreeSurface(s);
    Resources::SetRoot(PINTU_ASSETS);
}

// The sample screen: Chinese text, buttons, a progress bar and a picture cut into tiles. The PNG is
// written into the build folder to be looked at.
TEST_F(DrawTest, SampleScreenShot) {
    Resources::SetRoot(PINTU_ASSETS);
    Layouts::ClearCache();
    Node* sample = Layouts::Instantiate("engine_sample", root());
    ASSERT_NE(sample, nullptr);
    Node* board = sample->Find("board");
    TexturePtr pic = Resources::LoadTexture("puzzle/pic_pt_1");
    float w = 650.f / 3;
    for (int k = 0; k < 9; ++k) {
        int r = k / 3, c = k % 3;
        Node* cell = board->CreateChild("cell" + std::to_string(k));
        auto* img = cell->AddComponent<Image>();
        // Tiles shown one place on, so the cut is visible.
        int t = (k + 1) % 9, tr = t / 3, tc = t % 3;
        img->sprite = Sprite::Create(pic, Rect{{w * tc + w / 2, w * (2 - tr) + w / 2}, {w, w}});
        (void)r;
        (void)c;
        Node* line = cell->CreateChild("line");
        line->size = {w, 2};
        line->localPosition = {0, w / 2 - 1};
        line->AddComponent<Image>()->color = Color::Hex(0xffffff, 0.8f);
    }
    std::string path = std::string(PINTU_BINARY_DIR) + "/present_sample.png";
    std::string error;
    ASSERT_TRUE(Display::SaveShot(path, &error)) << error;
    EXPECT_GT(std::filesystem::file_size(path), 10000u);
    SDL_Surface* s = Display::ReadPixels();
    EXPECT_GT(inked(s, 100, 90, 550, 80), 2000) << "title";
    SDL_FreeSurface(s);
}

// A 650-wide area cut into thirds (216.67 each) at a fractional place: the tiles must meet with no
// gap and no overlap. Half-black tiles show both: a gap keeps the background, an overlap is darker.
TEST_F(DrawTest, TilesAtFractionalEdgesCoverEveryPixelOnce) {
    auto white = Sprite::FromTexture(Texture::Create(8, 8, Color::White()));
    for (bool sprite : {false, true}) {
        SCOPED_TRACE(sprite ? "sprite copies" : "plain fills");
        Node* board = root()->CreateChild("board");
        float w = 650.f / 3;
        for (int k = 0; k < 9; ++k) {
            int r = k / 3, c = k % 3;
            auto* img = box(board, "cell", {50.3f + w * (c + 0.5f), 100.6f + w * (r + 0.5f)}, {w, w})
                            ->GetComponent<Image>();
            img->color = Color::Hex(0x000000, 0.5f);
            if (sprite) img->sprite = white;
        }
        auto* hair = box(board, "hairline", {730.2f, 425}, {0.3f, 650})->GetComponent<Image>();
        hair->color = Color::Black();
        if (sprite) hair->sprite = white;
        Display::Render();
        SDL_Surface* s = Display::ReadPixels();
        ASSERT_NE(s, nullptr);
        int wrong = 0;
        for (int y = 101; y < 750; ++y)
            for (int x = 50; x < 700; ++x) {
                auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                bool once =
                    std::abs(p[0] - 0x80) <= 2 && std::abs(p[1] - 0x7a) <= 2 && std::abs(p[2] - 0x70) <= 2;
                if (!once && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(p[0]);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(inked(s, 0, 0, 750, 100), 0) << "nothing above the area";
        EXPECT_EQ(inked(s, 701, 100, 29, 650), 0) << "nothing right of it";
        EXPECT_EQ(inked(s, 730, 100, 1, 650), 650) << "a hairline thinner than a pixel still shows";
        EXPECT_EQ(inked(s, 729, 100, 1, 650) + inked(s, 731, 100, 1, 650), 0) << "as one pixel";
        SDL_FreeSurface(s);
        board->Destroy();
        step();
    }
}

// The same cut of a picture drawn at one design unit per pixel puts the picture back together
// exactly: the source cuts share their edges as the drawn tiles do.
TEST_F(DrawTest, PictureCutInThirdsReassemblesExactly) {
    auto pic = Texture::Create(650, 650, Color::White());
    for (int y = 0; y < 650; ++y)
        for (int x = 0; x < 650; ++x)
            pic->SetPixel(x, y,
                          uint32_t(x & 255) << 24 | uint32_t(y & 255) << 16 |
                              uint32_t(x >> 8 | (y >> 8) << 4) << 8 | 0xff);
    float w = 650.f / 3;
    for (int k = 0; k < 9; ++k) {
        int r = k / 3, c = k % 3;
        auto* img =
            box(root(), "cell", {50 + w * (c + 0.5f), 100 + w * (r + 0.5f)}, {w, w})->GetComponent<Image>();
        img->sprite = Sprite::Create(pic, Rect{{w * c + w / 2, w * (2 - r) + w / 2}, {w, w}});
    }
    Display::Render();
    SDL_Surface* s = Display::ReadPixels();
    ASSERT_NE(s, nullptr);
    int wrong = 0;
    for (int y = 0; y < 650; ++y)
        for (int x = 0; x < 650; ++x) {
            auto* p = static_cast<uint8_t*>(s->pixels) + (y + 100) * s->pitch + (x + 50) * 4;
            uint32_t got = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | 0xff;
            if (got != pic->PixelAt(x, y) && ++wrong <= 3)
                ADD_FAILURE() << "picture pixel " << x << "," << y << std::hex << " drawn as " << got
                              << " not " << pic->PixelAt(x, y);
        }
    EXPECT_EQ(wrong, 0);
    SDL_FreeSurface(s);
}

// A window draws the canvas at about half size: a picture with one-pixel detail must come out as
// filtered mid-tones there, not as a nearest-pixel sample of the detail (jagged and flickering).
// The headless canvas, drawn at design size, keeps exact pixels.
TEST(WindowDrawTest, PicturesScaledDownInAWindowAreFiltered) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");  // a window without a display
    App::Reset();
    Engine::Install();
    std::string error;
    ASSERT_TRUE(Display::Open(false, &error)) << error;
    ASSERT_LT(Display::Scale(), 0.9f) << "the test wants the canvas drawn smaller than designed";
    auto checker = Texture::Create(64, 64, Color::White());
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x + y) % 2) checker->SetPixel(x, y, 0x000000ff);
    auto sprite = Sprite::FromTexture(checker);
    Node* plain = App::Get().Root()->CreateChild("plain");
    plain->size = {256, 256};
    plain->AddComponent<Image>()->sprite = sprite;
    Node* sliced = App::Get().Root()->CreateChild("sliced");
    sliced->localPosition = {0, -300};
    sliced->size = {256, 256};
    auto slicedSprite = Sprite::FromTexture(checker);
    slicedSprite->border = {16, 16, 16, 16};
    sliced->AddComponent<Image>()->sprite = slicedSprite;
    for (int frame = 0; frame < 3; ++frame) Display::Render();  // the sliced one composed by now
    SDL_Surface* s = Display::ReadPixels();
    ASSERT_NE(s, nullptr);
    Vec2 off = Display::Offset();
    float k = Display::Scale();
    auto midTones = [&](float designTop) {
        int mid = 0, n = 0;
        int x0 = int(off.x + (375 - 100) * k), y0 = int(off.y + designTop * k);
        for (int y = y0; y < y0 + int(200 * k); ++y)
            for (int x = x0; x < x0 + int(200 * k); ++x, ++n) {
                int v = static_cast<uint8_t*>(s->pixels)[y * s->pitch + x * 4];
                mid += v > 40 && v < 215;
            }
        return mid * 100 / std::max(n, 1);
    };
    EXPECT_GT(midTones(667 - 100), 30) << "percent of mid-tones in the plain picture";
    EXPECT_GT(midTones(667 + 300 - 100), 30) << "percent of mid-tones in the sliced one";
    SDL_FreeSurface(s);
    Display::Close();
    App::Reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
}

TEST_F(DrawTest, OnlyAFewSizesOfTheFaceStayOpenAndAClosedOneOpensAgain) {
    ASSERT_TRUE(Fonts::Init());
    int first = Fonts::LineWidth("剩余时间", 20);
    ASSERT_GT(first, 0);
    for (int px = 20; px < 60; px += 4) ASSERT_TRUE(Fonts::RenderLine("第" + std::to_string(px) + "关", px));
    EXPECT_LE(Fonts::OpenSizes(), 6u) << "each open size holds megabytes of the face's tables";
    TexturePtr again = Fonts::RenderLine("剩余时间", 20);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->width(), first) << "the size closed first renders as before once opened again";
}
