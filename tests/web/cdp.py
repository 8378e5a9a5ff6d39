"""The game in headless Chromium, driven over the DevTools protocol: the reference server with
--web, a browser with a fresh profile, and a page object for evaluating script and sending real
pointer events. Shared by the browser test (tests/web/browser_test.py) and the benchmarks
(bench/web_bench.py)."""
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket  # Debian's python3-websocket


def find_chromium():
    for name in (os.environ.get("PINTU_CHROMIUM", ""), "chromium", "chromium-browser", "google-chrome"):
        if name and shutil.which(name):
            return shutil.which(name)
    raise RuntimeError("no Chromium on PATH (Debian's chromium; PINTU_CHROMIUM names another)")


class Server:
    """pintu-server on a free loopback port, serving the web build at /."""

    def __init__(self, binary, web, tables, folder):
        self.proc = subprocess.Popen(
            [binary, "--port", "0", "--db", os.path.join(folder, "server.sqlite3"), "--tables", tables, "--web", web],
            stderr=subprocess.PIPE, text=True)
        deadline = time.monotonic() + 20
        self.port = None
        while time.monotonic() < deadline:
            line = self.proc.stderr.readline()
            if not line:
                break
            m = re.search(r"listening on [0-9.]+:(\d+)", line)
            if m:
                self.port = int(m.group(1))
                break
        if not self.port:
            self.stop()
            raise RuntimeError("pintu-server did not start")
        # The access log goes on; read it away so that the server never blocks on a full pipe.
        self.log = []
        threading.Thread(target=self._drain, daemon=True).start()

    def _drain(self):
        for line in self.proc.stderr:
            self.log.append(line)

    @property
    def url(self):
        return "http://127.0.0.1:%d/" % self.port

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


class Browser:
    def __init__(self, folder):
        self.profile = tempfile.mkdtemp(prefix="profile-", dir=folder)
        args = [find_chromium(), "--headless", "--remote-debugging-port=0", "--user-data-dir=" + self.profile,
                # No GPU flags: the game shows its frames through a 2D canvas, not WebGL, and the
                # browser composites on the processor as on any machine without a GPU.
                # This machine's network is closed: no calls home.
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-first-run", "--disable-quic", "--no-default-browser-check",
                "--window-size=540,960", "about:blank"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium will not start as root otherwise
        self.proc = subprocess.Popen(args, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True)
        port = None
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            line = self.proc.stderr.readline()
            if not line:
                break
            m = re.search(r"DevTools listening on ws://[^:]+:(\d+)/", line)
            if m:
                port = int(m.group(1))
                break
        if not port:
            self.close()
            raise RuntimeError("Chromium did not start")
        threading.Thread(target=lambda: [None for _ in self.proc.stderr], daemon=True).start()
        self.port = port

    def page(self):
        pages = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port))
        target = next(p for p in pages if p.get("type") == "page")
        return Page(target["webSocketDebuggerUrl"])

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.console = []

    def send(self, method, **params):
        self.next_id += 1
        my = self.next_id
        self.ws.send(json.dumps({"id": my, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == my:
                if "error" in msg:
                    raise RuntimeError("%s: %s" % (method, msg["error"]))
                return msg.get("result", {})
            self._event(msg)

    def _event(self, msg):
        if msg.get("method") == "Runtime.consoleAPICalled":
            args = msg["params"].get("args", [])
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
        elif msg.get("method") == "Runtime.exceptionThrown":
            self.console.append("exception: " + json.dumps(msg["params"]["exceptionDetails"])[:2000])
        else:
            self.events.append(msg)

    def eval(self, expression, await_promise=False):
        r = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=await_promise)
        if "exceptionDetails" in r:
            raise RuntimeError("page script failed: %s" % json.dumps(r["exceptionDetails"])[:1000])
        return r["result"].get("value")

    def reload(self):
        """Reloads the page, bypassing the cache; returns once the new document has loaded (a look
        at the page before that can reach the old one as it goes)."""
        self.events.clear()
        self.send("Page.reload", ignoreCache=True)
        self.wait_event("Page.loadEventFired", 30)

    def wait_event(self, method, seconds):
        """Reads the browser's messages until an event of that method has come (Page.enable on)."""
        deadline = time.monotonic() + seconds
        try:
            while not any(e.get("method") == method for e in self.events):
                if time.monotonic() > deadline:
                    raise AssertionError("timed out waiting for the event %s" % method)
                self.ws.settimeout(max(0.1, deadline - time.monotonic()))
                try:
                    self._event(json.loads(self.ws.recv()))
                except websocket.WebSocketTimeoutException:
                    pass
        finally:
            self.ws.settimeout(60)

    def wait_for(self, expression, seconds=20, what=None):
        """Polls expression until it is truthy; its value, or an error saying what did not come."""
        deadline = time.monotonic() + seconds
        while True:
            v = self._look(lambda: self.eval(expression))
            if v:
                return v
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for %s; page console:\n%s"
                                     % (what or expression, "\n".join(self.console[-40:])))
            # One of the page's frames between looks: the game moves on by its own clock.
            self._look(self.frame)

    @staticmethod
    def _look(fn):
        """fn(), or None when it reached a document as it was being replaced (a navigation in
        flight): the next look asks the new one."""
        try:
            return fn()
        except RuntimeError as e:
            if "navigated or closed" not in str(e) and "context was destroyed" not in str(e):
                raise
            return None

    def frame(self):
        self.eval("new Promise(r => requestAnimationFrame(() => r(1)))", await_promise=True)

    def node(self, name, index=0):
        """The shown node called name in the scene dump (None when it is not shown)."""
        found = [n for n in self.eval("pintu.dump()") if n.get("name") == name]
        return found[index] if len(found) > index else None

    def to_page(self, x, y):
        """Design units (750 x 1334, y down) to the page's CSS pixels."""
        r = self.eval("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                      " return [r.left, r.top, r.width, r.height]; })()")
        return r[0] + x * r[2] / 750.0, r[1] + y * r[3] / 1334.0

    def centre(self, node):
        left, top, w, h = node["rect"]
        return self.to_page(left + w / 2, top + h / 2)

    def mouse(self, kind, x, y, buttons=1):
        self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                  buttons=buttons if kind != "mouseReleased" else 0, clickCount=1)

    def tap(self, node):
        x, y = self.centre(node)
        self.mouse("mouseMoved", x, y, 0)
        self.mouse("mousePressed", x, y)
        self.mouse("mouseReleased", x, y)

    def drag(self, a, b, steps=8):
        (x0, y0), (x1, y1) = self.centre(a), self.centre(b)
        self.mouse("mouseMoved", x0, y0, 0)
        self.mouse("mousePressed", x0, y0)
        for i in range(1, steps + 1):
            self.mouse("mouseMoved", x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
            # Each move reaches the game in a frame of its own, as a finger's would.
            self.frame()
        self.mouse("mouseReleased", x1, y1)

    def close(self):
        self.ws.close()
