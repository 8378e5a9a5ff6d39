// A rewarded video that ends without paying leaves the win-a-phone screen answering presses: the
// whole game played headless (tests/features_winphone/play/unpaid_video.txt) with the desktop
// host's overlay closed early and then failing.
#include "engine/Log.h"
#include "ui/GameRun.h"

namespace {

class UnpaidVideo : public GameRun {};

const nlohmann::json* view(const nlohmann::json& d) {
    for (const auto& n : d)
        if (n.value("name", "") == "ui_winPhone") return &n;
    return nullptr;
}

TEST_F(UnpaidVideo, SignInAsksForAVideoAgainAfterOneClosedEarly) {
    std::filesystem::path script =
        std::filesystem::path(PINTU_ASSETS).parent_path() / "tests/features_winphone/play/unpaid_video.txt";
    std::ifstream in(script);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = text.find("SHOTS"); at != std::string::npos; at = text.find("SHOTS", at))
        text.replace(at, 5, dir.string());
    eng::LogCapture log;
    // Exit 4 would mean a host answer with no video waiting: the second press asked for none.
    ASSERT_EQ(playText(text, {"--openView", "ui_winPhone"}), 0);
    for (const char* file : {"closed.json", "failed.json"}) {
        nlohmann::json d = dump(file);
        const nlohmann::json* v = view(d);
        ASSERT_NE(v, nullptr) << file;
        EXPECT_FALSE((*v)["props"].value("showingAd", true)) << file << ": the screen waits for nothing";
    }
    nlohmann::json again = dump("asked_again.json");
    const nlohmann::json* asked = view(again);
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE((*asked)["props"].value("showingAd", false));
    size_t requests = 0;
    for (const auto& l : log.lines())
        if (l.text == "playVideoAd") ++requests;
    EXPECT_EQ(requests, 2u);
    for (const auto& n : dump("failed.json"))
        EXPECT_NE(n.value("name", ""), "Signed") << "nothing was granted";
}

}  // namespace
