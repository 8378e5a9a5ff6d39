#pragma once
// The window (or, headless, an off-screen 750 x 1334 surface on SDL's software renderer) and the
// drawing of the scene: the design canvas scaled to fit and letterboxed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"

struct SDL_Surface;

namespace eng {

class Canvas;
class Node;

class Display {
  public:
    // Opens the window, or the off-screen canvas when headless (no display needed).
    static bool Open(bool headless, std::string* error = nullptr);
    static void Close();
    static bool IsOpen();
    static bool IsHeadless();

    // Draws the scene and shows it (the frame's drawing step). Windowed, only what changed since
    // the last frame is drawn, and a frame where nothing changed is neither drawn nor shown; true
    // when pixels were drawn.
    static bool Render();
    // Whether a frame draws only what changed (on by default in a window; headless frames are
    // drawn whole unless this asks otherwise).
    static void SetIncremental(bool on);
    // The next frame is drawn whole.
    static void Invalidate();
    struct Stats {
        uint64_t framesDrawn = 0;
        uint64_t lastPixels = 0;  // pixels drawn again in the last frame that drew any
    };
    static Stats GetStats();
    // Whether the window can have input (not on SDL's offscreen or dummy driver).
    static bool HasInput();
    // Windowed: reads window events into the pointer queue; false once the window is closed.
    static bool PumpEvents();
    // Writes a PNG of the frame (headless: the design canvas; windowed: the window).
    static bool SaveShot(const std::string& path, std::string* error = nullptr);
    // The current frame's pixels as a surface the caller frees (RGBA32), or null.
    static SDL_Surface* ReadPixels();

    // Pixels per design unit and the letterbox offset in window pixels.
    static float Scale();
    static Vec2 Offset();
    // Window pixels to design coordinates.
    static Vec2 ScreenToDesign(Vec2 pixels);

    // Draws a subtree onto a canvas (graphics in depth-first order, masks clip).
    static void DrawTree(Canvas& canvas, Node* root);
    // Called on the main thread when the window's back key (Escape, or a phone's back) is pressed;
    // none set: the key does nothing.
    static void SetBackKeyHandler(std::function<void()> handler);
    static Color background;
    static Color letterbox;
};

}  // namespace eng
