// A resized rectangle moved under another parent follows that parent, and the old one may go.
#include <gtest/gtest.h>

#include "engine/App.h"
#include "ui/UIResize.h"

TEST(UIResizeParent, FollowsTheCurrentParentAfterAMove) {
    eng::App::Reset();
    eng::App& app = eng::App::Get();
    eng::Node* oldParent = app.Root()->CreateChild("old");
    eng::Node* newParent = app.Root()->CreateChild("new");
    oldParent->size = {100, 200};
    newParent->size = {100, 600};
    eng::Node* n = oldParent->CreateChild("resized");
    n->AddComponent<UIResize>()->ExtraHeight = 10;
    app.Step(0.016f);
    EXPECT_FLOAT_EQ(n->size.y, 110);

    n->SetParent(newParent);
    oldParent->Destroy();
    app.Step(0.016f);  // frees the old parent at the end of the frame
    app.Step(0.016f);
    EXPECT_FLOAT_EQ(n->size.y, 310);
    eng::App::Reset();
}
