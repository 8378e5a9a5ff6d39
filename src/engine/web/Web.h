#pragma once
// The browser's side of the platform layer (the WebAssembly build only). The page's script
// (web/pintu.js) mounts the save folder from IndexedDB before main runs and defines the host
// object; these are the calls between it and the engine.
namespace eng {
struct AppOptions;
}

namespace eng::web {

// The frame loop on the browser's animation frames. The call never returns: the browser calls
// back once a frame, and the caller's locals stay alive for as long as the page.
int Run(const AppOptions& options);
// The preference store committed a change: the save folder is copied to IndexedDB right after
// (the page does it once for a burst of writes, and again when it is hidden).
void StoreChanged();

}  // namespace eng::web
