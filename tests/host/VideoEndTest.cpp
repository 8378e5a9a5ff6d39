// A screen waiting for a rewarded video hears how it ended: paid (the reward handler, only then)
// or not (the unpaid handler: failed or closed early, or replaced by a newer request).
#include "HostTestSupport.h"

namespace {

TEST_F(HostFixture, AVideoEndsInExactlyOneOfItsTwoHandlers) {
    SDKManager* sdk = makeBridge();
    struct Seen {
        int paid = 0, unpaid = 0;
    };
    Seen a, b, c;
    auto ask = [&](Seen& s) {
        sdk->PlayVideoAd(
            AdType::WinPhone, [&s] { ++s.paid; }, [&s] { ++s.unpaid; });
    };

    ask(a);
    sdk->HandleHostMessage("PlayVideoCallBack", "");  // the host reports a video that did not pay
    EXPECT_EQ(a.paid, 0);
    EXPECT_EQ(a.unpaid, 1);

    ask(b);
    ask(c);  // the host plays one video at a time: b is over
    EXPECT_EQ(b.unpaid, 1);
    EXPECT_EQ(b.paid, 0);
    sdk->HandleHostMessage("PlayVideoCallBack", R"({"adId":"x"})");
    EXPECT_EQ(c.paid, 1);
    EXPECT_EQ(c.unpaid, 0) << "a paid video is not also unpaid";
    sdk->HandleHostMessage("PlayVideoCallBack", "");  // nothing waits any more
    EXPECT_EQ(c.unpaid, 0);
    EXPECT_EQ(a.unpaid + b.unpaid, 2);
    // Callers without an unpaid handler are as before.
    sdk->PlayVideoAd(AdType::Normal, [] {});
    sdk->HandleHostMessage("PlayVideoCallBack", "");
}

}  // namespace
