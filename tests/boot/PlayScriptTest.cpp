// The whole game, headless with a fixed seed and clock, playing the scripts of tests/boot/play
// against the reference server started here on a free port.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "boot/Game.h"
#include "boot/StartFixture.h"
#include "engine/Script.h"

namespace boottest {
namespace {

namespace fs = std::filesystem;

// The shown nodes of a scene dump, by name.
bool Shows(const nlohmann::json& dump, const std::string& name) {
    for (const auto& n : dump)
        if (n.value("name", "") == name) return true;
    return false;
}

// The first node of that name decides. A node without props gives an empty object, so a caller's
// value() falls back to its default. No such node gives a null value, on which value() throws and
// so fails the test.
nlohmann::json PropsOf(const nlohmann::json& dump, const std::string& name) {
    for (const auto& n : dump)
        if (n.value("name", "") == name) return n.value("props", nlohmann::json::object());
    return {};
}

// Holds one run's folder and server. The engine's state is global, so each test has to hand it
// back clean to the next one in the same process.
class BootScript : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the Xs, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/pintu-boot-play-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        // The app goes first, while the server and the store still exist. The folder goes last,
        // because the server's database and the preference store lie in it.
        eng::App::Reset();
        eng::Script::Reset();
        eng::Http::Shutdown();
        server.reset();
        eng::Prefs::Close();
        eng::Settings::Clear();
        eng::Clock::Reset();
        eng::Random::Unseed();
        SDKManager::SetInAudit(false);
        TableManager::allDics.clear();
        eng::Scenes::Reset();
        fs::remove_all(dir);
    }

    void StartServer(srv::ServerOptions o = {}, int port = 0) {
        server = StartReferenceServer(dir, std::move(o), port);
        ASSERT_NE(server, nullptr);
    }

    // Runs the game on script (a file of tests/boot/play) against the server on port, as the
    // game's main does; the exit code.
    int Play(const char* script, int port) {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the game reads it.
        std::ofstream(dir / "host.json")
            << R"({"checkUpdate":true,"checkAudit":true,"auditTime":"2020-01-01",)"
            << R"("version":1,"versionURL":")" << Address(port) << R"(/version.json"})";
        std::vector<std::string> args{
            "pintu",         "--headless",
            "--assets",      PINTU_ASSETS,
            "--data-dir",    (dir / "data").string(),
            "--seed",        "7",
            "--clock",       "2026-03-10 12:00:00",
            "--host-config", (dir / "host.json").string(),
            "--Url",         Address(port) + "/",
            "--geoUrl",      Address(port),
            "--script",      (fs::path(PINTU_ASSETS).parent_path() / "tests/boot/play" / script).string()};
        // The pointers lead into the strings of args, so args must not change or go away while
        // argv is in use.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        std::string error;
        auto options =
            eng::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &error, BuildSettingKeys());
        EXPECT_TRUE(options) << error;
        // EXPECT_TRUE only records the failure and runs on, so this return keeps the empty options
        // from being dereferenced below. The -1 also fails the caller's check for 0.
        if (!options) return -1;
        fs::path cwd = fs::current_path();
        // Files the script writes under relative names land in dir, where Dump and the tests look
        // for them. The old working directory is put back after the run.
        fs::current_path(dir);
        // Seed and clock can be dereferenced unchecked because args always carries both. They are
        // set before RunGame so that the whole run uses them.
        eng::Random::Seed(*options->seed);
        eng::Clock::Set(*options->clock);
        eng::Settings::Load(options->settings, options->extra);
        eng::Prefs::Open(options->dataDir);
        int code = RunGame(*options);
        fs::current_path(cwd);
        return code;
    }
    nlohmann::json Dump(const char* file) const {
        // With exceptions off, a missing or malformed file gives a discarded value instead of a
        // parse error.
        return nlohmann::json::parse(std::ifstream(dir / file), nullptr, false);
    }

    fs::path dir;
    std::unique_ptr<srv::GameServer> server;
};

TEST_F(BootScript, BootsThroughTheStartScreenToTheMainScene) {
    StartServer();
    ASSERT_EQ(Play("boot_to_main.txt", server->port()), 0);
    // file_size throws for a missing file, so a picture that was never written fails the test as
    // an empty one does.
    EXPECT_GT(fs::file_size(dir / "start_bar.png"), 0u);
    nlohmann::json main = Dump("main.json");
    EXPECT_TRUE(Shows(main, "MainPage"));
    EXPECT_FALSE(Shows(main, "StartPage"));
    EXPECT_EQ(eng::Prefs::GetInt("InAudit38qmdvw"), 0);
    // Not in audit: the cash features are on the home page.
    for (const char* cash : {"btnDaily", "btnSign", "btnWinPhone"}) EXPECT_TRUE(Shows(main, cash)) << cash;
    EXPECT_FALSE(Shows(main, "btnAduitBook"));
}

TEST_F(BootScript, TheAgreementOpensAndClosesOverTheStartScreen) {
    StartServer();
    ASSERT_EQ(Play("agreement.txt", server->port()), 0);
    EXPECT_TRUE(Shows(Dump("agreement.json"), "AgreementText"));
    EXPECT_FALSE(Shows(Dump("closed.json"), "AgreementInfo"));
    // The slider shows that the start screen is still up, so the panel is gone because it was
    // closed and not because the scene changed.
    EXPECT_TRUE(Shows(Dump("closed.json"), "ProgressSlider"));
}

TEST_F(BootScript, AFailedConnectIsRetriedFromTheMessagePanelOnceTheServerIsUp) {
    // Reserves the port number before there is a server, since the game gets its addresses once,
    // at the start of Play.
    ClosedPort port;
    // The server comes up when the failure is on screen, before the script presses the button.
    eng::App::Get().AddInputHook([&](float) {
        // Once the server is set, later calls do nothing, so it starts only once.
        if (server) return;
        eng::Node* tips = eng::App::Get().Root()->FindDeep("TipsObj");
        if (!tips || !tips->activeInHierarchy()) return;
        // The reserved socket still holds the port, so it has to be freed before the server can
        // bind the same number.
        port.Release();
        StartServer({}, port.port());
    });
    ASSERT_EQ(Play("connect_retry.txt", port.port()), 0);
    nlohmann::json failed = Dump("connect_fail.json");
    EXPECT_TRUE(Shows(failed, "SureTipBtn"));
    EXPECT_EQ(PropsOf(failed, "StartPage").value("state", -1), static_cast<int>(StartPage::State::Wait));
    EXPECT_TRUE(Shows(Dump("main.json"), "MainPage"));
}

// What the server answers in one case: the audit flag of its version document and the country of
// its geolocation. The name becomes the test's suffix.
struct AuditRoad {
    const char* name;
    int audit;
    const char* country;
};

class AuditScript : public BootScript, public ::testing::WithParamInterface<AuditRoad> {};

TEST_P(AuditScript, ReachesTheMainSceneInAuditMode) {
    srv::ServerOptions o;
    o.audit = GetParam().audit;
    o.geoCountry = GetParam().country;
    StartServer(o);
    ASSERT_EQ(Play("boot_to_main.txt", server->port()), 0);
    nlohmann::json main = Dump("main.json");
    EXPECT_TRUE(Shows(main, "MainPage"));
    // Either answer alone is enough: audit 1 with China, or audit 0 with United States, where only
    // the country can turn the mode on.
    EXPECT_TRUE(SDKManager::InAudit());
    EXPECT_EQ(eng::Prefs::GetInt("InAudit38qmdvw"), 1);
    // The home page in audit mode: no cash features, the plain picture book instead.
    for (const char* cash : {"btnDaily", "btnSign", "btnWinPhone", "btnBook"})
        EXPECT_FALSE(Shows(main, cash)) << cash;
    EXPECT_TRUE(Shows(main, "btnAduitBook"));
}

INSTANTIATE_TEST_SUITE_P(Startup, AuditScript,
                         ::testing::Values(AuditRoad{"AuditDocument", 1, "China"},
                                           AuditRoad{"OutsideChina", 0, "United States"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace boottest
