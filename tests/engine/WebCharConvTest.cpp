// The browser build's number text must be the native build's, character for character: the
// replacement to_chars/from_chars are checked against the standard library's here.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "engine/web/CharConv.h"

namespace {

// The shortest digits that read back as the same value, from the standard library, serve as the
// expected text. to_chars writes no terminating zero, so the string is built from the range up to
// r.ptr.
template <class T>
std::string Native(T v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

template <class T>
std::string Ours(T v) {
    char buf[64];
    auto r = eng::charconv::Shortest(buf, buf + sizeof buf, v);
    // A nonfatal check: on an error the text is still returned and compared by the caller.
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

TEST(WebCharConv, ShortestFormsMatchTheStandardLibrary) {
    // The values sit around the switch between fixed and scientific form, where the shorter text
    // wins and a tie goes to fixed: 0.001 ties with 1e-03 and stays fixed, while 0.0001 loses to
    // 1e-04. Comparing text also tells -0 from 0, which comparing numbers would not.
    for (float v : {0.99999f,
                    0.1f,
                    1.f,
                    100.f,
                    1e20f,
                    1e-5f,
                    123456.f,
                    1234567.f,
                    12345678.f,
                    1e7f,
                    1e8f,
                    std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::min(),
                    std::numeric_limits<float>::denorm_min(),
                    -0.f,
                    0.f,
                    -2.5f,
                    0.3f,
                    16777216.f,
                    3.4028235e38f,
                    1.17549435e-38f,
                    0.001f,
                    0.0001f,
                    1e-4f,
                    65.5f})
        EXPECT_EQ(Ours(v), Native(v)) << Native(v);
    for (double v : {0.1, 0.3, 1e21, 1e22, 1e-7, 123456789012345678.0, 5e-324, 1.7976931348623157e308, 99.99,
                     -0.0, 2.5e-5, 1e15, 1e16, 1e17})
        EXPECT_EQ(Ours(v), Native(v)) << Native(v);
    // Bit patterns spread over the whole range, fixed seed.
    std::mt19937_64 rng(25);
    // ASSERT leaves the test at the first mismatch, so one bad rule does not print thousands of
    // failures.
    for (int i = 0; i < 200000; ++i) {
        // The cast keeps the low 32 bits of the draw. Patterns with all exponent bits set are
        // infinities or NaNs and are skipped.
        float f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
        if (std::isfinite(f)) {
            ASSERT_EQ(Ours(f), Native(f));
        }
        double d = std::bit_cast<double>(rng());
        if (std::isfinite(d)) {
            ASSERT_EQ(Ours(d), Native(d));
        }
        // Values with few digits, as the tables and the game's numbers have.
        float small = static_cast<float>(rng() % 2000000) / static_cast<float>(1 + rng() % 1000);
        ASSERT_EQ(Ours(small), Native(small));
    }
}

TEST(WebCharConv, PrecisionFormsArePrintfs) {
    for (double v : {3.4028234663852886e38, 1.0, 0.5, 123.456, 1e-300}) {
        char a[128], b[128];
        auto ra = eng::charconv::WithPrecision(a, a + sizeof a, v, std::chars_format::scientific, 14);
        auto rb = std::to_chars(b, b + sizeof b, v, std::chars_format::scientific, 14);
        EXPECT_EQ(std::string(a, ra.ptr), std::string(b, rb.ptr));
        // Narrowing changes the input: 1e-300 becomes 0 as a float and prints as 0.000000e+00,
        // while the first value is the largest float and still fits.
        ra = eng::charconv::WithPrecision(a, a + sizeof a, static_cast<float>(v),
                                          std::chars_format::scientific, 6);
        rb = std::to_chars(b, b + sizeof b, static_cast<float>(v), std::chars_format::scientific, 6);
        EXPECT_EQ(std::string(a, ra.ptr), std::string(b, rb.ptr));
    }
}

TEST(WebCharConv, ReadsWhatFromCharsReads) {
    for (const char* text : {"1.5",       "-2",  "0.99999", "1e5",    "1e",   "1e+",   "1.5x",  " 1",
                             "+1",        "",    ".",       ".5",     "5.",   "-",     "abc",   "inf",
                             "-infinity", "nan", "1e400",   "1e-400", "0x10", "00012", "3.4e38"}) {
        // The view's length leaves out the terminator, so the empty text is a range whose ends are
        // equal.
        std::string_view s(text);
        float a = 7, b = 7;
        auto ra = eng::charconv::Read(s.data(), s.data() + s.size(), a);
        auto rb = std::from_chars(s.data(), s.data() + s.size(), b);
        EXPECT_EQ(ra.ec, rb.ec) << text;
        // The stopping point matters as much as the value: "1e" reads 1 and stops at offset 1,
        // "0x10" reads 0 and stops before the x, and " 1" fails at offset 0.
        EXPECT_EQ(ra.ptr - s.data(), rb.ptr - s.data()) << text;
        // NaN equals nothing, itself included, so its value is not compared.
        if (ra.ec == std::errc() && !std::isnan(b)) {
            EXPECT_EQ(a, b) << text;
        }
        // Doubles need their own pass: 0.99999 rounds differently in each type, so a result that
        // went through float would fail here.
        double c = 7, d = 7;
        auto rc = eng::charconv::Read(s.data(), s.data() + s.size(), c);
        auto rd = std::from_chars(s.data(), s.data() + s.size(), d);
        EXPECT_EQ(rc.ec, rd.ec) << text;
        EXPECT_EQ(rc.ptr - s.data(), rd.ptr - s.data()) << text;
        if (rc.ec == std::errc() && !std::isnan(d)) {
            EXPECT_EQ(c, d) << text;
        }
    }
}

}  // namespace
