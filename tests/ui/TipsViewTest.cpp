// The floating tip: hold, rise and fade, and replacement of a running tip.
#include <gtest/gtest.h>

#include "engine/App.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "ui/TipsView.h"

namespace {

class Tips : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::App::Reset();
        eng::Node* n = eng::App::Get().Root()->CreateChild("TipsView");
        n->CreateChild("Bg")->AddComponent<eng::Image>();
        n->CreateChild("TipsText")->AddComponent<eng::Text>()->color = eng::Color::Hex(0x3366ff);
        tips = n->AddComponent<TipsView>();
        tips->ShowTime = 1;
    }
    void TearDown() override { eng::App::Reset(); }
    void run(float seconds) {
        const float dt = 1.0f / 64;  // exact steps
        for (float t = 0; t < seconds; t += dt) eng::App::Get().Step(dt);
    }
    eng::Node* text() { return tips->TipsText->node(); }
    TipsView* tips = nullptr;
};

TEST_F(Tips, HoldsThenRisesAndFadesAndResets) {
    tips->Show("体力不足");
    EXPECT_TRUE(tips->showing());
    EXPECT_TRUE(text()->activeSelf());
    EXPECT_TRUE(tips->Bg->node()->activeSelf());
    EXPECT_EQ(tips->TipsText->color, eng::Color::Hex(0x3366ff));  // the text's own colour
    run(0.5f);
    EXPECT_FLOAT_EQ(text()->localPosition.y, 0);  // still holding
    run(0.5f);
    EXPECT_NEAR(text()->localPosition.y, 60, 3);  // half way up
    EXPECT_NEAR(tips->TipsText->color.a, 0.5f, 0.03f);
    EXPECT_FLOAT_EQ(tips->Bg->node()->localPosition.y, text()->localPosition.y);
    run(0.6f);
    EXPECT_FALSE(tips->showing());
    EXPECT_FALSE(text()->activeSelf());
    EXPECT_FLOAT_EQ(text()->localPosition.y, 0);
    EXPECT_FLOAT_EQ(tips->TipsText->color.a, 1);
}

TEST_F(Tips, ANewTipReplacesTheRunningOneAtOnce) {
    tips->Show("first");
    run(0.9f);  // the first is fading
    tips->Show("second", {10, -200});
    EXPECT_EQ(tips->TipsText->text, "second");
    EXPECT_EQ(tips->TipsText->color, eng::Color::Black());  // a positioned tip is black
    EXPECT_FLOAT_EQ(text()->localPosition.x, 10);
    EXPECT_FLOAT_EQ(text()->localPosition.y, -200);
    EXPECT_EQ(tips->RunningRoutines(), 1u);
    // The first tip's timing no longer applies: the second holds its full half second.
    run(0.45f);
    EXPECT_TRUE(text()->activeSelf());
    EXPECT_FLOAT_EQ(text()->localPosition.y, -200);
    EXPECT_FLOAT_EQ(tips->TipsText->color.a, 1);

    // Replaced mid-fade, a tip in the current colour starts opaque.
    run(0.6f);
    tips->Show("third");
    EXPECT_FLOAT_EQ(tips->TipsText->color.a, 1);
    EXPECT_EQ(tips->TipsText->color, eng::Color::Black());
    run(1.6f);
    EXPECT_FALSE(tips->showing());
}

}  // namespace
