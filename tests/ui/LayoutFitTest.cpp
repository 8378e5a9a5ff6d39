// Every screen opened on its own after the start screen, as a player would first see it, dumped
// and checked for text that spills out of its label and nodes off the canvas (LayoutFit.h). The
// home page and the board are checked too, as the game reaches them.
#include <set>

#include "ui/GameRun.h"
#include "ui/LayoutFit.h"

namespace {

// Every view of the main scene's catalog (assets/layouts/main.json); the catalog test below
// fails when one is missing here.
const char* const kViews[] = {"ui_dailyVideo", "ui_sign",      "ui_withDraw", "ui_winPhone",    "ui_book",
                              "ui_setting",    "ui_notice",    "ui_gamequit", "ui_gameSuccess", "ui_gameFail",
                              "ui_exitGame",   "ui_getEnergy", "ui_reward",   "ui_saveBook",    "ui_myPhoto"};

class LayoutFit : public GameRun {
  protected:
    void expectFits(const nlohmann::json& d, const std::string& screen) {
        ASSERT_TRUE(d.is_array()) << screen << ": no dump";
        for (const std::string& f : layoutfit::Faults(d)) ADD_FAILURE() << screen << ": " << f;
    }
};

class ViewFit : public LayoutFit, public ::testing::WithParamInterface<const char*> {};

TEST_P(ViewFit, EveryTextInsideItsLabelAndEveryNodeOnTheCanvas) {
    std::string view = GetParam();
    // The view opens as the main scene starts; the pop-in and the dialogs' locks have run out by
    // the dump.
    ASSERT_EQ(playText("until " + view + " 30\nwait 4\ndump fit.json\nquit\n", {"--openView", view}), 0);
    nlohmann::json d = dump("fit.json");
    ASSERT_NE(find(d, view), nullptr) << "the view is shown";
    expectFits(d, view);
}

INSTANTIATE_TEST_SUITE_P(Catalog, ViewFit, ::testing::ValuesIn(kViews),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

TEST_F(LayoutFit, TheTableNamesEveryViewOfTheCatalog) {
    nlohmann::json main =
        nlohmann::json::parse(std::ifstream(std::string(PINTU_ASSETS) + "/layouts/main.json"));
    std::set<std::string> catalog;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& n) {
        if (n.contains("layout") && n["layout"].get<std::string>().rfind("ui_", 0) == 0)
            catalog.insert(n["layout"].get<std::string>());
        for (const auto& c : n.value("children", nlohmann::json::array())) walk(c);
    };
    walk(main);
    EXPECT_EQ(catalog, std::set<std::string>(std::begin(kViews), std::end(kViews)));
}

TEST_F(LayoutFit, TheHomePageAndTheBoard) {
    ASSERT_EQ(playText("until btnEnterGame 30\nwait 1\ndump home.json\ntap btnEnterGame\nwait 1\n"
                       "dump board.json\nquit\n"),
              0);
    expectFits(dump("home.json"), "home page");
    nlohmann::json board = dump("board.json");
    ASSERT_NE(find(board, "PuzzlePanel"), nullptr);
    expectFits(board, "board");
}

}  // namespace
