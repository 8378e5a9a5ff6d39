/*
 * Pins down the small helpers for texts, dates, numbers, random draws, timers, sorting, file
 * listing, delayed calls and nodes. Most tests run a table of inputs against exact results, chosen
 * around the values where a format or rule switches. Some change process-wide state, such as the
 * clock, the random seed, the resource root or the app, and later tests depend on the resets they
 * make at their end.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include "data/FormatUtils.h"
#include "data/MyMath.h"
#include "data/RandomByWeight.h"
#include "data/Sort.h"
#include "data/TimeUtils.h"
#include "data/Timer.h"
#include "data/Utils.h"
#include "engine/App.h"
#include "engine/DateTime.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SkeletonAnimation.h"
#include "tables/LocalizationManager.h"

namespace {

// Numbers are shown with three significant digits and a suffix per factor of 1000: K, M, B, T,
// then aa for 1e15 up to ah for 1e36, so 1e38 reads 100ah. Rounding comes after the suffix is
// chosen: 999999 is 999.999K, which rounds to 1E+03K and does not move up to 1M. Negative numbers
// and those from 1e39 on get no suffix.
TEST(Formats, AbbreviatedNumbers) {
    const std::pair<double, const char*> cases[] = {
        {0, "0"},           {999, "999"},      {999.5, "1E+03"},  {1000, "1K"},    {1234, "1.23K"},
        {999999, "1E+03K"}, {1e6, "1M"},       {4.56e9, "4.56B"}, {7e12, "7T"},    {2.5e16, "25aa"},
        {3e18, "3ab"},      {1e21, "1E+03ab"}, {5e22, "50ac"},    {1e38, "100ah"}, {1e39, "1E+39"},
        {-5000, "-5E+03"},  {12.345, "12.3"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(Utils::GetString(v), text) << v;
}

// These formats cut digits off instead of rounding, so an amount is never shown larger in size
// than it is: 1.239 reads 1.23 and -1.999 reads -1.99.
TEST(Formats, MoneyTexts) {
    // The float 0.29f is slightly less than 0.29, so cutting its exact value would give 0.28. The
    // expected 0.29 guards against that.
    const std::pair<float, const char*> rmb[] = {{1.239f, "1.23"},  {-0.5f, "-0.50"}, {0.999f, "0.99"},
                                                 {0, "0.00"},       {0.29f, "0.29"},  {100, "100.00"},
                                                 {-1.999f, "-1.99"}};
    for (const auto& [v, text] : rmb) {
        // Both classes offer this format and must agree on every value in the table.
        EXPECT_EQ(Utils::Rmb(v), text) << v;
        EXPECT_EQ(FormatUtils::Rmb(v), text) << v;
    }
    // From 100000 on, the amount is divided by 10000, cut to one decimal and marked 万: 129999 is
    // 12.9999, shown as 12.9万. Smaller and negative amounts stay plain.
    const std::pair<float, const char*> money[] = {{99999, "99999"},   {1.5f, "1.5"},
                                                   {100000, "10.0万"}, {123456, "12.3万"},
                                                   {129999, "12.9万"}, {-200000, "-200000"}};
    for (const auto& [v, text] : money) EXPECT_EQ(FormatUtils::Money(v), text) << v;
    const std::pair<float, const char*> percent[] = {
        {12.345f, "12.3"}, {99.99f, "99.9"}, {0, "0.0"}, {50, "50.0"}};
    for (const auto& [v, text] : percent) EXPECT_EQ(FormatUtils::Percent(v), text) << v;
    // The input counts ten-thousandths of a unit, so 12345 is 1.2345 and reads 1.23, while 5 is
    // too small to show.
    const std::pair<int64_t, const char*> tenThousandths[] = {
        {12345, "1.23"}, {10000, "1.00"}, {15000, "1.50"}, {5, "0.00"}};
    for (const auto& [v, text] : tenThousandths) EXPECT_EQ(FormatUtils::GetRmb(v), text) << v;
}

// The minute form never carries into hours, and the hour form never carries into days: 90061
// seconds are 1501:01 in one and 25:01:01 in the other.
TEST(Formats, CountdownTexts) {
    // A whole minute reads 01:00 in both texts; the hour form starts at 3660 seconds.
    const std::tuple<int, const char*, const char*> cases[] = {
        {0, "00:00", "00:00"},        {59, "00:59", "00:59"},         {60, "01:00", "01:00"},
        {61, "01:01", "01:01"},       {125, "02:05", "02:05"},        {3599, "59:59", "59:59"},
        {3600, "60:00", "60:00"},     {3659, "60:59", "60:59"},       {3660, "61:00", "01:01:00"},
        {7322, "122:02", "02:02:02"}, {90061, "1501:01", "25:01:01"},
    };
    for (const auto& [s, min, full] : cases) {
        EXPECT_EQ(TimeUtils::GetCountDownTimeMin(s), min) << s;
        EXPECT_EQ(TimeUtils::GetCountDownTime(s), full) << s;
    }
    EXPECT_FLOAT_EQ(TimeUtils::Translate(1500), 1.5f);
}

TEST(Formats, DayCountdownThroughTheStringTable) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pintu_utils_XXXXXX").string();
    // mkdtemp overwrites the X characters in the buffer it is given, so it needs the string's own
    // writable data.
    std::string dir = mkdtemp(tmpl.data());
    std::filesystem::create_directories(dir + "/Config");
    std::ofstream(dir + "/Config/zhhans.txt") << "qrmb_5={0}天{1}小时\n";
    eng::Resources::SetRoot(dir);
    eng::Prefs::Open(dir + "/data");
    // The component is added last, when the string file, the resource root and the preferences are
    // already in place.
    eng::App::Get().Root()->CreateChild("lang")->AddComponent<LocalizationManager>();
    // Exactly one day still reads as 0 days and 24 hours, up to 89999 seconds; the day count
    // starts at 90000, which is 25 hours. Hours are cut: 200000 seconds leave 27200 after two
    // days, and that is 7 full hours.
    const std::pair<int, const char*> cases[] = {{3600, "0天1小时"},   {86400, "0天24小时"},
                                                 {89999, "0天24小时"}, {90000, "1天1小时"},
                                                 {200000, "2天7小时"}, {0, "0天0小时"}};
    for (const auto& [s, text] : cases) EXPECT_EQ(TimeUtils::GetDayCountDownTime(s), text) << s;
    // The app goes first, so the component is gone before its preferences are closed and its files
    // removed.
    eng::App::Reset();
    eng::Prefs::Close();
    eng::Resources::SetRoot("assets");
    std::filesystem::remove_all(dir);
}

TEST(Dates, DifferencesAndStamps) {
    eng::DateTime t = eng::DateTime::FromParts(2026, 12, 23, 10, 0, 0);
    // The result is the first time minus the second, cut toward zero. Rounding down would turn the
    // -1.9 of the next line into -2.
    EXPECT_EQ(Utils::DateDiffSecond(t.AddSeconds(1.9), t), 1);
    EXPECT_EQ(Utils::DateDiffSecond(t, t.AddSeconds(1.9)), -1);
    // Day differences keep their fraction, unlike the seconds above: 36 hours are 1.5 days.
    EXPECT_DOUBLE_EQ(Utils::DateDiffDay(t.AddSeconds(36 * 3600), t), 1.5);
    EXPECT_DOUBLE_EQ(Utils::DateDiffDay(t, t.AddSeconds(6 * 3600)), -0.25);
    // The quarter second separates the two stamps: one counts milliseconds and keeps it as 250,
    // the other counts whole seconds and drops it. Starting from a local time makes the results
    // independent of the machine's time zone.
    eng::DateTime local = eng::DateTime::FromUnixLocal(1'000'000).AddSeconds(0.25);
    EXPECT_EQ(Utils::GetTimeStamp(local), 1'000'000'250);
    EXPECT_EQ(Utils::ConvertDateTimeToLong(local), 1'000'000);

    eng::Clock::Set(t);
    // One tick before today's midnight still belongs to yesterday and counts as a first visit;
    // midnight itself does not.
    EXPECT_TRUE(TimeUtils::IsDailyFirst(t.Date().Ticks() - 1));
    EXPECT_FALSE(TimeUtils::IsDailyFirst(t.Date().Ticks()));
    EXPECT_FALSE(TimeUtils::IsDailyFirst(t.Ticks()));
    eng::Clock::Reset();
}

// The limit counts characters, not bytes. In UTF-8 each Chinese character here takes three bytes,
// so "ab拼图cde" has seven characters but eleven bytes, and a cut by bytes could split one in half.
TEST(Texts, NicknamesAreCutToSevenCharacters) {
    const std::pair<const char*, const char*> cases[] = {{"一二三四五六七", "一二三四五六七"},
                                                         {"一二三四五六七八", "一二三四五六七"},
                                                         {"abcdefgh", "abcdefg"},
                                                         {"abc", "abc"},
                                                         {"", ""},
                                                         {"ab拼图cdefg", "ab拼图cde"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(Utils::SubNickName(in), out) << in;
}

TEST(Numbers, SmallMath) {
    EXPECT_EQ(MyMath::CeilToLong(1.2), 2);
    EXPECT_EQ(MyMath::CeilToLong(-1.2), -1);
    EXPECT_EQ(MyMath::CeilToLong(3), 3);
    // Converting a double outside the int64_t range is undefined in C++, so the helper has to
    // clamp to the maximum.
    EXPECT_EQ(MyMath::CeilToLong(1e300), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(MyMath::Max(-3, 2), 2);
    EXPECT_EQ(MyMath::Normalize(-0.1f), -1);
    EXPECT_EQ(MyMath::Normalize(0), 0);
    EXPECT_EQ(MyMath::Normalize(7), 1);
    // NaN is neither above nor below zero, so it has no sign and gives 0.
    EXPECT_EQ(MyMath::Normalize(std::nanf("")), 0);
}

// A fixed seed makes the draws repeatable. Unseeding afterwards keeps the fixed sequence out of
// other tests.
class Draws : public ::testing::Test {
  protected:
    void SetUp() override { eng::Random::Seed(42); }
    void TearDown() override { eng::Random::Unseed(); }
};

// Draws repeatedly to show that chances of 0 and of 100 or 1.0f are certain, and that integer
// ranges include both ends: 3 to 5 has to produce 5 as well.
TEST_F(Draws, RangesAndChances) {
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(Utils::RandomRange(0, 0), 0);
        seen.insert(Utils::RandomRange(3, 5));
        EXPECT_FALSE(Utils::RandomResult(0));
        EXPECT_TRUE(Utils::RandomResult(100));
        EXPECT_TRUE(Utils::RandomResult(1.0f));
        float x = Utils::RandomEnemyX();
        EXPECT_TRUE(x >= -230 && x <= 230);
        float f = Utils::RandomRange(1.5f, 2.5f);
        EXPECT_TRUE(f >= 1.5f && f <= 2.5f);
    }
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5}));
}

// The id tells which entry was picked, and the weight is what the picker reads through the
// interface.
struct Item : IRandomWeight {
    int id = 0;
    int w = 0;
    Item(int i, int weight) : id(i), w(weight) {}
    int Weight() const override { return w; }
};

TEST_F(Draws, WeightedPick) {
    // An entry of weight 0 is never picked, whether it stands before or after the one that has
    // weight.
    RandomByWeight<Item> onlySecond({{1, 0}, {2, 5}, {3, 0}});
    EXPECT_EQ(onlySecond.totalWeight(), 5);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(onlySecond.Random().id, 2);

    // With a total weight of 0 there is nothing to draw from, and the first entry is returned.
    RandomByWeight<Item> none({{1, 0}, {2, 0}});
    EXPECT_EQ(none.Random().id, 1);

    // Weights 1 and 3 should pick the second entry in 3 of 4 draws. Over 4000 draws the standard
    // deviation is about 0.007, so a tolerance of 0.05 leaves ample room.
    RandomByWeight<Item> oneToThree({{1, 1}, {2, 3}});
    int second = 0;
    for (int i = 0; i < 4000; ++i) second += oneToThree.Random().id == 2;
    EXPECT_NEAR(second / 4000.0, 0.75, 0.05);

    // An empty list is different from an all-zero one: there is no entry to fall back on, so the
    // draw throws.
    RandomByWeight<Item> empty({});
    EXPECT_THROW(empty.Random(), std::out_of_range);
}

TEST(Timers, FireOnceWhenTheTimeRunsOut) {
    Timer t;
    EXPECT_EQ(t.state(), Timer::State::Init);
    int fired = 0;
    // Time that passes before Start is not held against the timer: half a second into the
    // one-second run, 0.5 is still left.
    t.Update(5);
    t.Start(1.0f, [&] { ++fired; });
    EXPECT_EQ(t.state(), Timer::State::Update);
    t.Update(0.5f);
    EXPECT_FLOAT_EQ(t.time(), 0.5f);
    EXPECT_EQ(fired, 0);
    // This step overshoots the remaining 0.5 by 0.25. The time left stops at 0 instead of going
    // negative, and the callback runs in this same update.
    t.Update(0.75f);
    EXPECT_EQ(t.state(), Timer::State::Over);
    EXPECT_FLOAT_EQ(t.time(), 0);
    t.Update(1);
    EXPECT_EQ(fired, 1);
    // Reset goes back to the initial state without firing, and later updates do nothing until
    // another Start.
    t.Reset();
    EXPECT_EQ(t.state(), Timer::State::Init);
    t.Update(10);
    EXPECT_EQ(fired, 1);
}

TEST(Sorting, ComparersAreTriedInOrder) {
    struct P {
        int a, b;
    };
    // A comparer returns a negative, zero or positive number, and the next one is asked only on
    // zero. Here a rises and, for equal a, b falls, because the second lambda subtracts the other
    // way round.
    auto s = Sort<P>::By([](const P& x, const P& y) { return x.a - y.a; },
                         [](const P& x, const P& y) { return y.b - x.b; });
    std::vector<P> v = {{2, 1}, {1, 1}, {2, 5}, {1, 3}};
    std::sort(v.begin(), v.end(), s);
    std::vector<std::pair<int, int>> got;
    for (auto& p : v) got.emplace_back(p.a, p.b);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 3}, {1, 1}, {2, 5}, {2, 1}}));
    EXPECT_EQ(s.Compare({1, 1}, {1, 1}), 0);
    EXPECT_EQ(s.Comparers.size(), 2u);
}

TEST(Files, ListingCollectsFoldersOrMatchingFiles) {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "pintu_files_XXXXXX").string();
    fs::path dir = mkdtemp(tmpl.data());
    fs::create_directories(dir / "a" / "b");
    for (auto p : {"a/b/x.png", "a/y.txt", "z.png", "a/w.jpg", "noext"}) std::ofstream(dir / p) << "1";
    // The link leads back to a folder above it, so a walk that followed links would go round in
    // circles. It must not be listed as a folder either.
    fs::create_directory_symlink(dir / "a", dir / "a" / "b" / "loop");

    // The leftover entry shows that each call empties the list before filling it.
    std::vector<std::string> list = {"stale"};
    Utils::ForeachFile(dir, list, true, "png|jpg");
    // A directory walk has no fixed order, so the names are sorted before comparing. They are bare
    // file names, without their folders.
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<std::string>{"w.jpg", "x.png", "z.png"}));
    Utils::ForeachFile(dir, list, false, "");
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
    // A missing folder is no error, but the list from the call before must still be cleared.
    Utils::ForeachFile(dir / "missing", list, true, "png");
    EXPECT_TRUE(list.empty());
    Utils::ForeachFile(dir / "z.png", list, true, "png");
    EXPECT_TRUE(list.empty());
    fs::remove_all(dir);
}

struct Host : eng::Behaviour {};

TEST(Routines, DelayedCallRunsOnceAfterItsTime) {
    eng::App::Reset();
    auto* host = eng::App::Get().Root()->CreateChild("host")->AddComponent<Host>();
    int called = 0;
    host->StartRoutine(Utils::DelayInvoke([&] { ++called; }, 0.5f));
    // An empty callback is allowed: this routine falls due within the first loop and has to end
    // without calling anything.
    host->StartRoutine(Utils::DelayInvoke(nullptr, 0.1f));
    // Twenty steps make 0.4 seconds, short of the 0.5 delay. The next ten bring it to 0.6, and the
    // last sixty would reveal a repeated call.
    for (int i = 0; i < 20; ++i) eng::App::Get().Step(0.02f);
    EXPECT_EQ(called, 0);
    for (int i = 0; i < 10; ++i) eng::App::Get().Step(0.02f);
    EXPECT_EQ(called, 1);
    for (int i = 0; i < 60; ++i) eng::App::Get().Step(0.02f);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(host->RunningRoutines(), 0u);
    eng::App::Reset();
}

}  // namespace

namespace {

TEST(Nodes, LayerReachesHiddenNodesAndAnimationPlaysOnTrackZero) {
    eng::App::Reset();
    eng::Node* top = eng::App::Get().Root()->CreateChild("top");
    eng::Node* hidden = top->CreateChild("hidden");
    // Hidden before the layer is set, so a walk that skipped inactive nodes would miss this node
    // and the one below it.
    hidden->SetActive(false);
    eng::Node* deep = hidden->CreateChild("deep");
    eng::Node* outside = eng::App::Get().Root()->CreateChild("outside");
    Utils::SetLayer(top, 5);
    Utils::SetLayer(top, 7);  // set again: still one layer per node
    for (eng::Node* n : {top, hidden, deep}) {
        ASSERT_NE(n->GetComponent<RenderLayer>(), nullptr) << n->name;
        EXPECT_EQ(n->GetComponent<RenderLayer>()->layer, 7) << n->name;
        // The argument true includes inactive nodes. Each count is the node itself plus its
        // descendants, so a second component left by the repeated call would raise it.
        EXPECT_EQ(n->GetComponentsInChildren<RenderLayer>(true).size(), n == top      ? 3u
                                                                        : n == hidden ? 2u
                                                                                      : 1u);
    }
    EXPECT_EQ(outside->GetComponent<RenderLayer>(), nullptr);
    // A null node is accepted and ignored, as is a null skeleton further down.
    Utils::SetLayer(nullptr, 1);

    // The skeleton data is read from below the resource root, so the root must be set before
    // SetData.
    eng::Resources::SetRoot(PINTU_ASSETS);
    auto* sk = top->AddComponent<eng::SkeletonAnimation>();
    sk->SetData("xiaoren");
    Utils::PlayAnimation(sk, "idle", true);
    EXPECT_EQ(sk->CurrentAnimation(0), "idle");
    Utils::PlayAnimation(nullptr, "idle", true);
    eng::App::Reset();
}

}  // namespace
