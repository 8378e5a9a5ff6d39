// The same play scripts run by the game itself, headless on the desktop host with a fixed seed and
// clock, against the reference server: through the start screen to the home page, whose button opens
// the view; the pictures saved into the folder --photoFolder names. The outcome is read from the saved
// record, the scene dump and the photo folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "data/DataManager.h"
#include "engine/Json.h"
#include "engine/Prefs.h"
#include "engine/Texture.h"
#include "server/ServerFixture.h"

namespace {

class GameScript : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir = std::filesystem::temp_directory_path() /
              ("pintu-winphone-" + test + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Kept after the run, to be looked at.
        shots = std::filesystem::path(PINTU_BINARY_DIR) / "shots" / ("game_" + test);
        std::filesystem::remove_all(shots);
        std::filesystem::create_directories(shots);
        // The start screen checks the version, the region and connects before the main scene.
        srv::ServerOptions o;
        o.keepAliveSeconds = 0;
        server = servertest::StartServer((dir / "server.sqlite3").string(), o);
        ASSERT_TRUE(server);
        address = "http://127.0.0.1:" + std::to_string(server->port());
        std::ofstream(dir / "host.json") << R"({"versionURL":")" << address << R"(/version.json"})";
    }
    void TearDown() override {
        server.reset();
        std::filesystem::remove_all(dir);
    }

    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Runs a script of tests/features_winphone/play (SHOTS standing for the shots folder) once the
    // home page's button has opened its view; the game's exit code.
    int play(const char* name, const std::string& homeButton) {
        std::string script =
            "until MainPage 30\nframes 2\nshot SHOTS/home.png\ntap " + homeButton + "\n" +
            read(std::filesystem::path(PINTU_SOURCE_DIR) / "tests/features_winphone/play" / name);
        for (size_t at = script.find("SHOTS"); at != std::string::npos; at = script.find("SHOTS", at))
            script.replace(at, 5, shots.string());
        return run(script);
    }
    int run(const std::string& script, const std::string& extra = "") {
        std::filesystem::path game = std::filesystem::path(PINTU_BINARY_DIR) / "pintu";
        if (!std::filesystem::exists(game)) {
            ADD_FAILURE() << "build the game first: " << game;
            return -1;
        }
        std::ofstream(dir / "script.txt") << script;
        std::string command = "cd '" + dir.string() + "' && '" + game.string() +
                              "' --headless --seed 14 --assets '" + PINTU_ASSETS +
                              "' --data-dir data --clock \"2026-03-10 12:00:00\" --photoFolder '" +
                              (dir / "photos").string() + "' --host-config host.json --Url " + address +
                              "/ --geoUrl " + address + " " + extra + " --script script.txt > out.log 2>&1";
        int status = std::system(command.c_str());
        output = read(dir / "out.log");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    PlayerData saved() {
        eng::Prefs::Open((dir / "data").string());
        std::string stored = eng::Prefs::GetString(DataManager::PlayerKey);
        eng::Prefs::Close();
        PlayerData p;
        auto text = DataManager::SaveCipher(DataManager::DefaultSaveKey).Decrypt(stored);
        EXPECT_TRUE(text && eng::FromJson(*text, p)) << "the saved record reads";
        return p;
    }
    // A first run makes the record; change then edits it in the store, as progress would have.
    void progress(const std::function<void(PlayerData&)>& change) {
        ASSERT_EQ(run("until MainPage 30\nquit\n"), 0) << output;
        PlayerData p = saved();
        change(p);
        eng::Prefs::Open((dir / "data").string());
        eng::Prefs::SetString(DataManager::PlayerKey,
                              *DataManager::SaveCipher(DataManager::DefaultSaveKey).Encrypt(eng::ToJson(p)));
        eng::Prefs::Close();
    }
    // The first shown node of that name in a dump, or null.
    static const nlohmann::json* node(const nlohmann::json& dump, const std::string& name) {
        for (const auto& n : dump)
            if (n.value("name", "") == name) return &n;
        return nullptr;
    }
    nlohmann::json dump(const char* file) {
        auto j = nlohmann::json::parse(read(shots / file), nullptr, false);
        EXPECT_TRUE(j.is_array()) << file << "\n" << output;
        return j.is_array() ? j : nlohmann::json::array();
    }

    std::filesystem::path dir, shots;
    std::unique_ptr<srv::GameServer> server;
    std::string address;
    std::string output;
};

TEST_F(GameScript, SignInAndSpinForVideosAtLevelSix) {
    progress([](PlayerData& p) { p.GameLevel = 6; });
    ASSERT_EQ(play("sign_and_spin.txt", "btnWinPhone"), 0) << output;
    PlayerData p = saved();
    EXPECT_EQ(p.winphoneData.HasSignCount, 1) << output;
    EXPECT_EQ(p.winphoneData.PlayCount, 1);
    ASSERT_EQ(p.winphoneData.DrawCountList.size(), 1u);
    EXPECT_EQ(p.adCoin, 2) << "both videos paid a coin";
    // The spin's gain is what the dialog shows, on top of day 1's 10 phone chips.
    nlohmann::json end = dump("winphone_end.json");
    ASSERT_TRUE(node(end, "ui_reward")) << "the reward dialog is shown";
    const nlohmann::json* desc = node(end, "desc");
    ASSERT_TRUE(desc);
    int won = std::stoi(desc->value("text", "x0").substr(1));
    bool energy = node(end, "imgEnenry") != nullptr;
    EXPECT_EQ(p.winphoneData.PhoneChipCount + p.winphoneData.RMBChipCount, 10 + (energy ? 0 : won));
    const nlohmann::json* view = node(end, "ui_winPhone");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->at("props").value("remainPlayCount", -1), 0);
    EXPECT_EQ(view->at("props").value("huaWeiChipCount", -1), p.winphoneData.PhoneChipCount);
}

TEST_F(GameScript, TheBookAfterTwoWinsSavesAPictureIntoThePhotoFolder) {
    progress([](PlayerData& p) { p.books = {1, 2}; });
    ASSERT_EQ(play("book_save.txt", "btnBook"), 0) << output;
    nlohmann::json end = dump("book_end.json");
    ASSERT_TRUE(node(end, "ui_saveBook")) << output;
    EXPECT_EQ(node(end, "title")->value("text", ""), "林间小屋");
    std::vector<std::filesystem::path> files;
    for (auto& e : std::filesystem::directory_iterator(dir / "photos")) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u) << output;
    EXPECT_EQ(files[0].extension(), ".png");
    auto png = eng::Texture::FromEncoded(read(files[0]), "saved");
    ASSERT_TRUE(png && !png->placeholder());
    EXPECT_EQ(png->width(), 650);
    EXPECT_EQ(png->height(), 650);
}

}  // namespace
