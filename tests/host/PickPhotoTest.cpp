// The photo picker through the bridge: the desktop host answers a dropped file or a script's
// `host photo`, and the bridge hands only a well-formed answer to the one pending request.
#include <gtest/gtest.h>

#include <optional>

#include "HostTestSupport.h"
#include "engine/Log.h"
#include "host/DesktopHost.h"
#include "host/DesktopHostOverlay.h"

namespace {

// Replaces the recording host with a real DesktopHost, so a photo request goes through the bridge,
// the host and back.
class PickPhoto : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        desktop = std::make_unique<DesktopHost>(DesktopHost::Config{}, (dir / "events.jsonl").string());
        HostActivity::SetCurrent(desktop.get());
        sdk = makeBridge();
    }
    void TearDown() override {
        // The bridge must go before the host it calls, and the base fixture last.
        eng::App::Reset();
        desktop.reset();
        HostFixture::TearDown();
    }
    std::unique_ptr<DesktopHost> desktop;
    SDKManager* sdk = nullptr;
};

TEST_F(PickPhoto, TheDesktopAnswersADroppedFileOrAScriptLineAndRefusesWhenNothingWaits) {
    std::string error;
    EXPECT_FALSE(desktop->HandleScriptCommand({"photo", "/tmp/a.png"}, error));
    EXPECT_NE(error.find("photo picker"), std::string::npos) << error;
    desktop->DropFile("/tmp/dropped.png");  // nothing asked: ignored
    frames(1);

    std::vector<std::string> got;
    // Each request is good for one answer, so every round below asks again.
    auto ask = [&] { sdk->PickPhoto([&](const std::string& path) { got.push_back(path); }); };
    ask();
    EXPECT_TRUE(desktop->photoPending());
    ASSERT_NE(desktop->overlay(), nullptr);
    EXPECT_TRUE(desktop->overlay()->node()->FindDeep("HostPhoto")->activeSelf()) << "the drop prompt shows";
    // Without a path the command is refused and the request stays open, which lets the next line
    // answer it.
    EXPECT_FALSE(desktop->HandleScriptCommand({"photo"}, error));
    ASSERT_TRUE(desktop->HandleScriptCommand({"host", "photo", "pics/cat.jpg"}, error)) << error;
    EXPECT_FALSE(desktop->photoPending());
    EXPECT_TRUE(got.empty()) << "answers wait for the frame loop";
    frames(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::filesystem::current_path() / "pics/cat.jpg").string()) << "made absolute";

    ask();
    desktop->DropFile("/home/me/trip.jpg");
    frames(1);
    ask();
    ASSERT_TRUE(desktop->HandleScriptCommand({"photo", "cancel"}, error)) << error;
    frames(1);
    // "cancel" arrives as an empty path. The first entry was checked above, so it is compared with
    // itself here.
    EXPECT_EQ(got, (std::vector<std::string>{got[0], "/home/me/trip.jpg", ""}));
}

TEST_F(PickPhoto, AMalformedAnswerIsLoggedAndIgnoredAndTheRequestStaysOpen) {
    std::vector<std::string> got;
    sdk->PickPhoto([&](const std::string& path) { got.push_back(path); });
    eng::LogCapture log;
    // A relative path, a line break, an embedded NUL and an overlong path of 5001 characters. The
    // NUL case needs the explicit length, since building the string from a plain literal would
    // stop at "/tmp/a".
    for (std::string bad : {std::string("relative/cat.jpg"), std::string("/tmp/a\nb.png"),
                            std::string("/tmp/a\0b.png", 13), "/" + std::string(5000, 'x')}) {
        // Calling the bridge directly skips the queue, so the result can be checked without a
        // frame step.
        sdk->HandleHostMessage("PickPhotoCallBack", bad);
        EXPECT_TRUE(got.empty()) << bad.size();
        // A bad answer must not use up the request, or the good path sent after the loop would
        // find nobody waiting.
        EXPECT_TRUE(sdk->hasPendingPhoto());
    }
    EXPECT_TRUE(log.contains("not an absolute file path"));
    sdk->HandleHostMessage("PickPhotoCallBack", "/tmp/ok.png");
    sdk->HandleHostMessage("PickPhotoCallBack", "/tmp/late.png");  // a second answer: nobody asked
    EXPECT_EQ(got, std::vector<std::string>{"/tmp/ok.png"});
    EXPECT_TRUE(log.contains("nobody asked"));
}

}  // namespace
