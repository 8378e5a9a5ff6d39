/*
 * Checks the text made from numbers and strings: Format fills the numbered items of a pattern,
 * FormatValue applies one format spec to a value, and ToText gives a number's default text. Most
 * checks compare a table of inputs with exact expected strings; the one for unfilled items also
 * reads the logged errors.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/Format.h"
#include "engine/Log.h"

using namespace eng;

TEST(Format, CompositeItems) {
    // The texts are produced while the table is built, so the loop only compares. An item is an
    // index, an optional width after a comma, where a negative one pads on the right, and an
    // optional spec after a colon.
    const struct {
        std::string text, expected;
    } cases[] = {
        {Format("{0}", 5), "5"},
        {Format("{0}/{1}", 3, 10), "3/10"},
        {Format("{1}{0}", "K", 12), "12K"},
        {Format("{0}{0}", "ab"), "abab"},
        {Format("{0:00}", 5), "05"},
        {Format("{0:00}", 0), "00"},
        {Format("{0:00}", 123), "123"},
        {Format("{0:00}", -5), "-05"},
        {Format("{0:00}:{1:00}", 9, 7), "09:07"},
        {Format("{0:0.0}", 12.34f), "12.3"},
        {Format("{0:0.0}万", 12.3), "12.3万"},
        {Format("{0:0.00}", 2.5), "2.50"},
        {Format("{0:0.00}", 0.125), "0.13"},  // half away from zero
        {Format("{0:0.00}", 1.005), "1.01"},  // decided on the shortest decimal text
        {Format("{0:0.00}", 0.999f), "1.00"},
        {Format("{0:0.00}", 7), "7.00"},
        {Format("{0:0.00}元", 0.3f), "0.30元"},
        {Format("{0:G3}", 1234), "1.23E+03"},
        {Format("{0}%", 37.5), "37.5%"},
        {Format("{{{0}}}", 1), "{1}"},
        {Format("a}}b", 1), "a}b"},
        {Format("{0}", true), "True"},
        {Format("{0,4}|{1,-3}|", 7, "x"), "   7|x  |"},
        {Format("{0}", "拼图"), "拼图"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(Format, MissingArgumentStaysVisibleAndIsLogged) {
    LogCapture log;
    // Errors logged while quiet still reach the capture. The switch is shared, so it is turned off
    // again below.
    Log::SetQuiet(true);
    EXPECT_EQ(Format("{0} and {1}", 1), "1 and {1}");
    EXPECT_EQ(Format("{x}", 1), "{x}");
    EXPECT_EQ(Format("open {0", 1), "open {0");
    Log::SetQuiet(false);
    // Three calls leave an item unfilled, but only two errors are expected, and one must name {1}.
    EXPECT_EQ(log.errors().size(), 2u);
    EXPECT_TRUE(log.hasError("{1}"));
}

TEST(Format, GeneralThreeDigits) {
    // Rounding to three digits comes before the choice of notation: 999.4 becomes 999 and stays
    // plain, while 999.5 becomes 1000 and turns into 1E+03. Small values stay plain down to
    // 0.0001.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {1, "1"},
        {999, "999"},
        {999.4, "999"},
        {999.5, "1E+03"},
        {1000, "1E+03"},
        {1234, "1.23E+03"},
        {999999, "1E+06"},
        {12.345, "12.3"},
        {1.005, "1.01"},
        {0.5, "0.5"},
        {0.0001234, "0.000123"},
        {0.00001234, "1.23E-05"},
        {0.0001, "0.0001"},
        {-1234, "-1.23E+03"},
        {2.5e16, "2.5E+16"},
        {1e21, "1E+21"},
        {100, "100"},
        {120, "120"},
        {1.5, "1.5"},
    };
    for (auto [v, text] : cases) EXPECT_EQ(FormatValue(v, "G3"), text) << v;
    EXPECT_EQ(FormatValue(int64_t{1234}, "G3"), "1.23E+03");
    EXPECT_EQ(FormatValue(1234.0f, "G3"), "1.23E+03");
}

TEST(Format, DefaultTextOfNumbers) {
    // A float shows at most seven significant digits, so 16777216 becomes 1.677722E+07.
    const std::pair<float, const char*> floats[] = {
        {0.f, "0"},
        {1.f, "1"},
        {-2.5f, "-2.5"},
        {0.1f, "0.1"},
        {1.f / 3, "0.3333333"},
        {123456.7f, "123456.7"},
        {16777216.f, "1.677722E+07"},
        {1e7f, "1E+07"},
        {0.99999f, "0.99999"},
        {1e-5f, "1E-05"},
        {0.0001f, "0.0001"},
        {3.4028235e38f, "3.402823E+38"},
    };
    for (auto [v, text] : floats) EXPECT_EQ(ToText(v), text) << v;
    // A double shows at most fifteen, which hides the binary error in 0.1 + 0.2.
    const std::pair<double, const char*> doubles[] = {
        {0.1 + 0.2, "0.3"}, {1.0 / 3, "0.333333333333333"},
        {1e15, "1E+15"},    {123456789012345.0, "123456789012345"},
        {-0.5, "-0.5"},     {100.0, "100"},
    };
    for (auto [v, text] : doubles) EXPECT_EQ(ToText(v), text) << v;
    EXPECT_EQ(ToText(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(ToText(-std::numeric_limits<double>::infinity()), "-Infinity");
    EXPECT_EQ(ToText(int64_t{-42}), "-42");
    // "{0}" of a float is its default text, not the double it widens to.
    EXPECT_EQ(Format("{0}", 0.1f), "0.1");
    // The largest uint64_t would print as -1 if it passed through a signed type.
    EXPECT_EQ(Format("{0}", uint64_t{18446744073709551615u}), "18446744073709551615");
}

TEST(Format, StandardSpecs) {
    EXPECT_EQ(FormatValue(3.14159, "F2"), "3.14");
    EXPECT_EQ(FormatValue(2.0, "F0"), "2");
    EXPECT_EQ(FormatValue(int64_t{1234567}, "N0"), "1,234,567");
    EXPECT_EQ(FormatValue(1234.5, "N1"), "1,234.5");
    EXPECT_EQ(FormatValue(int64_t{7}, "D3"), "007");
    // The width in D3 counts digits only, so the sign comes on top.
    EXPECT_EQ(FormatValue(int64_t{-7}, "D3"), "-007");
    EXPECT_EQ(FormatValue(std::numeric_limits<double>::quiet_NaN(), "0.00"), "NaN");
}
