#pragma once
// The browser's side of the platform layer (the WebAssembly build only). The page's script
// (web/pintu.js) mounts the save folder from IndexedDB before main runs and defines the host
// object; these are the calls between it and the engine.
#include <string>

namespace eng {
struct AppOptions;
}

namespace eng::web {

// The frame loop on the browser's animation frames. The call never returns: it leaves by an
// exception that unwinds the stack to the page (running the destructors on the way), and the
// browser calls the frame back from then on. What the frames use must not live on that stack.
int Run(const AppOptions& options);
// The preference store committed a change: the save folder is copied to IndexedDB right after
// (the page does it once for a burst of writes, and again when it is hidden).
void StoreChanged();
// A file of the assets that the page fetches only when it is first read (a stage's picture): true
// once it is there. False for files that are not fetched so (they are there or never will be).
bool EnsureAsset(const std::string& path);
// A file fetched later (so that it is there once read), without fetching it.
bool LaterAsset(const std::string& path);
// Starts the background fetch of the files the screens after the first want soon.
void FetchSoonAssets();
// Shows a frame drawn in memory (RGBA bytes, pitch bytes a row, the canvas's own pixels) on the
// page's canvas: only the rects given (x, y, w, h each), or all of it when there are none.
void ShowFrame(const void* pixels, int w, int h, int pitch, const int* rects, int count);

}  // namespace eng::web
