// Runs inside the game's module before main: the command line, the canvas, and the save folder
// kept in IndexedDB (read before main starts; written after every committed change and when the
// page is hidden, so that a reload or a closed tab loses nothing).
var pintu = (globalThis.pintu = globalThis.pintu || {});
Module.canvas = document.getElementById("canvas");
// The page talks to the server that served it.
Module.arguments = ["--data-dir", "/save", "--assets", "/assets", "--Url=" + location.origin + "/",
                    "--geoUrl=" + location.origin].concat(pintu.arguments || []);
Module.preRun = (Module.preRun || []).concat([function () {
  FS.mkdir("/save");
  FS.mount(IDBFS, {}, "/save");
  addRunDependency("save");
  FS.syncfs(true, function (err) {
    if (err) console.error("pintu: the saved game could not be read from IndexedDB: " + err);
    removeRunDependency("save");
  });
}]);
// The first AudioContext of a page starts the browser's audio side (a tenth of a second on the
// page's thread); the game's comes after its first frame, where that would hold the start screen
// back. A throwaway one, made while the code is still being fetched and compiled, takes that on.
setTimeout(function () {
  try { new (globalThis.AudioContext || globalThis.webkitAudioContext)().close(); } catch (e) {}
}, 0);
Module.print = function (text) { console.log(text); };
Module.printErr = function (text) { console.warn(text); };

(function () {
  var running = false, again = false;
  pintu.syncs = 0;
  function sync() {
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.error("pintu: the game could not be saved to IndexedDB: " + err);
      else pintu.syncs++;
      if (again) { again = false; sync(); }
    });
  }
  pintu.storeChanged = sync;
  // Nothing waits to be written (tests reload once this is true).
  pintu.saved = function () { return !running && !again; };
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") sync();
  });
  addEventListener("pagehide", sync);
})();

// What the page had fetched when its first frame was drawn (bytes as sent, compressed).
pintu.onFirstFrame = function () {
  var entries = performance.getEntriesByType("navigation").concat(performance.getEntriesByType("resource"));
  pintu.bytesBeforeFirstFrame = entries.reduce(function (n, e) { return n + (e.transferSize || 0); }, 0);
  pintu.firstFrameMs = performance.now();
  pintu.ready = true;
};
pintu.dump = function () {
  return JSON.parse(UTF8ToString(Module._pintu_scene_dump()));
};
pintu.answer = function (callback, arg) {
  return Module.ccall("pintu_host_answer", "number", ["string", "string"], [callback, arg == null ? "" : String(arg)]) === 1;
};
pintu.seal = function (text) {
  return Module.ccall("pintu_seal", "string", ["string"], [String(text)]);
};

// The files fetched after the first frame (src/engine/web/AssetsWeb.cpp): the lists from
// /assets/lazy.txt, lines "soon PATH" or "later PATH".
var pintuLazyState = null;
function pintuLazy() {
  if (pintuLazyState) return pintuLazyState;
  var st = (pintuLazyState = { list: [], mode: [], index: new Map(), busy: new Map() });
  try {
    new TextDecoder().decode(FS.readFile("/assets/lazy.txt")).split("\n").forEach(function (line) {
      var space = line.indexOf(" ");
      if (space < 0) return;
      st.index.set("/assets/" + line.substring(space + 1), st.list.length);
      st.mode.push(line.substring(0, space));
      st.list.push(line.substring(space + 1));
    });
  } catch (e) {
    console.error("pintu: no list of the files fetched later: " + e);
  }
  st.exists = function (p) {
    try { FS.stat(p); return true; } catch (e) { return false; }
  };
  st.store = function (p, bytes) {
    try { FS.mkdirTree(p.substring(0, p.lastIndexOf("/"))); } catch (e) {}
    FS.writeFile(p, bytes);
  };
  // One file in the background (once); the promise settles when it is there or has failed.
  st.ahead = function (rel) {
    var p = "/assets/" + rel;
    if (st.exists(p)) return Promise.resolve();
    if (st.busy.has(p)) return st.busy.get(p);
    var job = fetch("lazy/" + rel)
      .then(function (r) { return r.ok ? r.arrayBuffer() : Promise.reject("status " + r.status); })
      .then(function (b) { if (!st.exists(p)) st.store(p, new Uint8Array(b)); })
      .catch(function (e) { console.warn("pintu: could not fetch " + rel + " ahead: " + e); })
      .finally(function () { st.busy.delete(p); });
    st.busy.set(p, job);
    return job;
  };
  return st;
}
