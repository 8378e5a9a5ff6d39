// The scene dump's textRect and clip, and a label's best fit: where the laid-out text lies as the
// label aligns it, what masks clip a node to, and a text shrunk until it fits its rect.
#include <gtest/gtest.h>

#include "PresentFixture.h"
#include "engine/Fonts.h"
#include "engine/RectMask.h"
#include "engine/SceneDump.h"
#include "engine/Text.h"

using namespace eng;

namespace {

// Expected widths and heights are measured with the font in use, so the tests hold for whichever
// font the machine has.
class TextFitDump : public PresentTest {
  protected:
    void SetUp() override {
        PresentTest::SetUp();
        // The skip leaves out the test body, but TearDown still runs, so Fonts::Shutdown is also
        // called after a failed Init.
        if (!Fonts::Init()) GTEST_SKIP() << "no CJK font on this machine";
    }
    void TearDown() override {
        Fonts::Shutdown();
        PresentTest::TearDown();
    }
    // A 200 × 100 label at the canvas's centre (design rect [275, 617, 200, 100]).
    Text* label(Node* parent, const std::string& text, TextAnchor align, int size = 28) {
        // With no position set the label stays at its parent's centre: under the canvas that is
        // design (375, 667), and half of 200 x 100 off gives (275, 617).
        Node* n = parent->CreateChild("label");
        n->size = {200, 100};
        auto* t = n->AddComponent<Text>();
        t->text = text;
        t->fontSize = size;
        t->alignment = align;
        return t;
    }
    // Gives the first entry of that name, or null. The pointer leads into d, so d must outlive it.
    static const nlohmann::ordered_json* node(const nlohmann::ordered_json& d, const std::string& name) {
        for (const auto& n : d)
            if (n["name"] == name) return &n;
        return nullptr;
    }
};

TEST_F(TextFitDump, TextRectFollowsTheAlignmentAtTheFontsLineHeight) {
    struct Case {
        TextAnchor align;
        double left, top;  // where the block of a 100-unit-wide text starts, given w and h
        int col, row;
    };
    int px = 28;
    float w = static_cast<float>(Fonts::LineWidth("进入游戏", px)),
          h = static_cast<float>(Fonts::LineHeight(px));
    for (auto [align, col, row] :
         {std::tuple{TextAnchor::UpperLeft, 0, 0}, std::tuple{TextAnchor::MiddleCenter, 1, 1},
          std::tuple{TextAnchor::LowerRight, 2, 2}}) {
        // Removes the label of the round before, which node() would otherwise find first.
        App::Reset();
        label(root(), "进入游戏", align, px);
        auto d = SceneDump::Build(root());
        const auto* n = node(d, "label");
        ASSERT_NE(n, nullptr);
        ASSERT_TRUE(n->contains("textRect"));
        const auto& r = (*n)["textRect"];
        // The label spans 275 to 475 across and 617 to 717 down. A text 112 wide would start at
        // 275, 319 or 363.
        double left = col == 0 ? 275 : col == 1 ? 375 - w / 2 : 475 - w;
        double top = row == 0 ? 617 : row == 1 ? 667 - h / 2 : 717 - h;
        EXPECT_NEAR(r[0].get<double>(), left, 0.01) << col;
        EXPECT_NEAR(r[1].get<double>(), top, 0.01) << row;
        EXPECT_NEAR(r[2].get<double>(), w, 0.01);
        EXPECT_NEAR(r[3].get<double>(), h, 0.01);
        EXPECT_FALSE(n->contains("clip"));
    }
}

TEST_F(TextFitDump, ClipIsWhatTheMasksAboveANodeLeaveOfIt) {
    Node* outer = root()->CreateChild("outer");
    outer->size = {300, 300};
    outer->AddComponent<RectMask>();
    Node* inner = outer->CreateChild("inner");
    // Moves inner's centre to x = 475, so it spans 375 to 575 and sticks out 50 past outer's right
    // edge at 525.
    inner->localPosition = {100, 0};
    inner->size = {200, 100};
    inner->AddComponent<RectMask>();
    Node* leaf = inner->CreateChild("leaf");
    leaf->size = {400, 400};
    Node* off = root()->CreateChild("offMask");
    off->size = {100, 100};
    off->AddComponent<RectMask>()->SetEnabled(false);
    off->CreateChild("free");

    auto d = SceneDump::Build(root());
    EXPECT_FALSE(node(d, "outer")->contains("clip")) << "a mask clips below its node, not the node";
    // The clip is outer's full rect: inner's own mask does not count for inner, and the clip is
    // not cut down to the node's rect.
    EXPECT_EQ((*node(d, "inner"))["clip"], nlohmann::json::parse("[225.0,517.0,300.0,300.0]"));
    // outer [225..525] × [517..817] and inner [375..575] × [617..717]
    EXPECT_EQ((*node(d, "leaf"))["clip"], nlohmann::json::parse("[375.0,617.0,150.0,100.0]"));
    EXPECT_FALSE(node(d, "free")->contains("clip")) << "a disabled mask clips nothing";
}

TEST_F(TextFitDump, BestFitShrinksALongTextDownToItsSmallestSize) {
    Text* t = label(root(), "一二三四五六七八九十", TextAnchor::MiddleCenter, 40);
    // Without wrapping the ten characters stay on one line, so the width of 200 decides the size.
    t->wrap = false;
    EXPECT_EQ(t->FittedSize(), 40) << "best fit is off";
    t->bestFit = true;
    t->minSize = 10;
    int fitted = t->FittedSize();
    EXPECT_LT(fitted, 40);
    EXPECT_LE(Fonts::LineWidth(t->text, fitted), 200);
    // Together with the line above this pins the result: one size larger would already be too
    // wide.
    EXPECT_GT(Fonts::LineWidth(t->text, fitted + 1), 200) << "the largest size that fits";
    auto d = SceneDump::Build(root());
    // The dump measures at the fitted size, not at fontSize.
    EXPECT_LE((*node(d, "label"))["textRect"][2].get<double>(), 200);
    // No size fits: the smallest is used.
    t->minSize = 30;
    // minSize is a floor that holds even though the text is then wider than its rect.
    EXPECT_EQ(t->FittedSize(), 30);
    // A short text keeps its size.
    t->text = "一";
    // fontSize is the ceiling: best fit does not enlarge a text to fill its rect.
    EXPECT_EQ(t->FittedSize(), 40);
}

}  // namespace
