// Finishing a tween early runs its handler, and a handler may start the next tween of a chain.
#include <gtest/gtest.h>

#include "engine/App.h"
#include "engine/Tween.h"

TEST(TweenKill, CompletingHandlerMayStartAnotherTween) {
    eng::App::Reset();
    eng::Tweens tweens;
    eng::Node* n = eng::App::Get().Root()->CreateChild("n");
    int chained = 0;
    auto id = tweens.MoveLocal(n, {10, 0}, 1, eng::Ease::Linear, [&] {
        // Enough new tweens that the list must grow while the kill walks it.
        for (int i = 0; i < 64; ++i) tweens.Size(eng::App::Get().Root()->CreateChild("m"), {1, 1}, 1);
        ++chained;
    });
    tweens.Kill(id, true);
    EXPECT_EQ(chained, 1);
    EXPECT_FLOAT_EQ(n->localPosition.x, 10);
    EXPECT_FALSE(tweens.IsRunning(id));
    eng::App::Reset();
}
