// Files the page does not load before its first frame, listed in <assets>/lazy.txt ("soon PATH"
// or "later PATH", below lazy/ beside the page). The "soon" ones (the screens' large backgrounds)
// are fetched in the background as soon as the first frame is up; the "later" ones
// (the stages' and the picture book's pictures) when the game first reads one, together with the
// one after it in the list, so that the next stage's picture is usually there before it is asked
// for. A read of a file that has not arrived yet waits for it (a synchronous request), so that
// the reading code stays as on the desktop.
#include <emscripten.h>

#include <string>

#include "engine/web/Web.h"

// clang-format off
// pintuLazy() (web/pre.js) holds the lists and what has arrived.
EM_JS(int, pintu_asset_ensure, (const char* pathText), {
    const path = UTF8ToString(pathText);
    const st = pintuLazy();
    const at = st.index.get(path);
    if (at === undefined) return 0;
    // The next of the "later" list, in the background.
    const next = st.list[at + 1];
    if (st.mode[at] === "later" && next !== undefined && st.mode[at + 1] === "later") st.ahead(next);
    if (st.exists("/assets/" + st.list[at])) return 1;
    const xhr = new XMLHttpRequest();
    xhr.open("GET", "lazy/" + st.list[at], false);
    // Bytes through a text answer: a synchronous request on the page cannot ask for an ArrayBuffer.
    xhr.overrideMimeType("text/plain; charset=x-user-defined");
    try {
        xhr.send(null);
    } catch (e) {
        console.error("pintu: could not fetch " + st.list[at] + ": " + e);
        return 0;
    }
    if (xhr.status !== 200) {
        console.error("pintu: could not fetch " + st.list[at] + ": status " + xhr.status);
        return 0;
    }
    const s = xhr.responseText;
    const bytes = new Uint8Array(s.length);
    for (let i = 0; i < s.length; ++i) bytes[i] = s.charCodeAt(i) & 0xff;
    st.store(path, bytes);
    return 1;
});

EM_JS(int, pintu_asset_listed, (const char* path), {
    return pintuLazy().index.has(UTF8ToString(path)) ? 1 : 0;
});

// After the first frame: the "soon" files, a few at a time.
EM_JS(void, pintu_assets_soon, (), {
    const st = pintuLazy();
    const soon = st.list.filter((rel, i) => st.mode[i] === "soon");
    let next = 0;
    const more = () => {
        if (next < soon.length) st.ahead(soon[next++]).finally(more);
    };
    for (let i = 0; i < 3; ++i) more();
});
// clang-format on

namespace eng::web {

bool LaterAsset(const std::string& path) {
    return pintu_asset_listed(path.c_str()) != 0;
}

void FetchSoonAssets() {
    pintu_assets_soon();
}

bool EnsureAsset(const std::string& path) {
    return pintu_asset_ensure(path.c_str()) != 0;
}

}  // namespace eng::web
