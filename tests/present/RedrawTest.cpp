// A frame that draws only what changed since the last one must look exactly like a frame drawn
// whole, and a frame where nothing changed must draw nothing.
#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "PresentFixture.h"
#include "engine/Display.h"
#include "engine/Fonts.h"
#include "engine/RectMask.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "engine/Texture.h"

using namespace eng;

namespace {

// Opens a display with incremental drawing for each test. DiffersFromWhole is the measure: it
// compares what partial drawing left on the canvas with a full redraw of the same scene.
class RedrawTest : public PresentTest {
  protected:
    void SetUp() override {
        PresentTest::SetUp();
        // A failed ASSERT in SetUp makes the test framework skip the test body, so no test draws
        // without a display. TearDown still runs.
        ASSERT_TRUE(Display::Open(true));
        Display::SetIncremental(true);
    }
    void TearDown() override {
        Display::Close();
        PresentTest::TearDown();
    }
    // The frame drawn as it changed, then the same frame drawn whole; how many pixels differ.
    int DiffersFromWhole() {
        Display::Render();
        SDL_Surface* part = Display::ReadPixels();
        // Marks the whole canvas as changed, so the next Render cannot skip anything. That full
        // frame is also the base on which the next partial frame builds.
        Display::Invalidate();
        Display::Render();
        SDL_Surface* whole = Display::ReadPixels();
        int differ = 0;
        for (int y = 0; y < whole->h; ++y)
            for (int x = 0; x < whole->w; ++x) {
                // The pitch is the length of a row in bytes, which may be more than width times 4,
                // so rows are found by pitch / 4 and not by width. This relies on pixels of 32
                // bits.
                auto* a = static_cast<uint32_t*>(part->pixels) + y * part->pitch / 4 + x;
                auto* b = static_cast<uint32_t*>(whole->pixels) + y * whole->pitch / 4 + x;
                // Pixels must match exactly; one that is off by a single step in one channel
                // counts.
                differ += *a != *b;
            }
        // The surfaces handed out by ReadPixels belong to the caller and are freed here.
        SDL_FreeSurface(part);
        SDL_FreeSurface(whole);
        return differ;
    }
    // Makes an opaque picture with red rising to the right and green rising downwards, packed as
    // red, green, blue, alpha from the high byte. Neighbouring areas differ in colour, so a part
    // drawn from the wrong place shows. At width 97, x = 48 gives red 48 * 255 / 97 = 126.
    static TexturePtr Gradient(int w, int h) {
        auto t = Texture::Create(w, h, Color::White(), "gradient");
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                t->SetPixel(x, y, uint32_t(x * 255 / w) << 24 | uint32_t(y * 255 / h) << 16 | 0x4000ffu);
        return t;
    }
};

}  // namespace

TEST_F(RedrawTest, DrawingWhatChangedLooksLikeDrawingItAll) {
    // A scaled picture behind everything, so any seam at the edge of a redrawn part would show.
    TexturePtr picture = Gradient(97, 173);
    Node* back = box(root(), "back", {375, 667}, {750, 1334});
    back->GetComponent<Image>()->sprite = Sprite::FromTexture(picture, "back");
    auto panelTex = Texture::Create(48, 48, Color::Hex(0x3c8af0), "panel");
    for (int i = 0; i < 48; ++i) panelTex->SetPixel(i, i, 0);  // see-through pixels: blended
    auto panel = Sprite::FromTexture(panelTex, "panel");
    panel->border = {12, 12, 12, 12};
    Node* a = box(root(), "a", {200, 300}, {130, 90});
    a->GetComponent<Image>()->sprite = panel;
    Node* b = box(root(), "b", {240, 330}, {160, 100});
    b->GetComponent<Image>()->color = Color::Hex(0xf08a3c, 0.6f);
    Node* list = box(root(), "list", {375, 900}, {300, 200});
    list->AddComponent<RectMask>();
    // The row covers design y 800 to 920, level with the top of the list, which covers 800 to
    // 1000. The later shift by 70 moves it up, so the mask has to cut off its upper 70 units.
    Node* row = box(list, "row", {375, 860}, {280, 120});
    row->GetComponent<Image>()->sprite = Sprite::FromTexture(Gradient(31, 17), "row");
    Node* label = root()->CreateChild("label");
    label->SetWorldPosition(Input::DesignToWorld({375, 500}));
    label->size = {500, 60};
    Text* text = label->AddComponent<Text>();
    text->text = "剩余时间 15 秒";
    text->color = Color::Black();
    EXPECT_EQ(DiffersFromWhole(), 0) << "first frame";

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    std::vector<Change> changes = {
        {"a panel moves by a fraction of a pixel",
         [&] {
             // The edges now fall between pixels, so the partly covered pixels around the panel
             // must be redrawn too.
             a->localPosition += {0.37f, -0.61f};
         }},
        {"a panel moves far",
         [&] {
             // The old place and the new one are apart here, and both need drawing: one to uncover
             // what lay behind, the other to show the panel.
             a->localPosition += {210, -140};
         }},
        {"a see-through box changes colour", [&] { b->GetComponent<Image>()->color.a = 0.3f; }},
        {"the label's text changes", [&] { text->text = "剩余时间 14 秒"; }},
        {"a row scrolls under its mask", [&] { row->localPosition.y += 70; }},
        {"a box is hidden", [&] { b->SetActive(false); }},
        {"a box is shown again", [&] { b->SetActive(true); }},
        {"two overlapping boxes swap places in the order", [&] { a->SetAsLastSibling(); }},
        {"a picture's pixels change", [&] { picture->SetPixel(40, 80, 0x000000ffu); }},
        {"a box grows past the canvas edge",
         [&] {
             // Centred at x = 240, a width of 900 starts at -210, left of the canvas.
             b->size = {900, 100};
         }},
        {"a box is destroyed", [&] { b->Destroy(); }},
    };
    // The changes add up: each starts from the scene the earlier ones left, so their order is part
    // of the test.
    for (auto& c : changes) {
        c.apply();
        step();
        EXPECT_EQ(DiffersFromWhole(), 0) << c.what;
    }
}

TEST_F(RedrawTest, AStillFrameDrawsNothingAndAMovingBoxLittleMoreThanItsRects) {
    box(root(), "back", {375, 667}, {700, 1200})->GetComponent<Image>()->color = Color::Hex(0xffe0c0);
    Node* walker = box(root(), "walker", {100, 1100}, {60, 80});
    walker->GetComponent<Image>()->color = Color::Hex(0x804020);
    // Draws the first frame, which has everything to draw. The count is taken after it, so that
    // later frames are measured against a finished picture.
    step();
    uint64_t drawn = Display::GetStats().framesDrawn;
    for (int i = 0; i < 5; ++i) {
        step();
        EXPECT_FALSE(Display::Render());
    }
    EXPECT_EQ(Display::GetStats().framesDrawn, drawn);
    // A box 60 wide at x 70 to 130 moves to 73 to 133.
    walker->localPosition.x += 3;
    step();
    EXPECT_EQ(Display::GetStats().framesDrawn, drawn + 1);
    // The old and the new rect, which touch: 63 x 80, a pixel either way for rounding.
    EXPECT_LE(Display::GetStats().lastPixels, 65u * 82u);
}
