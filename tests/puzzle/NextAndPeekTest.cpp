// The success dialog's way on to the next stage and the whole-picture peek, played headless on the
// whole game (tests/puzzle/play/next_stage.txt, peek.txt); read from the scene dumps, the saved
// record and the log.
#include "data/DataManager.h"
#include "engine/Log.h"
#include "tables/Config.h"
#include "tables/TableManager.h"
#include "ui/GameRun.h"
#include "ui/LayoutFit.h"

namespace {

// Plays script files through the whole game and judges the run by what it leaves behind. A test
// runs one script with playFile, requires the result 0, then loads the scene dumps the script
// wrote and looks up nodes by name, or by name below a given parent. The two tests of the next
// stage share one script and differ in the energy stored beforehand, which decides whether the
// second stage opens.
class NextAndPeek : public GameRun {
  protected:
    // The tests folder is found as a sibling of the assets folder, so PINTU_ASSETS must not end in
    // a slash: parent_path would then strip just the slash.
    static std::filesystem::path script(const char* name) {
        return std::filesystem::path(PINTU_ASSETS).parent_path() / "tests/puzzle/play" / name;
    }
    // The first shown node of that name below a node whose name is parent.
    static const nlohmann::json* findIn(const nlohmann::json& d, const std::string& parent,
                                        const std::string& name) {
        // The slashes on both sides make parent match a whole path component at any depth, so
        // btnPeek does not match a node under btnPeek2.
        for (const auto& n : d)
            if (n.value("name", "") == name &&
                n.value("path", "").find("/" + parent + "/") != std::string::npos)
                return &n;
        // The pointer returned above points into d, so the dump must be kept in a variable for as
        // long as the node is used.
        return nullptr;
    }
    // A fresh record with the energy for one stage and nothing more, stored before the run.
    static void energyForOneStage() {
        TableManager::Init();
        auto* dm = eng::App::Get().Root()->CreateChild("DataManager")->AddComponent<DataManager>();
        dm->Init();
        // Exactly the price of one stage: the first attempt is paid for and leaves nothing for the
        // next.
        dm->PlayerData()->Energy = Config::Get<int>("stageEnergy");
        dm->SavePlayerData();
        eng::App::Reset();
    }
};

TEST_F(NextAndPeek, NextStartsTheNextStageAndTheDialogsButtonsWaitForTheLock) {
    ASSERT_EQ(playFile(script("next_stage.txt")), 0);
    nlohmann::json locked = dump("locked.json");
    for (const char* b : {"btnSave", "btnBook", "btnNext"}) {
        const nlohmann::json* n = findIn(locked, "ui_gameSuccess", b);
        ASSERT_NE(n, nullptr) << b;
        // The fallback is the failing value, here true and further down false, so a dump without
        // the field cannot pass.
        EXPECT_FALSE(n->value("interactable", true)) << b << " waits for the lock";
    }
    EXPECT_EQ(findIn(locked, "ui_gameSuccess", "btnSure"), nullptr);
    nlohmann::json success = dump("success.json");
    for (const char* b : {"btnSave", "btnBook", "btnNext"})
        EXPECT_TRUE(findIn(success, "ui_gameSuccess", b)->value("interactable", false)) << b;
    for (const std::string& f : layoutfit::Faults(success)) ADD_FAILURE() << f;
    // The buttons sit close above the picture.
    const nlohmann::json* next = findIn(success, "ui_gameSuccess", "btnNext");
    const nlohmann::json* img = findIn(success, "TopUI", "img");
    ASSERT_TRUE(next && img);
    // Rects hold x, y, width, height with y counted downwards. A button at y 100 with height 60
    // and a picture at y 180 leave a gap of 20.
    double gap = (*img)["rect"][1].get<double>() -
                 ((*next)["rect"][1].get<double>() + (*next)["rect"][3].get<double>());
    EXPECT_GE(gap, 0);
    EXPECT_LE(gap, 40);

    nlohmann::json on = dump("next.json");
    EXPECT_EQ(find(on, "ui_gameSuccess"), nullptr);
    const nlohmann::json* panel = find(on, "PuzzlePanel");
    ASSERT_NE(panel, nullptr) << "the next stage is on the board";
    // The script wins stage 1 of a fresh record, so the board must now hold stage 2 with its
    // countdown running.
    EXPECT_EQ((*panel)["props"].value("stageLv", 0), 2);
    EXPECT_TRUE((*panel)["props"].value("isUpdateTime", false));
}

TEST_F(NextAndPeek, NextWithTooLittleEnergyAsksForTheEnergyDialog) {
    eng::LogCapture log;
    // The third argument prepares the stored record before the game starts.
    ASSERT_EQ(playFile(script("next_stage.txt"), {}, energyForOneStage), 0);
    nlohmann::json on = dump("next.json");
    EXPECT_EQ(find(on, "PuzzlePanel"), nullptr) << "no stage without energy";
    EXPECT_NE(find(on, "ui_getEnergy"), nullptr);
    EXPECT_TRUE(log.contains("asking for ui_getEnergy"));
}

TEST_F(NextAndPeek, ThePeekSaysHowBackAndADragOnItPutsItAway) {
    ASSERT_EQ(playFile(script("peek.txt")), 0);
    nlohmann::json peek = dump("peek.json");
    ASSERT_NE(find(peek, "peekImage"), nullptr);
    EXPECT_EQ(findIn(peek, "btnPeek", "label")->value("text", ""), "返回拼图");
    ASSERT_NE(find(peek, "peekHint"), nullptr);
    EXPECT_EQ(find(peek, "peekHint")->value("text", ""), "点击图片返回拼图");
    for (const std::string& f : layoutfit::Faults(peek)) ADD_FAILURE() << f;

    nlohmann::json dragged = dump("dragged.json");
    EXPECT_EQ(find(dragged, "peekImage"), nullptr) << "the drag put the picture away";
    EXPECT_EQ(findIn(dragged, "btnPeek", "label")->value("text", ""), "看原图");
    // Nothing moved under the picture.
    std::vector<int> before, after;
    // The tiles are compared in dump order without their cell index, which relies on both dumps
    // listing the cells in the same order.
    for (const auto& n : peek)
        if (n.value("name", "") == "PuzzleCell") before.push_back(n["props"].value("spriteCell", -1));
    for (const auto& n : dragged)
        if (n.value("name", "") == "PuzzleCell") after.push_back(n["props"].value("spriteCell", -1));
    EXPECT_EQ(before, after);

    EXPECT_EQ(find(dump("tapped.json"), "peekImage"), nullptr) << "a tap returns to the puzzle";
}

}  // namespace
