"""The web build's goals in headless Chromium, from the reference server (scripts/bench runs it
after scripts/web build): page open to the home page, bytes sent before the first frame
(compressed, as sent), and the page thread's time per frame while a cell is dragged.
Writes bench_web.json in the form of the other benchmarks' results.

  /usr/bin/python3 bench/web_bench.py BUILD_ROOT OUT_FOLDER [SERVER]

SERVER is the pintu-server to serve the page with; BUILD_ROOT/web-tools/server/pintu-server by default.
"""
import json
import os
import shutil
import statistics
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import browser_test as bt  # noqa: E402
import cdp  # noqa: E402

RUNS = 5


def main(build, out, server_binary=None):
    folder = tempfile.mkdtemp(prefix="pintu-web-bench-")
    server = cdp.Server(server_binary or os.path.join(build, "web-tools", "server", "pintu-server"),
                        os.path.join(build, "web"),
                        os.path.join(ROOT, "assets", "Config"), folder)
    opens, sizes, drags = [], [], []
    try:
        for _ in range(RUNS):
            # A fresh browser each time: nothing cached, no saved game.
            browser = cdp.Browser(folder)
            try:
                page = browser.page()
                page.send("Runtime.enable")
                t0 = time.monotonic()
                page.send("Page.navigate", url=server.url)
                page.wait_for(bt.shown("btnEnterGame"), 30, "the home page")
                opens.append(time.monotonic() - t0)
                sizes.append(page.eval("pintu.bytesBeforeFirstFrame"))
                page.tap(page.node("btnEnterGame"))
                page.wait_for(bt.shown("PuzzleCell"), 15, "the board")
                bt.settle(page)
                a, b = bt.cells(page)[0], bt.cells(page)[4]
                # A slow drag: a move every frame for about a second.
                page.eval("pintu.frameMs = []")
                (x0, y0), (x1, y1) = page.centre(a), page.centre(b)
                page.mouse("mouseMoved", x0, y0, 0)
                page.mouse("mousePressed", x0, y0)
                steps = 60
                for i in range(1, steps + 1):
                    page.mouse("mouseMoved", x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
                    page.frame()
                frames = page.eval("pintu.frameMs")
                page.eval("pintu.frameMs = null")
                page.mouse("mouseReleased", x1, y1)
                drags.extend(frames[5:])  # the frames after the pick-up
                page.close()
            finally:
                browser.close()
    finally:
        server.stop()
        shutil.rmtree(folder, ignore_errors=True)
    drags.sort()
    results = {"benchmarks": [
        {"name": "BM_WebOpenToHomePage", "real_time": statistics.median(opens) * 1000, "time_unit": "ms",
         "max_ms": max(opens) * 1000},
        {"name": "BM_WebBytesBeforeFirstFrame", "real_time": 0, "time_unit": "ms",
         "bytes": max(sizes), "mib": max(sizes) / 2**20},
        {"name": "BM_WebDragFrame", "real_time": statistics.median(drags), "time_unit": "ms",
         "p95_ms": drags[int(len(drags) * 0.95)], "max_ms": drags[-1], "frames": len(drags)},
    ]}
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "bench_web.json"), "w") as f:
        json.dump(results, f, indent=1)
    print("web: open to home page %.2f s (median of %d, worst %.2f s); %.2f MiB before the first frame;"
          " drag frame %.2f ms median, %.2f ms p95, %.2f ms worst of %d frames"
          % (statistics.median(opens), RUNS, max(opens), max(sizes) / 2**20, statistics.median(drags),
             drags[int(len(drags) * 0.95)], drags[-1], len(drags)))


if __name__ == "__main__":
    main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]),
         os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None)
