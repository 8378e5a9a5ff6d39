#include "engine/WindowProbe.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#include <unistd.h>
#define PINTU_LINUX_DESKTOP 1
#endif

namespace eng::window_probe {
namespace {

bool Named(const char* v) {
    return v && *v;
}

bool Is(const char* v, const char* name) {
    return v && SDL_strcasecmp(v, name) == 0;
}

#ifdef PINTU_LINUX_DESKTOP
// A GPU the process may draw with: a DRI render node it can open, or NVIDIA's own device. Looking
// at the device files loads nothing, where asking GL would load the very rasteriser avoided.
std::string GpuDevice() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec)) {
        std::string p = e.path().string();
        if (e.path().filename().string().rfind("renderD", 0) == 0 && access(p.c_str(), R_OK | W_OK) == 0)
            return p;
    }
    if (access("/dev/nvidiactl", R_OK | W_OK) == 0) return "/dev/nvidiactl";
    return {};
}

// Whether the X server lets its clients draw on the GPU (an X server in memory, as Xvfb, does
// not: GL there is drawn by the processor whatever the machine has). Asked through the Xlib SDL
// has already loaded, not one of our own.
bool XServerRendersDirect(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return false;
    using QueryExtension = int (*)(::Display*, const char*, int*, int*, int*);
    auto query = reinterpret_cast<QueryExtension>(dlsym(xlib, "XQueryExtension"));
    bool direct = false;
    for (const char* ext : {"DRI3", "DRI2", "NV-GLX"}) {
        int op = 0, ev = 0, err = 0;
        if (query && query(info.info.x11.display, ext, &op, &ev, &err)) direct = true;
    }
    dlclose(xlib);
    return direct;
}
#endif

}  // namespace

bool DisplayReachable() {
#ifdef PINTU_LINUX_DESKTOP
    if (Named(std::getenv("DISPLAY"))) return true;
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    std::string socket = Named(wl) ? wl : "wayland-0";
    if (socket[0] != '/') {
        const char* run = std::getenv("XDG_RUNTIME_DIR");
        if (!Named(run)) return false;
        socket = std::string(run) + "/" + socket;
    }
    std::error_code ec;
    return std::filesystem::exists(socket, ec);
#elif defined(__EMSCRIPTEN__)
    return true;  // the page's canvas, there before the game starts
#else
    return true;
#endif
}

#ifdef PINTU_LINUX_DESKTOP
namespace {
// Whether D-Bus would find a session bus without starting one: the address given, or the socket a
// user session keeps in its runtime folder.
bool SessionBusKnown() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return Named(run) && std::filesystem::is_socket(std::string(run) + "/bus", ec);
}
}  // namespace

VideoStartEnvironment::VideoStartEnvironment() {
    // An empty compose table: keys still come as they are (Escape, the back key), only the
    // sequences that compose text are gone.
    Set("XCOMPOSEFILE", "/dev/null");
    // An address D-Bus cannot use: it fails at once, as it would after dbus-launch found no bus,
    // and keeps that answer for the rest of the run.
    if (!SessionBusKnown()) Set("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

VideoStartEnvironment::~VideoStartEnvironment() {
    for (int i = _count - 1; i >= 0; --i) {
        if (_saved[i].was)
            setenv(_saved[i].name, _saved[i].value.c_str(), 1);
        else
            unsetenv(_saved[i].name);
    }
}

void VideoStartEnvironment::Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    _saved[_count++] = {name, old != nullptr, old ? old : ""};
    setenv(name, value, 1);
}
#else
VideoStartEnvironment::VideoStartEnvironment() = default;
VideoStartEnvironment::~VideoStartEnvironment() = default;
void VideoStartEnvironment::Set(const char*, const char*) {}
#endif

Choice Choose(SDL_Window* window) {
#ifdef __EMSCRIPTEN__
    // The page's 2D canvas takes the frame's changed parts (engine/web); no WebGL is built in.
    (void)window;
    return {false, "the page's 2D canvas"};
#endif
    // SDL's own switches, asked for by name, decide.
    const char* accel = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    if (Named(accel)) {
        bool off = Is(accel, "0") || Is(accel, "false") || Is(accel, "software");
        return {!off, std::string("SDL_FRAMEBUFFER_ACCELERATION=") + accel};
    }
    if (Is(SDL_GetHint(SDL_HINT_RENDER_DRIVER), "software")) return {false, "SDL_RENDER_DRIVER=software"};
    const char* video = SDL_GetCurrentVideoDriver();
    if (Is(video, "dummy") || Is(video, "offscreen"))
        return {false, std::string("SDL's ") + video + " video driver shows nothing on a GPU"};
    // What SDL was built with, read from its list (no renderer made, so no GL loaded).
    bool accelerated = false;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED))
            accelerated = true;
    }
    if (!accelerated) return {false, "SDL has no hardware renderer"};
#ifdef PINTU_LINUX_DESKTOP
    std::string gpu = GpuDevice();
    if (gpu.empty()) return {false, "no GPU: no /dev/dri render node"};
    if (Is(video, "x11") && !XServerRendersDirect(window))
        return {false, "the X server offers no direct rendering: no DRI3, DRI2 or NV-GLX"};
    return {true, "a GPU at " + gpu};
#else
    (void)window;
    return {true, "a hardware renderer"};
#endif
}

}  // namespace eng::window_probe
