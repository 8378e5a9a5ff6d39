// The real window: where there is no display the game says so and exits 1 instead of running where
// nobody sees it; where no GPU draws, the window is shown through its own surface and no GL or
// LLVM library is loaded.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/Display.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/WindowProbe.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// Libraries of GL or LLVM mapped into this process.
std::string GlLibraries() {
    std::ifstream in("/proc/self/maps");
    std::string line, found;
    while (std::getline(in, line)) {
        size_t slash = line.rfind('/');
        if (slash == std::string::npos) continue;
        std::string lib = line.substr(slash + 1);
        if (lib.rfind("libGL", 0) == 0 || lib.rfind("libEGL", 0) == 0 || lib.rfind("libLLVM", 0) == 0 ||
            lib.find("_dri.so") != std::string::npos || lib.rfind("libgallium", 0) == 0)
            if (found.find(lib) == std::string::npos) found += lib + " ";
    }
    return found;
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// The windowed game with its environment cleared but for what is named: no DISPLAY, no Wayland
// socket (an empty runtime folder), unless a case names a video driver.
TEST(NoDisplayTest, TheWindowedGameSaysItFoundNoDisplayAndExits1UnlessADriverIsNamed) {
    fs::path game = fs::path(PINTU_BINARY_DIR) / "pintu";
    ASSERT_TRUE(fs::exists(game)) << "build the game first: " << game;
    fs::path dir = fs::temp_directory_path() / ("pintu-nodisplay-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "run");
    std::ofstream(dir / "one-frame.txt") << "frames 1\nquit\n";
    struct Case {
        std::string env;
        int code;
        std::string said;
    };
    const Case cases[] = {
        {"", 1, "no display found"},
        // A socket of that name that is not there.
        {"WAYLAND_DISPLAY=wayland-9", 1, "no display found"},
        {"SDL_VIDEODRIVER=dummy", 0, "window: shown through its surface"},
    };
    for (const Case& c : cases) {
        std::string command = "env -i PATH=/usr/bin:/bin HOME='" + dir.string() + "' XDG_RUNTIME_DIR='" +
                              (dir / "run").string() + "' " + c.env + " '" + game.string() +
                              "' --assets '" PINTU_ASSETS "' --data-dir '" + (dir / "data").string() +
                              "' --script '" + (dir / "one-frame.txt").string() +
                              "' </dev/null >/dev/null 2>'" + (dir / "err.txt").string() + "'";
        int status = std::system(command.c_str());
        std::string err = Slurp(dir / "err.txt");
        ASSERT_TRUE(WIFEXITED(status)) << c.env;
        EXPECT_EQ(WEXITSTATUS(status), c.code) << c.env << "\n" << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << c.env << "\n" << err;
    }
    fs::remove_all(dir);
}

// SDL's offscreen driver draws in memory as a machine without a GPU does: the window is shown
// through its surface, only the changed part is drawn again, and no GL library comes in.
TEST(WindowPresentTest, WithoutAGpuTheSurfaceShowsTheFrameAndNoGlIsLoaded) {
    ASSERT_EQ(GlLibraries(), "") << "loaded before the window";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    App::Reset();
    Engine::Install();
    LogCapture log;
    std::string error;
    ASSERT_TRUE(Display::Open(false, &error)) << error;
    EXPECT_TRUE(log.contains("window: shown through its surface")) << "the path chosen is logged";
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 100 && !window; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    Node* box = App::Get().Root()->CreateChild("box");
    box->size = {200, 200};
    box->AddComponent<Image>()->sprite = Sprite::FromTexture(Texture::Create(8, 8, Color::Hex(0xff0000)));
    ASSERT_TRUE(Display::Render());
    box->localPosition = {200, 0};
    ASSERT_TRUE(Display::Render());
    // What the window shows, in its own pixel format.
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    ASSERT_NE(shown, nullptr);
    EXPECT_LT(Display::GetStats().lastPixels, uint64_t(shown->w) * shown->h / 4)
        << "a move draws only the part that changed";
    auto at = [&](float designX, float designY) {
        Vec2 p = Display::Offset() + Vec2{designX * Display::Scale(), designY * Display::Scale()};
        Uint32 px = *reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(shown->pixels) +
                                                     int(p.y) * shown->pitch + int(p.x) * 4);
        Uint8 r, g, b;
        SDL_GetRGB(px, shown->format, &r, &g, &b);
        return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    };
    EXPECT_EQ(at(375 + 200, 667), 0xff0000u) << "where the box went";
    EXPECT_EQ(at(375 - 50, 667), 0xfff4e0u) << "where it was: the background again";
    EXPECT_EQ(GlLibraries(), "");
    Display::Close();
    App::Reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
}

// A window scales pictures as it draws them, from their own pixels: no scaled copy is held, and a
// part drawn again (a box moving over a scaled, flipped picture) gives the pixels drawing the whole
// frame gives.
TEST(WindowPresentTest, ScaledPicturesAreHeldOnceAndPartsDrawnAgainMatchTheWhole) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    App::Reset();
    Engine::Install();
    std::string error;
    ASSERT_TRUE(Display::Open(false, &error)) << error;
    ASSERT_LT(Display::Scale(), 0.9f) << "the test wants pictures drawn smaller than they are";
    auto picture = Texture::Create(300, 300, Color::White());
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            picture->SetPixel(x, y, uint32_t(x * 255 / 299) << 24 | uint32_t(y * 255 / 299) << 16 | 0x80ff);
    Node* shown = App::Get().Root()->CreateChild("picture");
    shown->size = {500, 400};
    auto* image = shown->AddComponent<Image>();
    image->sprite = Sprite::FromTexture(picture);
    Node* mover = App::Get().Root()->CreateChild("mover");
    mover->size = {60, 60};
    mover->AddComponent<Image>()->sprite = Sprite::FromTexture(Texture::Create(4, 4, Color::Hex(0x2040ff)));
    int64_t held = 0;
    for (int frame = 0; frame < 12; ++frame) {
        mover->localPosition = {-200.f + frame * 37, -150.f + frame * 23};
        Display::Render();
        if (frame == 0) held = Texture::PixelBytes();
    }
    EXPECT_EQ(Texture::PixelBytes(), held)
        << "drawing the picture scaled, frame after frame, holds nothing more";
    SDL_Surface* parts = Display::ReadPixels();
    Display::Invalidate();
    Display::Render();
    SDL_Surface* whole = Display::ReadPixels();
    ASSERT_TRUE(parts && whole);
    int differ = 0;
    for (int y = 0; y < whole->h; ++y)
        differ +=
            std::memcmp(static_cast<uint8_t*>(parts->pixels) + y * parts->pitch,
                        static_cast<uint8_t*>(whole->pixels) + y * whole->pitch, size_t(whole->w) * 4) != 0;
    EXPECT_EQ(differ, 0) << "rows that differ between the frame drawn in parts and drawn whole";
    SDL_FreeSurface(parts);
    SDL_FreeSurface(whole);
    Display::Close();
    App::Reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
}

// What SDL's video is started with, spared its compose table and a bus it would start, is put back
// afterwards: whatever the game starts later (a browser for a link) has the environment it came
// with. A session bus that is there is used.
TEST(VideoStartTest, TheEnvironmentIsTheGamesOwnAgainOnceVideoHasStarted) {
    fs::path dir = fs::temp_directory_path() / ("pintu-videostart-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "none");
    fs::create_directories(dir / "bus");
    // A user session's bus socket in its runtime folder.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string busPath = (dir / "bus" / "bus").string();
    ASSERT_LT(busPath.size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, busPath.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    auto get = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v ? v : "(unset)";
    };
    struct Case {
        const char* compose;  // nullptr: unset
        const char* address;
        std::string runtime;
        std::string addressWhileStarting;
    };
    const Case cases[] = {
        {nullptr, nullptr, (dir / "none").string(), "disabled:"},
        {"/home/someone/.XCompose", nullptr, (dir / "none").string(), "disabled:"},
        {nullptr, "unix:path=/run/user/1000/bus", (dir / "none").string(), "unix:path=/run/user/1000/bus"},
        {nullptr, nullptr, (dir / "bus").string(), "(unset)"},
    };
    const char* touched[] = {"XCOMPOSEFILE", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"};
    std::vector<std::string> before;
    for (const char* name : touched) before.push_back(get(name));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.compose ? c.compose : "no compose file") + ", " +
                     (c.address ? c.address : "no bus address") + ", " + c.runtime);
        auto put = [](const char* name, const char* value) {
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        };
        put("XCOMPOSEFILE", c.compose);
        put("DBUS_SESSION_BUS_ADDRESS", c.address);
        setenv("XDG_RUNTIME_DIR", c.runtime.c_str(), 1);
        {
            window_probe::VideoStartEnvironment lean;
            EXPECT_EQ(get("XCOMPOSEFILE"), "/dev/null");
            EXPECT_EQ(get("DBUS_SESSION_BUS_ADDRESS"), c.addressWhileStarting);
        }
        EXPECT_EQ(get("XCOMPOSEFILE"), c.compose ? c.compose : "(unset)");
        EXPECT_EQ(get("DBUS_SESSION_BUS_ADDRESS"), c.address ? c.address : "(unset)");
    }
    close(fd);
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == "(unset)")
            unsetenv(touched[i]);
        else
            setenv(touched[i], before[i].c_str(), 1);
    }
    fs::remove_all(dir);
}
