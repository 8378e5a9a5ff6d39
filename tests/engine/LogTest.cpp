/*
 * Checks that log captures collect lines while they live, also when nested, and that the debug
 * switch affects what is printed but not what is captured.
 */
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
    // The outer capture also took the two lines logged inside the inner scope, plus "after".
    EXPECT_EQ(outer.lines().size(), 3u);
    outer.clear();
    EXPECT_FALSE(outer.contains("after"));
}

TEST(Log, DebugLinesAndStartUpStagesShowOnlyWhenAskedFor) {
    // The switch is global, so its value is kept here and put back for later tests.
    bool was = Log::DebugOn();
    LogCapture cap;
    for (bool on : {false, true}) {
        Log::SetDebug(on);
        testing::internal::CaptureStderr();
        Log::Stage("tables");
        std::string printed = testing::internal::GetCapturedStderr();
        // Comparing with on checks both directions: printed when on, absent when off.
        EXPECT_EQ(printed.find("[D] start-up: tables took ") != std::string::npos, on) << printed;
    }
    Log::SetDebug(was);
    auto lines = cap.lines();
    ASSERT_EQ(lines.size(), 2u) << "captures take debug lines either way";
    EXPECT_EQ(lines[1].level, LogLevel::Debug);
    EXPECT_NE(lines[1].text.find(" ms since start, "), std::string::npos) << lines[1].text;
    EXPECT_NE(lines[1].text.find(" ms processor)"), std::string::npos) << lines[1].text;
    EXPECT_TRUE(cap.infos().empty());
}
