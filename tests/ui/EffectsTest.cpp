// The walking figures and the half-height resize, stepped by the real frame loop.
#include <gtest/gtest.h>

#include "engine/App.h"
#include "ui/UIResize.h"
#include "ui/XiaoRen.h"

namespace {

class Effects : public ::testing::Test {
  protected:
    // The app is one shared instance, so it is reset before and after each test to keep nodes from
    // carrying over.
    void SetUp() override { eng::App::Reset(); }
    void TearDown() override { eng::App::Reset(); }
    eng::App& app() { return eng::App::Get(); }
};

TEST_F(Effects, WalkerTurnsAtTheEdgeAndPauses) {
    eng::Node* root = app().Root();
    auto* walker = root->CreateChild("XiaoRen")->AddComponent<XiaoRen>();
    walker->Ani1 = root->CreateChild("ren1");
    walker->Ani2 = root->CreateChild("ren2");
    // Each figure starts within one frame of its edge. A frame moves 3.125 units (50 a second), so
    // ren1 goes from -384 to -387.125 and is put back on -385, while ren2 goes from 382 to 385.125
    // and is put back on 385.
    walker->Ani1->localPosition = {-384, 10};
    walker->Ani2->localPosition = {382, -20};
    walker->isLeft2 = false;

    const float dt = 0.0625f;  // exact in binary, so 48 frames are exactly 3 s
    app().Step(dt);            // ren1 steps past -385; ren2 past +385
    EXPECT_FLOAT_EQ(walker->Ani1->localPosition.x, -385);
    EXPECT_FLOAT_EQ(walker->Ani1->localPosition.y, 10);
    EXPECT_FALSE(walker->isLeft1);
    // The sign of scale.x follows the walking direction: -1 after turning right, 1 after turning
    // left.
    EXPECT_FLOAT_EQ(walker->Ani1->scale.x, -1);
    EXPECT_FLOAT_EQ(walker->stopTime1, 3);
    EXPECT_FLOAT_EQ(walker->Ani2->localPosition.x, 385);
    EXPECT_TRUE(walker->isLeft2);
    EXPECT_FLOAT_EQ(walker->Ani2->scale.x, 1);

    // Three seconds of standing still, then walking back the other way.
    for (int i = 0; i < 48; ++i) app().Step(dt);
    // The pause has used up its 48 frames without any movement. The next frame is the first to
    // walk, from -385 to -381.875.
    EXPECT_FLOAT_EQ(walker->Ani1->localPosition.x, -385);
    app().Step(dt);
    EXPECT_FLOAT_EQ(walker->Ani1->localPosition.x, -381.875f);
    EXPECT_FLOAT_EQ(walker->Ani2->localPosition.x, 381.875f);
    EXPECT_FLOAT_EQ(walker->Ani2->localPosition.y, -20);
}

TEST_F(Effects, WalkerFromThePastEdgeSnapsBack) {
    auto* walker = app().Root()->CreateChild("XiaoRen")->AddComponent<XiaoRen>();
    // Only one figure is assigned, so the step must also work with the other left unset.
    walker->Ani1 = app().Root()->CreateChild("ren1");
    walker->Ani1->localPosition = {389, 0};
    walker->isLeft1 = false;
    app().Step(1.0f / 60);  // x = 390 after the step: snapped to 385 and turned
    EXPECT_FLOAT_EQ(walker->Ani1->localPosition.x, 385);
    EXPECT_TRUE(walker->isLeft1);
    EXPECT_FLOAT_EQ(walker->stopTime1, 3);
}

TEST_F(Effects, ResizeFollowsHalfTheParentHeight) {
    eng::Node* parent = app().Root()->CreateChild("panel");
    parent->size = {600, 800};
    eng::Node* child = parent->CreateChild("top");
    child->size = {321, 10};
    child->AddComponent<UIResize>()->ExtraHeight = 25;
    app().Step(0.016f);
    // Half of 800 plus the extra 25. The width must stay as it was.
    EXPECT_FLOAT_EQ(child->size.y, 425);
    EXPECT_FLOAT_EQ(child->size.x, 321);
    parent->size.y = 1334;
    app().Step(0.016f);
    // The height is worked out again on each frame, so a later change of the parent is picked up:
    // 1334 / 2 + 25 = 692.
    EXPECT_FLOAT_EQ(child->size.y, 692);
}

}  // namespace
