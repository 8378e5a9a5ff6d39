// The view stack, the top-dialog slot and click reporting, on real nodes and real button clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Layouts.h"
#include "host/HostTestSupport.h"
#include "ui/UIItemBase.h"
#include "ui/UIManager.h"

namespace {

// A view that records what the manager did to it.
class RecordingView : public UIBase {
  public:
    // Points at the fixture's one list, so lines from different views stay in call order. The
    // hooks use it unchecked; view() sets it right after adding the component.
    std::vector<std::string>* journal = nullptr;
    // The first argument must hold a std::string, since any_cast throws for a plain literal; hence
    // std::string("first") in the tests. Without arguments the line ends at the node name.
    void OnEnter(const UIParams& obj) override {
        UIBase::OnEnter(obj);
        std::string arg = obj.empty() ? "" : std::any_cast<std::string>(obj[0]);
        journal->push_back("enter " + node()->name + (arg.empty() ? "" : " " + arg));
    }
    // The top-dialog test expects no "after" line for ui_gameFail or ui_exitGame, so here this
    // hook marks feature views.
    void OnAfterShow() override { journal->push_back("after " + node()->name); }
    // The history test closes two views through CloseUI and expects no "close" line, while
    // CloseTopUI is expected to produce one.
    void OnClose() override { journal->push_back("close " + node()->name); }
};

// TearDown resets the app before the fixture's members are destroyed, which matters because the
// views hold a raw pointer to journal.
class ViewManager : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::App::Reset();
        eng::Node* root = eng::App::Get().Root()->CreateChild("UIManager");
        ui = root->AddComponent<UIManager>();
        // Both lists are filled before Setup runs. The list decides the call that opens a view:
        // ShowUI for AllUI names, ShowTopUi for TopUI names.
        for (const char* name : {"ui_sign", "ui_book", "ui_setting"}) ui->AllUI.push_back(view(root, name));
        for (const char* name : {"ui_gameFail", "ui_exitGame"}) ui->TopUI.push_back(view(root, name));
        ui->Setup();
    }
    void TearDown() override { eng::App::Reset(); }
    UIBase* view(eng::Node* root, const char* name) {
        eng::Node* n = root->CreateChild(name);
        // Starts hidden, so a later true from shown() means the manager activated the node.
        n->SetActive(false);
        auto* v = n->AddComponent<RecordingView>();
        v->journal = &journal;
        return v;
    }
    // Looks at the node's own flag, not its parents', and needs a name that exists, because the
    // FindDeep result is used directly.
    bool shown(const char* name) { return eng::App::Get().Root()->FindDeep(name)->activeSelf(); }
    UIManager* ui = nullptr;
    std::vector<std::string> journal;
};

TEST_F(ViewManager, HistoryReopensThePreviousViewWithItsArguments) {
    ui->ShowUI("ui_sign", {std::string("first")});
    ui->ShowUI("ui_sign", {std::string("again")});  // already on screen: nothing
    EXPECT_EQ(ui->historySize(), 1u);
    ui->ShowUI("ui_book");
    EXPECT_FALSE(shown("ui_sign"));
    EXPECT_TRUE(shown("ui_book"));
    EXPECT_EQ(ui->historySize(), 2u);

    // Drops the ui_book entry, then reopens ui_sign with its stored arguments, taking the history
    // from 2 entries to 1.
    ui->CloseUI();
    EXPECT_FALSE(shown("ui_book"));
    EXPECT_TRUE(shown("ui_sign"));
    EXPECT_EQ(ui->CurrentUI()->node()->name, "ui_sign");
    EXPECT_EQ(ui->historySize(), 1u);

    bool finished = false;
    // The flag is checked with no Step in between, so the callback has to run inside CloseUI.
    ui->CloseUI([&] { finished = true; });
    EXPECT_TRUE(finished);
    EXPECT_EQ(ui->CurrentUI(), nullptr);
    EXPECT_FALSE(ui->ShowingUI());
    EXPECT_FALSE(shown("ui_sign"));
    // The last "enter" carries "first", not "again": the ignored second ShowUI must not overwrite
    // the stored arguments.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter ui_sign first", "after ui_sign", "enter ui_book",
                                                 "after ui_book", "enter ui_sign first", "after ui_sign"}));
}

TEST_F(ViewManager, OpeningAnUnknownNameHidesTheCurrentViewButKeepsItsEntry) {
    ui->ShowUI("ui_sign");
    ui->ShowUI("ui_nothing");
    EXPECT_FALSE(shown("ui_sign"));
    EXPECT_EQ(ui->CurrentUI(), nullptr);
    EXPECT_EQ(ui->historySize(), 1u);
    // CloseUI with nothing on screen still reopens the newest entry.
    ui->CloseUI();
    EXPECT_TRUE(shown("ui_sign"));
    EXPECT_EQ(ui->historySize(), 1u);
}

TEST_F(ViewManager, ShownViewsGoFirstAndClosedOnesLast) {
    eng::Node* root = eng::App::Get().Root()->FindDeep("UIManager");
    ui->ShowUI("ui_setting");
    EXPECT_EQ(root->child(0)->name, "ui_setting");
    ui->ShowUI("ui_book");
    EXPECT_EQ(root->child(0)->name, "ui_book");
    ui->ReturnHome();
    EXPECT_FALSE(ui->ShowingUI());
    EXPECT_EQ(ui->CurrentUI(), nullptr);
    EXPECT_FALSE(shown("ui_setting"));
    EXPECT_FALSE(shown("ui_book"));
    // Last closed is last: ReturnHome pops the newest first.
    EXPECT_EQ(root->child(root->childCount() - 1)->name, "ui_setting");
}

TEST_F(ViewManager, TopDialogsReplaceEachOtherAboveTheFeatureView) {
    ui->ShowUI("ui_book");
    ui->ShowTopUi("ui_gameFail");
    ui->ShowTopUi("ui_gameFail");  // already on screen: no second OnEnter
    ui->ShowTopUi("ui_exitGame");  // replaces without OnClose of the old one
    EXPECT_FALSE(shown("ui_gameFail"));
    EXPECT_TRUE(shown("ui_exitGame"));
    EXPECT_TRUE(shown("ui_book"));
    EXPECT_TRUE(ui->ShowingTopUi());
    // The dialog slot is separate from the history, so dialogs opened over ui_book leave its
    // single entry alone.
    EXPECT_EQ(ui->historySize(), 1u);
    ui->CloseTopUI();
    ui->CloseTopUI();  // nothing on screen: nothing happens
    EXPECT_FALSE(ui->ShowingTopUi());
    EXPECT_TRUE(shown("ui_book"));
    EXPECT_EQ(journal, (std::vector<std::string>{"enter ui_book", "after ui_book", "enter ui_gameFail",
                                                 "enter ui_exitGame", "close ui_exitGame"}));
}

// Clicks below views and list cells reach the host as (view, button) without "(Clone)".
class ClickReports : public HostFixture {};

TEST_F(ClickReports, ViewAndClonedCellButtonsAreReportedWithoutCloneSuffix) {
    eng::Engine::Install();
    eng::Node* root = eng::App::Get().Root();
    makeBridge();
    eng::Node* mgr = root->CreateChild("UIManager");
    auto* ui = mgr->AddComponent<UIManager>();
    eng::Node* viewNode = mgr->CreateChild("ui_withDraw(Clone)");
    viewNode->size = {750, 1334};
    eng::Node* close = viewNode->CreateChild("btnClose");
    close->AddComponent<eng::Image>();
    close->AddComponent<eng::Button>();
    ui->AllUI.push_back(viewNode->AddComponent<UIBase>());
    // Runs before the list cell exists, so the cell's button cannot be picked up here.
    ui->Setup();

    // A list cell template and its clone: the clone reports under the stripped name.
    eng::Node* item = viewNode->CreateChild("WithDrawItem");
    item->SetActive(false);
    eng::Node* get = item->CreateChild("btnGet");
    get->AddComponent<eng::Image>();
    get->AddComponent<eng::Button>();
    eng::Node* copy = eng::Layouts::Clone(item);
    copy->AddComponent<UIItemBase>();
    copy->SetActive(true);

    ui->ShowUI("ui_withDraw(Clone)");
    // Searching from copy avoids the template's button of the same name. Clicking the cell first
    // fixes the order expected below.
    ASSERT_TRUE(copy->FindDeep("btnGet")->GetComponent<eng::Button>()->Click());
    ASSERT_TRUE(close->GetComponent<eng::Button>()->Click());
    std::vector<std::string> reported;
    // Keeps the click reports and joins view and button; std::get throws if either argument is not
    // a string.
    for (auto& c : host.calls)
        if (c.method == "uiEvent")
            reported.push_back(std::get<std::string>(c.args.at(0)) + "/" +
                               std::get<std::string>(c.args.at(1)));
    EXPECT_EQ(reported, (std::vector<std::string>{"WithDrawItem/btnGet", "ui_withDraw/btnClose"}));
}

}  // namespace
