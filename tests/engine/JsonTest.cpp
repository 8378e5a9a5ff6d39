/*
 * Pins down the exact text ToJson writes for records declared with the field macro, and the rules
 * FromJson follows when reading it back. The two sample records cover the supported field types,
 * and their defaults are mostly not zero, so a field left alone can be told from one that was
 * cleared. Reading goes by key name and is all or nothing: one bad value anywhere leaves the
 * target as it was.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/Json.h"

using namespace eng;

namespace {

// The gap before 2 shows that the enum's value is written, not its position.
enum class Kind { None = 0, Gold = 2 };

struct Cell {
    int index = -1;
    std::vector<float> xs;
    PINTU_JSON(Cell, index, xs)
    bool operator==(const Cell&) const = default;
};

// The mixed-case field names show that keys are written exactly as the fields are spelled.
struct Record {
    int id = 7;
    float Progress = 0.99999f;
    bool Finished = false;
    std::string name;
    double total = 0.1;
    int64_t big = 0;
    Kind kind = Kind::None;
    std::vector<Cell> cells;
    std::vector<std::vector<int>> grid;
    std::optional<int> maybe;
    PINTU_JSON(Record, id, Progress, Finished, name, total, big, kind, cells, grid, maybe)
    bool operator==(const Record&) const = default;
};

}  // namespace

TEST(Json, WritesKeysInDeclarationOrderWithoutWhitespace) {
    Record r;
    EXPECT_EQ(
        ToJson(r),
        "{\"id\":7,\"Progress\":0.99999,\"Finished\":false,\"name\":\"\",\"total\":0.1,\"big\":0,\"kind\":0,"
        "\"cells\":[],\"grid\":[],\"maybe\":null}");
    r.name = "拼图 \"a\"\\\n\t\x01";
    r.kind = Kind::Gold;
    // This is 2^53 + 1, which a double cannot hold: a detour through one would write
    // 9007199254740992.
    r.big = 9007199254740993;
    r.cells = {{1, {0.5f, 2}}, {2, {}}};
    r.grid = {{1, 2}, {}, {3}};
    r.maybe = 4;
    EXPECT_EQ(
        ToJson(r),
        "{\"id\":7,\"Progress\":0.99999,\"Finished\":false,\"name\":\"拼图 \\\"a\\\"\\\\\\n\\t\\u0001\","
        "\"total\":0.1,\"big\":9007199254740993,\"kind\":2,\"cells\":[{\"index\":1,\"xs\":[0.5,2]},"
        "{\"index\":2,\"xs\":[]}],\"grid\":[[1,2],[],[3]],\"maybe\":4}");
    Record back;
    // r.id equals the default 7, so without this change a read that skipped id would still pass.
    back.id = 0;
    ASSERT_TRUE(FromJson(ToJson(r), back));
    EXPECT_EQ(back, r);
}

// A float widened to double before printing would give 0.99998998... for 0.99999f. NaN and
// infinity have no JSON form and are written as 0.
TEST(Json, FloatsInShortestSinglePrecisionForm) {
    const std::pair<float, const char*> cases[] = {
        {0.99999f, "0.99999"},
        {0.1f, "0.1"},
        {1.f, "1"},
        {-2.5f, "-2.5"},
        {100.f, "100"},
        {1e-7f, "1e-07"},
        {3.4028235e38f, "3.4028235e+38"},
        {std::numeric_limits<float>::quiet_NaN(), "0"},
        {std::numeric_limits<float>::infinity(), "0"},
    };
    for (auto [v, text] : cases) EXPECT_EQ(ToJson(v), text) << v;
    // Read back, every written float is the same float.
    for (float v : {0.99999f, 0.1f, 1.f / 3, 123456.78f, 1e-30f}) {
        float back = 0;
        ASSERT_TRUE(FromJson(ToJson(v), back));
        EXPECT_EQ(back, v);
    }
}

TEST(Json, ReadsByNameKeepingWhatIsMissingAndIgnoringTheUnknown) {
    Record r;
    // Filled beforehand to show that a null in the text clears the string, while a missing key
    // would keep it.
    r.name = "kept";
    ASSERT_TRUE(FromJson(
        R"({"cells":[{"xs":[1.5]}],"id":3,"unknown":{"deep":[1,2]},"Finished":true,"name":null})", r));
    EXPECT_EQ(r.id, 3);
    EXPECT_TRUE(r.Finished);
    EXPECT_FLOAT_EQ(r.Progress, 0.99999f);
    EXPECT_EQ(r.name, "");  // null is an absent string
    ASSERT_EQ(r.cells.size(), 1u);
    EXPECT_EQ(r.cells[0].index, -1);  // missing in the nested record: as constructed
    EXPECT_EQ(r.cells[0].xs, std::vector<float>{1.5f});
    int whole = 0;
    // A number with a fraction part fits an int as long as the fraction is zero; 3.5 is refused in
    // the next test.
    ASSERT_TRUE(FromJson("3.0", whole));
    EXPECT_EQ(whole, 3);
}

TEST(Json, WrongTypeFailsTheWholeReadAndLeavesTheRecordUntouched) {
    // Several numbers sit just past a limit: 2147483648.0 is one above the largest int,
    // 9223372036854775808 one above the largest int64_t, and 1e39 is beyond float. In the cells
    // and grid cases valid elements come before the bad one, so a partly read list must be dropped
    // as well.
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {R"({"id":"3"})", "id"},
        {R"({"id":3.5})", "id"},
        {R"({"id":3000000000})", "id"},
        {R"({"id":-3000000000})", "id"},
        {R"({"Finished":1})", "Finished"},
        {R"({"name":5})", "name"},
        {R"({"Progress":"0.5"})", "Progress"},
        {R"({"Progress":1e39})", "Progress"},
        {R"({"big":1e300})", "big"},
        {R"({"big":9223372036854775808})", "big"},
        {R"({"big":9223372036854775808.0})", "big"},
        {R"({"id":2147483648.0})", "id"},
        {R"({"cells":{}})", "cells"},
        {R"({"cells":[{"index":1},{"index":"x"}]})", "index"},
        {R"({"grid":[[1],[2,"3"]]})", "grid"},
        {R"({"kind":true})", "kind"},
        {R"([1,2])", "object"},
        {R"("text")", "object"},
        {R"({"id":1)", "malformed"},
        {"", "malformed"},
        {R"({"id":1} trailing)", "malformed"},
        {"{\"name\":\"\xff\"}", "malformed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Record r;
        // These values differ from the defaults, so a failed read that reset the record would be
        // caught too.
        r.id = 11;
        r.cells = {{5, {1}}};
        const Record before = r;
        std::string error;
        EXPECT_FALSE(FromJson(c.text, r, &error));
        EXPECT_EQ(r, before);
        // The error has to name the field, or the kind of fault when no field is to blame.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(Json, TwentyFiveFieldsFitOneLineEach) {
    // The declaration macro takes the long records of the game (here 25 fields) without help.
    struct Wide {
        int f1 = 1, f2 = 2, f3 = 3, f4 = 4, f5 = 5, f6 = 6, f7 = 7, f8 = 8, f9 = 9, f10 = 10, f11 = 11,
            f12 = 12, f13 = 13, f14 = 14, f15 = 15, f16 = 16, f17 = 17, f18 = 18, f19 = 19, f20 = 20,
            f21 = 21, f22 = 22, f23 = 23, f24 = 24, f25 = 25;
        PINTU_JSON(Wide, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19,
                   f20, f21, f22, f23, f24, f25)
    };
    std::string text = ToJson(Wide{});
    EXPECT_EQ(text.substr(0, 16), "{\"f1\":1,\"f2\":2,\"");
    EXPECT_EQ(text.substr(text.size() - 9), "\"f25\":25}");
    Wide w;
    // The last field comes before the first here, so reading cannot depend on declaration order.
    ASSERT_TRUE(FromJson(R"({"f25":-1,"f1":0})", w));
    EXPECT_EQ(w.f25, -1);
    EXPECT_EQ(w.f1, 0);
    EXPECT_EQ(w.f2, 2);
}
