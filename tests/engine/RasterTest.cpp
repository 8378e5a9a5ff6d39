// Drawing straight into the canvas's pixels must give what SDL's software renderer gives for the
// same commands, and leaving out what later opaque rects cover must never leave a pixel unpainted.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/Canvas.h"
#include "engine/Display.h"
#include "engine/Engine.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Raster.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

using namespace eng;

namespace {

SDL_Surface* Surface(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
}

uint8_t* At(SDL_Surface* s, int x, int y) {
    return static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
}

// Every colour channel of a background that runs through all levels.
void PaintBackground(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            uint8_t* p = At(s, x, y);
            p[0] = static_cast<uint8_t>(x * 7 + y), p[1] = static_cast<uint8_t>(255 - x * 5),
            p[2] = static_cast<uint8_t>(y * 3), p[3] = 255;
        }
}

raster::Target TargetOf(SDL_Surface* s) {
    return {static_cast<uint8_t*>(s->pixels), s->pitch, s->w, s->h};
}

struct Differences {
    int count = 0, largest = 0;
};

Differences Compare(SDL_Surface* a, SDL_Surface* b) {
    Differences d;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            for (int k = 0; k < 3; ++k) {
                int diff = std::abs(At(a, x, y)[k] - At(b, x, y)[k]);
                d.count += diff != 0;
                d.largest = std::max(d.largest, diff);
            }
    return d;
}

}  // namespace

// A picture with every alpha (one row each) and colours across its width, an odd number of
// pixels wide so that the eight- and four-pixel paths and the pixel-by-pixel tail all run.
TEST(RasterTest, PicturesBlendAsSdlBlendsThem) {
    constexpr int kW = 37, kH = 256;
    SDL_Surface* picture = Surface(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = At(picture, x, y);
            p[0] = static_cast<uint8_t>(x * 7), p[1] = static_cast<uint8_t>(255 - x * 3),
            p[2] = static_cast<uint8_t>(x * 11 + y), p[3] = static_cast<uint8_t>(y);
        }
    raster::Runs runs = raster::FindRuns(static_cast<uint8_t*>(picture->pixels), picture->pitch, kW, kH);
    struct Case {
        const char* what;
        uint8_t r, g, b, a;
        int tolerance;  // against SDL
    };
    // SDL's own blend of a picture as it is rounds by shifts (up to 2 off the exact sum); tinted or
    // faded, it gives exactly the sum the direct drawing gives.
    const Case cases[] = {
        {"as it is", 255, 255, 255, 255, 2},
        {"tinted", 200, 120, 40, 255, 0},
        {"faded", 255, 255, 255, 128, 0},
        {"tinted and faded", 30, 255, 180, 77, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool withRuns : {false, true}) {
            SDL_Surface* ours = Surface(kW + 3, kH);
            SDL_Surface* sdl = Surface(kW + 3, kH);
            PaintBackground(ours);
            PaintBackground(sdl);
            raster::Paint paint;
            paint.r = c.r, paint.g = c.g, paint.b = c.b, paint.a = c.a;
            raster::Blit(TargetOf(ours), {3, 0, 3 + kW, kH}, static_cast<uint8_t*>(picture->pixels),
                         picture->pitch, 0, 0, paint, withRuns ? &runs : nullptr);
            SDL_Renderer* r = SDL_CreateSoftwareRenderer(sdl);
            SDL_Texture* t = SDL_CreateTextureFromSurface(r, picture);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(t, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(t, c.a);
            SDL_Rect to{3, 0, kW, kH};
            SDL_RenderCopy(r, t, nullptr, &to);
            SDL_RenderFlush(r);
            Differences d = Compare(ours, sdl);
            EXPECT_LE(d.largest, c.tolerance) << d.count << " channels differ, runs " << withRuns;
            if (c.tolerance == 0) {
                EXPECT_EQ(d.count, 0);
            }
            // The columns left of the picture are untouched.
            EXPECT_EQ(At(ours, 2, 100)[0], static_cast<uint8_t>(2 * 7 + 100));
            SDL_DestroyTexture(t);
            SDL_DestroyRenderer(r);
            SDL_FreeSurface(ours);
            SDL_FreeSurface(sdl);
        }
    }
    SDL_FreeSurface(picture);
}

// Rows drawn eight, four or one pixel at a time give the same pixels: a picture drawn whole
// against the same picture drawn a column at a time (the pixel-by-pixel path only).
TEST(RasterTest, WideAndNarrowPathsAgreeBitForBit) {
    constexpr int kW = 45, kH = 256;
    SDL_Surface* picture = Surface(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = At(picture, x, y);
            p[0] = static_cast<uint8_t>(x * 13 + y), p[1] = static_cast<uint8_t>(y * 5 - x),
            p[2] = static_cast<uint8_t>(x * x), p[3] = static_cast<uint8_t>((x * 40 + y) % 3 ? y : 255);
        }
    struct Case {
        const char* what;
        uint8_t r, g, b, a;
        bool gray;
    };
    const Case cases[] = {
        {"as it is", 255, 255, 255, 255, false},
        {"tinted and faded", 30, 255, 180, 77, false},
        {"greyed", 255, 255, 255, 255, true},
        {"tinted, faded and greyed", 200, 90, 255, 140, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raster::Paint paint;
        paint.r = c.r, paint.g = c.g, paint.b = c.b, paint.a = c.a;
        paint.gray = c.gray;
        SDL_Surface* whole = Surface(kW, kH);
        SDL_Surface* columns = Surface(kW, kH);
        PaintBackground(whole);
        PaintBackground(columns);
        raster::Blit(TargetOf(whole), {0, 0, kW, kH}, static_cast<uint8_t*>(picture->pixels), picture->pitch,
                     0, 0, paint);
        for (int x = 0; x < kW; ++x)
            raster::Blit(TargetOf(columns), {x, 0, x + 1, kH}, static_cast<uint8_t*>(picture->pixels),
                         picture->pitch, x, 0, paint);
        Differences d = Compare(whole, columns);
        EXPECT_EQ(d.count, 0) << "largest " << d.largest;
        SDL_FreeSurface(whole);
        SDL_FreeSurface(columns);
    }
    SDL_FreeSurface(picture);
}

TEST(RasterTest, FillsMatchSdlsBlendedFillsExactly) {
    for (int a : {0, 1, 77, 101, 128, 254, 255}) {
        SCOPED_TRACE(a);
        SDL_Surface* ours = Surface(61, 64);
        SDL_Surface* sdl = Surface(61, 64);
        PaintBackground(ours);
        PaintBackground(sdl);
        raster::Fill(TargetOf(ours), {0, 0, 61, 64}, 30, 200, 90, static_cast<uint8_t>(a));
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(sdl);
        SDL_SetRenderDrawBlendMode(r, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, 30, 200, 90, static_cast<uint8_t>(a));
        SDL_RenderFillRect(r, nullptr);
        SDL_RenderFlush(r);
        Differences d = Compare(ours, sdl);
        EXPECT_EQ(d.count, 0) << "largest " << d.largest;
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(ours);
        SDL_FreeSurface(sdl);
    }
}

// The opaque middle of a picture: every pixel in it opaque, and most of a soft-edged panel.
TEST(RasterTest, OpaqueCoreOfAPictureIsOpaqueThroughout) {
    struct Case {
        const char* what;
        int radius;      // rounded corners, see-through outside
        bool hollow;     // a frame: see-through in the middle
        int minPercent;  // of the picture the core covers at least
    };
    const Case cases[] = {
        {"square panel", 0, false, 100},
        {"rounded panel", 12, false, 60},
        {"frame", 6, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        constexpr int kW = 90, kH = 70;
        SDL_Surface* s = Surface(kW, kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                int dx = std::max({c.radius - x, x - (kW - 1 - c.radius), 0});
                int dy = std::max({c.radius - y, y - (kH - 1 - c.radius), 0});
                int d2 = dx * dx + dy * dy, r2 = c.radius * c.radius;
                uint8_t alpha = d2 > r2 ? 0 : d2 > r2 - 2 * c.radius ? 128 : 255;
                if (c.hollow && x > 15 && x < kW - 15 && y > 15 && y < kH - 15) alpha = 0;
                At(s, x, y)[3] = alpha;
            }
        raster::Runs runs = raster::FindRuns(static_cast<uint8_t*>(s->pixels), s->pitch, kW, kH);
        raster::Box core = raster::OpaqueCore(runs, kW, kH);
        for (int y = core.y0; y < core.y1; ++y)
            for (int x = core.x0; x < core.x1; ++x) ASSERT_EQ(At(s, x, y)[3], 255) << x << "," << y;
        int covered = core.empty() ? 0 : (core.x1 - core.x0) * (core.y1 - core.y0);
        EXPECT_GE(covered * 100, c.minPercent * kW * kH);
        if (c.hollow) {
            EXPECT_TRUE(core.empty());
        }
        SDL_FreeSurface(s);
    }
}

namespace {

// A picture turned about its centre (drawn by SDL, between pictures drawn directly).
class Turned : public Graphic {
  public:
    SpritePtr sprite;
    void Draw(Canvas& canvas) const override {
        canvas.DrawSpriteRotated(*sprite, node()->WorldRect(), 30, color, false);
    }
};

// A board-like screen: an opaque background, a 7 x 7 board of tiles at fractional places with
// one tile missing, a turned picture among them, a dimming mask, a soft-edged panel with a
// translucent box over it.
class OcclusionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        App::Reset();
        Engine::Install();
    }
    void TearDown() override {
        Input::Reset();
        App::Reset();
    }
    Node* Box(const std::string& name, Vec2 designCentre, Vec2 size, SpritePtr sprite,
              Color c = Color::White()) {
        Node* n = App::Get().Root()->CreateChild(name);
        n->SetWorldPosition(Input::DesignToWorld(designCentre));
        n->size = size;
        auto* img = n->AddComponent<Image>();
        img->sprite = std::move(sprite);
        img->color = c;
        return n;
    }
    static SpritePtr Picture(int w, int h, uint32_t seed, int radius = 0) {
        auto t = Texture::Create(w, h, Color::White(), "picture" + std::to_string(seed));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int dx = std::max({radius - x, x - (w - 1 - radius), 0});
                int dy = std::max({radius - y, y - (h - 1 - radius), 0});
                uint32_t a = dx * dx + dy * dy > radius * radius ? 0 : dx + dy > 0 ? 160 : 255;
                uint32_t v = (x * 131 + y * 71 + seed * 977) & 0xffffff;
                t->SetPixel(x, y, v << 8 | a);
            }
        return Sprite::FromTexture(t);
    }
    // The frame drawn straight into a canvas first filled with a colour no command paints, and
    // drawn by SDL alone.
    // Recorded twice, scaled pictures are drawn prescaled; once, scaled by SDL (a first frame).
    void Draw(SDL_Surface* direct, SDL_Surface* bySdl, int records) {
        std::vector<DrawCommand> commands;
        std::vector<Canvas::Occluder> occluders;
        for (int pass = 0; pass < records; ++pass) {
            commands.clear();
            Canvas canvas(commands, 750, 1334, 1, {0, 0}, true);
            canvas.FillRect({{0, 0}, {App::kCanvasWidth, App::kCanvasHeight}}, Color::Hex(0xfff4e0));
            Display::DrawTree(canvas, App::Get().Root());
            Canvas::Cull(commands, &occluders);
        }
        SDL_FillRect(direct, nullptr, SDL_MapRGBA(direct->format, 255, 0, 255, 255));
        SDL_Renderer* a = SDL_CreateSoftwareRenderer(direct);
        SDL_Renderer* b = SDL_CreateSoftwareRenderer(bySdl);
        SDL_SetRenderDrawBlendMode(a, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawBlendMode(b, SDL_BLENDMODE_BLEND);
        // Each renderer a generation of its own: uploads to one are never used with another.
        static uint64_t generation = 1000;
        Texture::SetLiveRenderer(++generation);
        Canvas::Replay(a, generation, commands, nullptr, direct, &occluders);
        Texture::SetLiveRenderer(++generation);
        Canvas::Replay(b, generation, commands);
        Texture::SetLiveRenderer(0);
        SDL_DestroyRenderer(a);
        SDL_DestroyRenderer(b);
        bool leftOut = false;
        for (auto& c : commands) leftOut |= c.culled;
        EXPECT_TRUE(leftOut) << "the panel hides tiles wholly";
        EXPECT_FALSE(occluders.empty());
    }
};

}  // namespace

TEST_F(OcclusionTest, WhatOpaqueRectsHideIsLeftOutAndEveryOtherPixelIsPainted) {
    Box("background", {375, 667}, {750, 1334}, Picture(75, 133, 1));  // scaled up
    std::vector<Node*> tiles;
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 7; ++col)
            tiles.push_back(Box("tile", {50 + 92.857f * col + 46.43f, 362 + 92.857f * row + 46.43f},
                                {92.857f, 92.857f}, Picture(93, 93, 10 + row * 7 + col)));
    tiles[42]->SetActive(false);  // the tile being dragged leaves a hole (beside the panel)
    Node* turned = App::Get().Root()->CreateChild("turned");
    turned->SetWorldPosition(Input::DesignToWorld({300, 330}));
    turned->size = {60, 60};
    turned->AddComponent<Turned>()->sprite = Picture(60, 60, 3);
    Box("mask", {375, 667}, {750, 1334}, nullptr, Color::Hex(0x000000, 0.4f));
    Node* panel = Box("panel", {375, 667}, {600, 560}, Picture(600, 560, 4, 30));
    Box("glass", {375, 640}, {200, 120}, nullptr, Color::Hex(0x3080ff, 0.5f));
    struct Step {
        const char* what;
        std::function<void()> apply;
        int records;
    };
    const Step steps[] = {
        {"a first frame", [] {}, 1},
        {"another hole, the panel moved by a fraction",
         [&] {
             tiles[6]->SetActive(false);
             panel->localPosition += {33.4f, -51.7f};
         },
         2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.apply();
        SDL_Surface* direct = Surface(750, 1334);
        SDL_Surface* bySdl = Surface(750, 1334);
        Draw(direct, bySdl, s.records);
        int magenta = 0;
        for (int y = 0; y < 1334; ++y)
            for (int x = 0; x < 750; ++x) {
                uint8_t* p = At(direct, x, y);
                magenta += p[0] == 255 && p[1] == 0 && p[2] == 255;
            }
        EXPECT_EQ(magenta, 0) << "pixels left unpainted";
        Differences d = Compare(direct, bySdl);
        EXPECT_LE(d.largest, 2) << d.count << " channels differ";
        SDL_FreeSurface(direct);
        SDL_FreeSurface(bySdl);
    }
}
