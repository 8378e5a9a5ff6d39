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

}  // namespace eng::window_probe
