#include <gtest/gtest.h>

#include "net/AdType.h"

namespace {

// The numbers the host and the server use, and which of them earn an advert coin: the game and the
// server read both from this one header.
TEST(AdType, WireNumbersAndTheKindsThatEarnACoin) {
    struct Case {
        int wire;
        bool known;
        bool earns;
    };
    const Case cases[] = {{0, false, false}, {1, true, true},   {2, true, false},  {3, true, true},
                          {4, true, true},   {5, false, false}, {-1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wire);
        std::optional<AdType> type = AdTypeFromInt(c.wire);
        ASSERT_EQ(type.has_value(), c.known);
        if (type) {
            EXPECT_EQ(static_cast<int>(*type), c.wire);
            EXPECT_EQ(EarnsAdCoin(*type), c.earns);
        }
    }
}

}  // namespace
