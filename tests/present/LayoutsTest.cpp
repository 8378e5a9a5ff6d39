/*
 * Checks how JSON layout files become node trees: building, cloning, including one layout in
 * another, and what is kept or dropped when the data is malformed. A test writes its files with
 * write() and then asks Layouts for them by name; the fixture has pointed the resource root at a
 * temporary directory, so these files are the ones found. The root and the layout cache outlive a
 * test, so the fixture sets up both and restores them afterwards. The last test places grid cells
 * in code and needs no files.
 */
#include <filesystem>
#include <fstream>

#include "PresentFixture.h"
#include "engine/Button.h"
#include "engine/GridLayout.h"
#include "engine/Layouts.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Slider.h"
#include "engine/Text.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

class LayoutsTest : public PresentTest {
  protected:
    fs::path dir;
    void SetUp() override {
        PresentTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("pintu_layouts_" + std::to_string(::getpid()));
        fs::create_directories(dir / "layouts");
        Resources::SetRoot(dir.string());
        // A layout cached under the same name by an earlier test would otherwise be used in place
        // of the file about to be written.
        Layouts::ClearCache();
    }
    void TearDown() override {
        // The root is put back before the directory goes, so later tests do not look for resources
        // in a place that no longer exists.
        Resources::SetRoot("assets");
        Layouts::ClearCache();
        fs::remove_all(dir);
        PresentTest::TearDown();
    }
    void write(const std::string& name, const std::string& text) {
        // The stream is a temporary, closed at the end of this statement, so the text is on file
        // before a test instantiates the layout.
        std::ofstream(dir / "layouts" / (name + ".json")) << text;
    }
};

// Remembers whether its node's children existed when it woke.
class Probe : public Behaviour {
  public:
    bool sawChild = false;
    void Awake() override { sawChild = node()->FindDeep("label") != nullptr; }
    // Returns a fresh Probe instead of copying sawChild. When a cloned node's probe says true, its
    // own Awake must have found the label in the cloned tree.
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Probe>(); }
};

}  // namespace

TEST_F(LayoutsTest, InstantiateBuildsTheTreeAndClonesAreNamed) {
    // Ties the name used in a layout's "components" list to code that adds the component. It has
    // to be registered before the layout is instantiated.
    Layouts::RegisterComponent("Probe", [](Node* n, const nlohmann::json&) { n->AddComponent<Probe>(); });
    write("item", R"({"name":"item","size":[200,80],"tag":"Cell","components":["Probe"],
        "image":{"sprite":"ui_btn_lq"},"button":{"interactable":false},
        "children":[{"name":"label","pos":[0,10],"size":[180,40],
                     "text":{"text":"领取","size":30,"color":"#ff000080","align":"UpperLeft"}},
                    {"name":"bar","size":[100,10],"slider":{"value":0.25,"fill":"fill"},
                     "children":[{"name":"fill","size":[100,10],"image":{}}]}]})");
    Node* item = Layouts::Instantiate("item", root());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name, "item");
    EXPECT_EQ(item->tag, "Cell");
    EXPECT_TRUE(item->GetComponent<Probe>()->sawChild) << "components wake once the whole tree exists";
    EXPECT_FALSE(item->GetComponent<Button>()->interactable);
    auto* label = Layouts::Bind<Text>(item, "label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "领取");
    EXPECT_EQ(label->alignment, TextAnchor::UpperLeft);
    // The last two hex digits of #ff000080 are the alpha: 0x80 is 128 of 255.
    EXPECT_FLOAT_EQ(label->color.a, 128 / 255.f);
    // The slider value 0.25 has already been applied to the fill, whose size in the file is 100.
    EXPECT_FLOAT_EQ(item->FindDeep("fill")->size.x, 25);

    Node* copy = Layouts::Clone(item);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "item(Clone)");
    EXPECT_EQ(copy->parent(), root());
    EXPECT_EQ(copy->Find("label")->GetComponent<Text>()->text, "领取");
    EXPECT_TRUE(copy->GetComponent<Probe>()->sawChild);
    auto* bar = copy->Find("bar")->GetComponent<Slider>();
    EXPECT_EQ(bar->fill(), copy->Find("bar/fill")) << "the copy's slider drives its own fill";
    bar->SetValue(1);
    EXPECT_FLOAT_EQ(copy->Find("bar/fill")->size.x, 100);
    // The original's fill must stay at 25. It would change here if the cloned slider still pointed
    // at the node it was copied from.
    EXPECT_FLOAT_EQ(item->FindDeep("fill")->size.x, 25);
    EXPECT_EQ(Layouts::Clone(copy)->name, "item(Clone)(Clone)");
}

TEST_F(LayoutsTest, MissingAndMalformedLayoutsAreLoggedNotFatal) {
    LogCapture cap;
    EXPECT_EQ(Layouts::Instantiate("nothing", root()), nullptr);
    EXPECT_TRUE(cap.hasError("layout missing"));
    write("bad", R"({"name":"x","children":[3]})");
    EXPECT_EQ(Layouts::Instantiate("bad", root()), nullptr);
    // Following this include without a check would never end, as each copy of the layout asks for
    // another.
    write("loop", R"({"name":"loop","children":[{"layout":"loop"}]})");
    EXPECT_EQ(Layouts::Instantiate("loop", root()), nullptr);
    EXPECT_TRUE(cap.hasError("layout includes itself"));
    write("worse", "{not json");
    EXPECT_EQ(Layouts::Instantiate("worse", root()), nullptr);
    // None of the four failures may leave a half-built tree under the root.
    EXPECT_EQ(root()->childCount(), 0u);
    EXPECT_EQ(Layouts::Bind<Text>(root(), "nope"), nullptr);
    EXPECT_TRUE(cap.hasError("layout binding missing: nope"));
}

TEST_F(LayoutsTest, AMalformedPartIsLeftOutAndTheTreeKept) {
    LogCapture cap;
    // The text size is a string and the sprite a number, so those two parts are dropped and logged
    // with the path of their node, while the nodes stay. A button given as plain true is accepted.
    write("view", R"({"name":"view","children":[
        {"name":"title","text":{"text":"a","size":"50"}},
        {"name":"icon","image":{"sprite":5}},
        {"name":"ok","text":{"text":"b"},"button":true}]})");
    Node* view = Layouts::Instantiate("view", root());
    ASSERT_NE(view, nullptr) << "the tree is in the scene, so it is what Instantiate returns";
    EXPECT_EQ(root()->childCount(), 1u);
    ASSERT_NE(view->Find("title"), nullptr);
    ASSERT_NE(view->Find("icon"), nullptr);
    EXPECT_EQ(view->Find("ok")->GetComponent<Text>()->text, "b");
    EXPECT_NE(view->Find("ok")->GetComponent<Button>(), nullptr);
    EXPECT_TRUE(cap.hasError("view/title is malformed"));
    EXPECT_TRUE(cap.hasError("view/icon is malformed"));
}

TEST_F(LayoutsTest, IncludedLayoutsTakeOverrides) {
    write("cell", R"({"name":"cell","size":[50,50],"image":{},"children":[{"name":"imgRight","image":{}}]})");
    // The name and active flag beside "layout" replace those of the included file, while its
    // children, such as imgRight, come along unchanged.
    write("board", R"({"name":"board","size":[650,650],"grid":{"cell":[92.857,92.857]},
        "children":[{"layout":"cell","name":"cellTemplate","active":false}]})");
    Node* board = Layouts::Instantiate("board", root());
    ASSERT_NE(board, nullptr);
    Node* tpl = board->Find("cellTemplate");
    ASSERT_NE(tpl, nullptr);
    EXPECT_FALSE(tpl->activeSelf());
    EXPECT_NE(tpl->Find("imgRight"), nullptr);
}

TEST_F(PresentTest, GridLaysShownCellsRowMajorFromTopLeft) {
    Node* board = root()->CreateChild("board");
    board->size = {650, 650};
    auto* grid = board->AddComponent<GridLayout>();
    grid->cellSize = {650.f / 7, 650.f / 7};
    // The hidden node is the first child. If it took up a slot, each cell after it would be one
    // place off.
    Node* hidden = board->CreateChild("hidden");
    hidden->SetActive(false);
    std::vector<Node*> cells;
    for (int i = 0; i < 49; ++i) cells.push_back(board->CreateChild("c" + std::to_string(i)));
    grid->Apply();
    // 650 / 7 is rounded as a float, so seven cells need not add up to exactly 650. The column
    // count must still be 7 and not 6.
    EXPECT_EQ(grid->Columns(), 7);
    float w = 650.f / 7;
    // These are the first cell, the end of the first row, the start of the second row and the last
    // cell. For 7, the column is 0 and the row 1: x = -325 + 46.43 = -278.57 and y = 325 - 92.86 -
    // 46.43 = 185.71.
    for (int k : {0, 6, 7, 48}) {
        Vec2 p = cells[k]->localPosition;
        EXPECT_NEAR(p.x, -325 + (k % 7) * w + w / 2, 1e-3) << k;
        EXPECT_NEAR(p.y, 325 - (k / 7) * w - w / 2, 1e-3) << k;
    }
}
