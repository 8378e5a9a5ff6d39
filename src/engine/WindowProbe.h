#pragma once
// How a window's frames reach the screen, chosen without loading any GL library: a hardware
// renderer's texture where a GPU draws it, else the window's own surface. Without a GPU a GL
// renderer is Mesa's software rasteriser, which loads libLLVM, starts a thread a core and
// composites the whole window at every present.
#include <string>

struct SDL_Window;

namespace eng::window_probe {

// Whether a display can be reached at all: an X display named, or a Wayland socket there; always
// true where the system has no such notion (phones, the web, other desktops).
bool DisplayReachable();

struct Choice {
    bool hardware = false;
    std::string why;
};
// For a window made (without SDL_WINDOW_OPENGL) on the current video driver.
Choice Choose(SDL_Window* window);

// Held while SDL's video starts, and only then: spares the game two things it has no use for,
// which cost a start in a window about as much processor time as the whole first frame. Xlib's
// input method reads and parses the locale's compose table (some 350 KB) for text input, and the
// game takes none; where there is no session bus, D-Bus forks dbus-launch to start one. Both are
// asked for through the environment, which is put back as it was when this goes, so that nothing
// started later (the browser a link opens) inherits it. Start-up has no other thread yet to read
// the environment meanwhile.
class VideoStartEnvironment {
  public:
    VideoStartEnvironment();
    ~VideoStartEnvironment();
    VideoStartEnvironment(const VideoStartEnvironment&) = delete;
    VideoStartEnvironment& operator=(const VideoStartEnvironment&) = delete;

  private:
    struct Saved {
        const char* name;
        bool was;
        std::string value;
    };
    Saved _saved[2]{};
    int _count = 0;
    void Set(const char* name, const char* value);
};

}  // namespace eng::window_probe
