#include <gtest/gtest.h>

#include "engine/Log.h"

using namespace eng;

TEST(Log, CapturesInNestedScopes) {
    LogCapture outer;
    {
        LogCapture inner;
        Log::Info("hello");
        Log::Error("broken thing");
        EXPECT_EQ(inner.infos(), std::vector<std::string>{"hello"});
        EXPECT_EQ(inner.errors(), std::vector<std::string>{"broken thing"});
        EXPECT_TRUE(inner.hasError("broken"));
        EXPECT_FALSE(inner.hasError("hello"));
    }
    Log::Info("after");
    EXPECT_EQ(outer.lines().size(), 3u);
    outer.clear();
    EXPECT_FALSE(outer.contains("after"));
}
