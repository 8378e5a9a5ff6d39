/*
 * Feeds short scripts to Script::LoadText and plays them on an App without a window, then checks
 * clicks, clock, dump files, exit code and logged errors. LoadText refuses a malformed script as a
 * whole; a good one takes effect only as run() steps the App, so results are read after run(). A
 * script that plays through leaves exit code 0, a node that is not shown gives 3, and a command
 * that cannot be carried out gives 4. Script, Clock and Fonts keep their state outside the App, so
 * the fixture resets them after each test.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "PresentFixture.h"
#include "engine/Button.h"
#include "engine/DateTime.h"
#include "engine/Fonts.h"
#include "engine/Log.h"
#include "engine/SceneDump.h"
#include "engine/Script.h"
#include "engine/Slider.h"
#include "engine/Text.h"

using namespace eng;

namespace {

class ScriptTest : public PresentTest {
  protected:
    // The host handler may hold references to a test's locals, as the one in the host test does,
    // so it is dropped before the next test. Clock::Reset is needed because App::Reset does not
    // undo a clock command.
    void TearDown() override {
        Script::Reset();
        Script::SetHostHandler(nullptr);
        Clock::Reset();
        // The dump measures texts (textRect), which opens the font without a display.
        Fonts::Shutdown();
        PresentTest::TearDown();
    }
    // Runs frames until the script ends (bounded).
    int run() {
        // A failed command requests quit, and the request stands until App::Reset, so another
        // run() before that would step nothing. A script that merely ends requests no quit, which
        // lets one test play several. The cap of 10000 frames, about 166 s of script time, keeps a
        // script that never ends from hanging the test.
        int frames = 0;
        while (Script::Running() && !App::Get().quitRequested() && frames < 10000) {
            step();
            ++frames;
        }
        return frames;
    }
    // A button of 100 x 100 centred at a design point. The listener keeps the pointer itself, so
    // the counter must outlive the button.
    Button* button(const std::string& name, Vec2 design, int* clicks) {
        Node* n = box(root(), name, design, {100, 100});
        auto* b = n->AddComponent<Button>();
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
};

}  // namespace

TEST_F(ScriptTest, TapsTheKthShownNodeAndCountsFrames) {
    int first = 0, second = 0;
    button("cell", {100, 100}, &first);
    button("cell", {300, 300}, &second);
    // The index counts from 0: cell#1 is the second button, and a bare cell means the first. A #
    // after a space or at the start of a line begins a comment, while the one inside cell#1
    // belongs to the word.
    ASSERT_TRUE(
        Script::LoadText("# two taps\ntap cell#1\nframes 3\n  tap cell   # the first\nwait 0.5\n", "t"));
    int frames = run();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // tap = press and release frames; frames 3; tap; wait 0.5 s = 30 frames at 60 per second; then
    // the frame that finds the end.
    EXPECT_EQ(frames, 2 + 3 + 2 + 30 + 1);
    EXPECT_EQ(App::Get().exitCode(), 0);
    // Were the three bytes of the mark not skipped, they would stick to the first word and tap
    // would be an unknown command.
    EXPECT_TRUE(Script::LoadText("\xEF\xBB\xBFtap cell\n", "saved with a byte-order mark"));
    run();
    EXPECT_EQ(first, 2);
}

TEST_F(ScriptTest, ANodeThatIsNotShownStopsWithCode3AndTheLine) {
    int clicks = 0;
    button("btn", {100, 100}, &clicks)->node()->SetActive(false);
    LogCapture cap;
    ASSERT_TRUE(Script::LoadText("frames 1\n\ntap btn\ntap btn\n", "play.txt"));
    run();
    EXPECT_TRUE(App::Get().quitRequested());
    EXPECT_EQ(App::Get().exitCode(), 3);
    EXPECT_TRUE(cap.hasError("script play.txt line 3: no shown node btn"));
    EXPECT_EQ(clicks, 0);
}

TEST_F(ScriptTest, BadLinesAreRefusedBeforeRunning) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"tap a\njump b\n", "line 2: unknown command jump"},
        {"wait soon\n", "line 1: wait wants seconds"},
        {"drag a\n", "line 1: drag wants two node names"},
        {"clock \"2024-02-30 10:00:00\"\n", "line 1: clock wants"},
        {"clock +x\n", "line 1: clock wants +S or +Nd"},
        {"dump\n", "line 1: dump wants a file"},
        {"frames 1e12\n", "line 1: frames wants a count"},
        {"frames 2.5\n", "line 1: frames wants a count"},
        {"until\n", "line 1: until wants a node name"},
        {"until a 0\n", "line 1: until time must be seconds"},
        {"until a soon\n", "line 1: until time must be seconds"},
    };
    for (auto& c : cases) {
        LogCapture cap;
        std::string error;
        EXPECT_FALSE(Script::LoadText(c.text, "s", &error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_FALSE(Script::Running());
    }
}

TEST_F(ScriptTest, HostLinesGoToTheHandlerAndItsRefusalStops) {
    std::vector<std::string> got;
    Script::SetHostHandler([&](const std::vector<std::string>& args, std::string& error) {
        got = args;
        if (args[0] == "nothing") {
            error = "no request pending";
            return false;
        }
        return true;
    });
    // The handler gets the words after host, and the quoted pair arrives as one argument without
    // its quotes.
    ASSERT_TRUE(Script::LoadText("host wlogin \"OPEN ID:7\"\n", "s"));
    run();
    EXPECT_EQ(got, (std::vector<std::string>{"wlogin", "OPEN ID:7"}));
    EXPECT_EQ(App::Get().exitCode(), 0);
    LogCapture cap;
    ASSERT_TRUE(Script::LoadText("host nothing\nquit\n", "s"));
    run();
    EXPECT_EQ(App::Get().exitCode(), 4);
    EXPECT_TRUE(cap.hasError("line 1: host: no request pending"));
}

TEST_F(ScriptTest, ClockMovesTheWallClock) {
    // One day after 2024-03-01 08:00:00 is 03-02 08:00:00, and 90 seconds more make 08:01:30.
    ASSERT_TRUE(Script::LoadText("clock \"2024-03-01 08:00:00\"\nclock +1d\nclock +90\n", "s"));
    run();
    EXPECT_EQ(Clock::Now().Format("yyyy-MM-dd HH:mm:ss"), "2024-03-02 08:01:30");
    // 1e12 seconds is over 31,000 years ahead, and a million days back falls before year 1. Each
    // refusal requests quit, hence the fresh App per round. The clock keeps its value across
    // App::Reset, so the last check shows that a refused move changes nothing.
    for (const char* far : {"+1e12", "+-1000000d"}) {
        App::Reset();  // a fresh run for each
        Engine::Install();
        LogCapture cap;
        ASSERT_TRUE(Script::LoadText(std::string("clock ") + far + "\n", "s"));
        run();
        EXPECT_EQ(App::Get().exitCode(), 4) << far;
        EXPECT_TRUE(cap.hasError(std::string("line 1: clock ") + far + " would leave the calendar"));
        EXPECT_EQ(Clock::Now().Format("yyyy-MM-dd HH:mm:ss"), "2024-03-02 08:01:30") << far;
    }
}

TEST_F(ScriptTest, DragPressesMovesAndReleases) {
    Node* a = box(root(), "a", {100, 300}, {80, 80});
    box(root(), "b", {500, 900}, {80, 80})->tag = "Cell";
    // Records what lies under the pointer at release. The dragged node itself stays where it is,
    // so "b" can only come from the pointer having reached the second box.
    struct Drop : Component, IDragHandler, IEndDragHandler {
        int moves = 0;
        std::string dropped;
        void OnDrag(const PointerEvent&) override { ++moves; }
        void OnEndDrag(const PointerEvent& e) override {
            dropped = e.currentRaycast ? e.currentRaycast->name : "";
        }
    };
    auto* d = a->AddComponent<Drop>();
    ASSERT_TRUE(Script::LoadText("drag a b 0.1\n", "s"));
    run();
    EXPECT_EQ(d->dropped, "b");
    // 0.1 s is six frames at 60 per second; the lower bound leaves room for moves spent before the
    // drag begins.
    EXPECT_GE(d->moves, 3);
}

TEST_F(ScriptTest, DumpListsShownNodesWithTheirWidgetState) {
    Node* view = root()->CreateChild("MainPage");
    view->size = {750, 1334};
    // Centre (375, 1000) less half of 200 x 80 gives the rect's corner (275, 960) expected below.
    Node* btn = box(view, "btnEnterGame", {375, 1000}, {200, 80});
    btn->tag = "Btn";
    btn->AddComponent<Button>()->interactable = false;
    btn->GetComponent<Image>()->gray = true;
    Node* label = btn->CreateChild("label");
    label->AddComponent<Text>()->text = "进入游戏";
    Node* bar = view->CreateChild("bar");
    bar->AddComponent<Slider>()->SetValue(0.5f);
    struct Cell : Component {
        void DumpProps(nlohmann::json& p) const override { p["index"] = 4; }
    };
    bar->AddComponent<Cell>();
    view->CreateChild("hidden")->SetActive(false);

    auto dump = SceneDump::Build(root());
    ASSERT_EQ(dump.size(), 5u);  // Canvas, MainPage, btnEnterGame, label, bar
    // Parents come before their children and siblings in order of creation, so the indexes are
    // fixed. Comparing the whole string also pins the order of the keys.
    auto& b = dump[2];
    EXPECT_EQ(
        b.dump(),
        R"({"path":"Canvas/MainPage/btnEnterGame","name":"btnEnterGame","tag":"Btn","rect":[275.0,960.0,200.0,80.0],)"
        R"("gray":true,"interactable":false})");
    EXPECT_EQ(dump[3]["text"], "进入游戏");
    // The state of the parent's button is not repeated on its label.
    EXPECT_FALSE(dump[3].contains("interactable"));
    EXPECT_EQ(dump[4]["value"], 0.5);
    EXPECT_EQ(dump[4]["props"]["index"], 4);

    auto file = std::filesystem::temp_directory_path() / "pintu_dump_test.json";
    ASSERT_TRUE(Script::LoadText("dump \"" + file.string() + "\"\n", "s"));
    run();
    std::ifstream in(file);
    auto parsed = nlohmann::json::parse(in);
    EXPECT_EQ(parsed.size(), 5u);
    std::filesystem::remove(file);
}

TEST_F(ScriptTest, DumpWritesTextsWithBrokenUtf8) {
    // A nickname cut in the middle of a character.
    root()->CreateChild("name")->AddComponent<Text>()->text = "\xe8\xbf\x9b\xe6\xb8";
    auto file = std::filesystem::temp_directory_path() / "pintu_dump_utf8_test.json";
    LogCapture cap;
    ASSERT_TRUE(Script::LoadText("dump \"" + file.string() + "\"\n", "s"));
    run();
    EXPECT_EQ(App::Get().exitCode(), 0);
    EXPECT_FALSE(cap.hasError("failed"));
    std::ifstream in(file);
    // With exceptions off, a malformed file gives a value that is not an array, so the next line
    // fails instead of throwing.
    auto parsed = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(parsed.is_array());
    ASSERT_EQ(parsed.size(), 2u);
    // The whole first character survives, and the two stray bytes become a single U+FFFD. By
    // default nlohmann's dump throws on such bytes.
    EXPECT_EQ(parsed[1]["text"], "\xe8\xbf\x9b\xef\xbf\xbd");
    std::filesystem::remove(file);
}

TEST_F(ScriptTest, AQuotedHashIsPartOfTheWord) {
    auto file = std::filesystem::temp_directory_path() / "pintu_dump #1.json";
    // A file left by an earlier run would satisfy the exists check below.
    std::filesystem::remove(file);
    ASSERT_TRUE(Script::LoadText("dump \"" + file.string() + "\" # the first\n", "s"));
    run();
    EXPECT_EQ(App::Get().exitCode(), 0);
    EXPECT_TRUE(std::filesystem::exists(file));
    std::filesystem::remove(file);
}

TEST_F(ScriptTest, AnIndexBeyondAnyNodeIsNotShown) {
    int clicks = 0;
    button("cell", {100, 100}, &clicks);
    LogCapture cap;
    // 4294967296 is 2^32: cut to 32 bits it would be 0 and tap the first cell.
    ASSERT_TRUE(Script::LoadText("tap cell#4294967296\n", "s"));
    run();
    EXPECT_EQ(App::Get().exitCode(), 3);
    EXPECT_TRUE(cap.hasError("no shown node cell#4294967296"));
    EXPECT_EQ(clicks, 0);
}

TEST_F(ScriptTest, ADumpThatDoesNotReachTheDiskStopsWithCode4) {
    LogCapture cap;
    // Opening /dev/full succeeds and writing to it fails for lack of space. With buffered output
    // that may show only at the flush, so a check of the open alone would miss it.
    ASSERT_TRUE(Script::LoadText("dump /dev/full\nquit\n", "s"));
    run();
    EXPECT_EQ(App::Get().exitCode(), 4);
    EXPECT_TRUE(cap.hasError("line 1: cannot write /dev/full"));
}

TEST_F(ScriptTest, UntilRunsWallClockFramesUntilTheNodeShowsOrStopsWithCode3) {
    int clicks = 0;
    Button* late = button("late", {100, 100}, &clicks);
    late->node()->SetActive(false);
    // The node shows after the fifth frame of the wait.
    int frame = 0;
    App::Get().AddInputHook([&](float) {
        if (++frame == 6) late->node()->SetActive(true);
    });
    ASSERT_TRUE(Script::LoadText("until late 30\ntap late\n", "until.txt"));
    auto start = std::chrono::steady_clock::now();
    run();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(App::Get().exitCode(), 0);
    // Each frame of the wait lasted at least its sixtieth of a second.
    EXPECT_GE(seconds, 4.0 / 60);

    LogCapture cap;
    ASSERT_TRUE(Script::LoadText("until never 0.05\ntap late\n", "never.txt"));
    run();
    EXPECT_EQ(App::Get().exitCode(), 3);
    EXPECT_TRUE(cap.hasError("script never.txt line 1: no shown node never after 0.05 s"));
    EXPECT_EQ(clicks, 1);
}
