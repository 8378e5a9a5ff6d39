// Format items from a downloaded string table: absurd padding or precision is refused, not built.
#include <gtest/gtest.h>

#include "engine/Format.h"
#include "engine/Log.h"

using namespace eng;

TEST(FormatLimits, OutlandishAlignmentIsLoggedAndLeftVisible) {
    LogCapture log;
    Log::SetQuiet(true);
    // INT_MIN once overflowed in abs(); the others asked for gigabytes of spaces.
    for (const char* item : {"{0,-2147483648}", "{0,99999999999}", "{0,1000000}", "{0,x}"}) {
        EXPECT_EQ(Format(item, 7), item);
        EXPECT_TRUE(log.hasError(item)) << item;
    }
    Log::SetQuiet(false);
    EXPECT_EQ(Format("{0, 3}|{0,-3}|", 7), "  7|7  |");
}

TEST(FormatLimits, PrecisionIsCappedInsteadOfBuildingEndlessDigits) {
    EXPECT_EQ(Format("{0:F999999999}", 2.5).size(), std::string("2.").size() + 99);
    EXPECT_EQ(Format("{0:D99999999999}", 5).size(), 99u);
    EXPECT_EQ(Format("{0:F2}", 2.5), "2.50");
}
