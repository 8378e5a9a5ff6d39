"""The web build in headless Chromium, from the reference server: the home page comes, stage 1
starts by a real pointer event on btnEnterGame, is solved by drags (the deal read from
pintu.dump()), and after a reload the level is still the one won to; a photo picked in the page's
file picker joins the album.

  /usr/bin/python3 tests/web/browser_test.py BUILD_DIR [SERVER]   (scripts/test runs it after scripts/web build)

SERVER is the pintu-server to serve the page with; BUILD_DIR/web-tools/server/pintu-server by default.
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


# The board's drag cool-down (PuzzleBoard::kDragCoolDown) with a margin.
COOL_DOWN_MS = 700


def shown(name):
    return "(() => window.pintu && pintu.ready && pintu.dump().some(n => n.name === %r))()" % name


def text_of(name):
    return "(() => { const n = window.pintu && pintu.ready && pintu.dump().find(n => n.name === %r); return n ? n.text : ''; })()" % name


def cells(page):
    return [n for n in page.eval("pintu.dump()") if n.get("name") == "PuzzleCell"]


def solve(page):
    """Swaps cells by drags until every cell shows its own part of the picture."""
    board = cells(page)
    assert len(board) >= 4, "no board: %d cells" % len(board)
    settle(page)
    for _ in range(len(board)):
        board = cells(page)
        wrong = [c for c in sorted(board, key=lambda c: c["props"]["index"])
                 if c["props"]["spriteCell"] != c["props"]["index"]]
        if not wrong:
            return
        target = wrong[0]
        want = target["props"]["index"]
        source = next(c for c in board if c["props"]["spriteCell"] == want)
        page.drag(source, target)
        # The swap is shown once the target cell holds its part.
        page.wait_for("(() => pintu.dump().some(n => n.name === 'PuzzleCell' && n.props.index === %d"
                      " && n.props.spriteCell === %d))()" % (want, want), 10, "cell %d to take its part" % want)
        settle(page)
        # A press on a cell starts the board's drag cool-down; the next drag waits it out on the
        # page's own clock.
        page.eval("new Promise(r => { const t0 = performance.now();"
                  " const f = () => performance.now() - t0 > %d ? r(1) : requestAnimationFrame(f); f(); })"
                  % COOL_DOWN_MS, await_promise=True)


def pick_photo(page):
    """The album's btnPick opens the page host's file picker; the file chosen there is cut, kept
    and shown as the album's cell."""
    page.tap(page.node("btnMyPhoto"))
    page.wait_for(shown("btnPick"), 10, "the album")
    page.send("Page.setInterceptFileChooserDialog", enabled=True)
    page.tap(page.node("btnPick"))
    page.wait_event("Page.fileChooserOpened", 10)
    opened = next(e for e in page.events if e.get("method") == "Page.fileChooserOpened")
    page.send("DOM.setFileInputFiles", files=[os.path.join(ROOT, "assets", "art", "puzzle", "pic_pt_1.png")],
              backendNodeId=opened["params"]["backendNodeId"])
    page.wait_for(shown("MyPhotoCell(Clone)"), 15, "the picked photo in the album")


def settle(page, frames=3):
    """Waits until the cells stay where they are for a few frames (the swap's glide is over)."""
    last, same = None, 0
    for _ in range(600):
        now = [tuple(c["rect"]) for c in cells(page)]
        same = same + 1 if now == last else 0
        if same >= frames:
            return
        last = now
        page.frame()
    raise AssertionError("the board never came to rest")


def run(build, server_binary=None):
    folder = tempfile.mkdtemp(prefix="pintu-web-test-")
    server = cdp.Server(server_binary or os.path.join(build, "web-tools", "server", "pintu-server"),
                        os.path.join(build, "web"),
                        os.path.join(ROOT, "assets", "Config"), folder)
    browser = cdp.Browser(folder)
    results = []
    page = None

    def check(name, fn):
        try:
            fn()
            results.append((name, None))
            print("[ OK ] " + name)
        except Exception as e:  # noqa: BLE001 - every failure is reported, then the run fails
            results.append((name, e))
            print("[FAIL] %s: %s" % (name, e))
            raise

    try:
        page = browser.page()
        page.send("Runtime.enable")
        page.send("Page.enable")
        page.send("Page.navigate", url=server.url)
        check("the page draws its first frame and reaches the home page",
              lambda: page.wait_for(shown("btnEnterGame"), 30, "the home page"))
        check("stage 1 is shown on the home page",
              lambda: page.wait_for("(%s).startsWith('第1关')" % text_of("stageText"), 10, "stage 1's name"))
        page.tap(page.node("btnEnterGame"))
        check("a real pointer event on btnEnterGame starts stage 1",
              lambda: page.wait_for(shown("PuzzleCell"), 15, "the board"))
        check("stage 1 is solved by drags", lambda: solve(page))
        check("the success dialog comes and unlocks", lambda: page.wait_for(shown("btnSure"), 15, "btnSure"))
        page.tap(page.node("btnSure"))
        check("the home page shows stage 2",
              lambda: page.wait_for("(%s).startsWith('第2关')" % text_of("stageText"), 15, "stage 2's name"))
        check("the save reaches IndexedDB", lambda: page.wait_for("pintu.syncs > 0 && pintu.saved()", 15, "the sync"))
        page.reload()
        check("after a reload the level is kept",
              lambda: page.wait_for("(%s).startsWith('第2关')" % text_of("stageText"), 30, "stage 2 after the reload"))
        check("a photo picked in the browser's file picker is kept in the album", lambda: pick_photo(page))
        errors = [line for line in page.console if line.startswith("exception:")]
        check("no uncaught exception on the page", lambda: (_ for _ in ()).throw(AssertionError(errors[0]))
              if errors else None)
    except Exception:
        pass
    finally:
        if page and any(e for _, e in results):
            print("page console (last lines):\n  " + "\n  ".join(page.console[-30:]))
        if page:
            page.close()
        browser.close()
        server.stop()
        shutil.rmtree(folder, ignore_errors=True)
    failed = sum(1 for _, e in results if e)
    print("web: %d passed, %d failed" % (len(results) - failed, failed))
    return 1 if failed or len(results) < 10 else 0


if __name__ == "__main__":
    sys.exit(run(os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")),
                 os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None))
