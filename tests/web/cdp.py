"""A small driver of headless Chromium through its DevTools protocol: starts the browser on a
private profile, opens a page and sends it commands, touches, mouse events and keys as a
user's device would."""
import base64
import json
import os
import shutil
import struct
import subprocess
import tempfile
import time
import zlib

import websocket


class BrowserError(Exception):
    pass


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    def __init__(self, chromium=None, profile=None):
        self.chromium = chromium or find_chromium()
        if not self.chromium:
            raise BrowserError("no chromium")
        self.profile = profile or tempfile.mkdtemp(prefix="tavlio-chromium-")
        self.own_profile = profile is None
        self.proc = None
        self.ws = None
        self.next_id = 0
        self.events = []

    def start(self):
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        args = [self.chromium, "--headless=new", "--no-sandbox", "--use-angle=swiftshader",
                "--enable-unsafe-swiftshader", "--remote-debugging-port=0",
                "--user-data-dir=" + self.profile, "--no-first-run",
                "--no-default-browser-check", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--mute-audio",
                "--disable-features=Translate,MediaRouter", "--window-size=1280,900",
                "about:blank"]
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 30
        while not os.path.exists(port_file) or len(open(port_file).read().split()) < 2:
            if time.time() > deadline or self.proc.poll() is not None:
                raise BrowserError("chromium did not start")
            time.sleep(0.005)
        port, path = open(port_file).read().split()[:2]
        self.ws = websocket.create_connection(f"ws://127.0.0.1:{port}{path}", timeout=120,
                                              suppress_origin=True)
        return self

    def stop(self):
        if self.ws:
            try:
                self.send("Browser.close")
            except Exception:
                pass
            self.ws.close()
            self.ws = None
        if self.proc:
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
            self.proc = None
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    def send(self, method, params=None, session=None):
        self.next_id += 1
        msg = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = session
        self.ws.send(json.dumps(msg))
        while True:
            reply = json.loads(self.ws.recv())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise BrowserError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self.events.append(reply)

    def new_page(self):
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget",
                            {"targetId": target, "flatten": True})["sessionId"]
        return Page(self, session, target)


class Page:
    def __init__(self, browser, session, target):
        self.b = browser
        self.session = session
        self.target = target
        self.send("Page.enable")
        self.send("Runtime.enable")

    def send(self, method, params=None):
        return self.b.send(method, params, self.session)

    def close(self):
        self.b.send("Target.closeTarget", {"targetId": self.target})

    def console(self):
        """The page's console lines so far."""
        out = []
        for e in self.b.events:
            if e.get("sessionId") == self.session and e.get("method") == "Runtime.consoleAPICalled":
                out.append(" ".join(str(a.get("value", "")) for a in e["params"]["args"]))
        return out

    def eval(self, expression, await_promise=False):
        r = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                           "awaitPromise": await_promise})
        if "exceptionDetails" in r:
            raise BrowserError(f"{expression}: {r['exceptionDetails']}")
        return r["result"].get("value")

    def wait_for(self, expression, timeout=60, what=None):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.eval(expression):
                return
            time.sleep(0.005)
        raise BrowserError(f"timed out waiting for {what or expression}; console: "
                           + " | ".join(self.console()[-10:]))

    # ---- the device ----
    def phone(self, width, height, ratio, landscape=False):
        self.send("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": True,
            "screenOrientation": {"type": "landscapePrimary" if landscape else "portraitPrimary",
                                  "angle": 90 if landscape else 0}})
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def desktop(self, width, height):
        self.send("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})

    def goto(self, url):
        self.send("Page.navigate", {"url": url})

    def reload(self):
        self.send("Page.reload", {"ignoreCache": False})

    # ---- input, in CSS pixels of the page ----
    def touch(self, kind, points):
        """kind: touchStart, touchMove, touchEnd; points: [(x, y, id), ...] down after it."""
        self.send("Input.dispatchTouchEvent", {
            "type": kind, "touchPoints": [{"x": x, "y": y, "id": i} for x, y, i in points]})

    def tap(self, x, y):
        self.touch("touchStart", [(x, y, 0)])
        self.frames(3)
        self.touch("touchEnd", [])
        self.frames(3)

    def drag(self, path, touch=True, steps_per_segment=6):
        """A one-finger (or left mouse) drag along path, a move per animation frame."""
        x, y = path[0]
        self.press(x, y, touch)
        self.frames(3)
        for (x0, y0), (x1, y1) in zip(path, path[1:]):
            for k in range(1, steps_per_segment + 1):
                x = x0 + (x1 - x0) * k / steps_per_segment
                y = y0 + (y1 - y0) * k / steps_per_segment
                self.move(x, y, touch)
                self.frames(1)
        self.frames(3)
        self.release(x, y, touch)
        self.frames(3)

    def press(self, x, y, touch=True):
        if touch:
            self.touch("touchStart", [(x, y, 0)])
        else:
            self.mouse("mouseMoved", x, y)
            self.mouse("mousePressed", x, y, button="left", clickCount=1)

    def move(self, x, y, touch=True):
        if touch:
            self.touch("touchMove", [(x, y, 0)])
        else:
            self.mouse("mouseMoved", x, y, button="left", buttons=1)

    def release(self, x, y, touch=True):
        if touch:
            self.touch("touchEnd", [])
        else:
            self.mouse("mouseReleased", x, y, button="left", clickCount=1)

    def mouse(self, kind, x, y, **extra):
        self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, **extra})

    def wheel(self, x, y, notches):
        """Notches turned away from the user (zoom in) are positive."""
        self.send("Input.dispatchMouseEvent", {"type": "mouseWheel", "x": x, "y": y,
                                               "deltaX": 0, "deltaY": -100 * notches})

    def key(self, key, code, keycode):
        for kind in ("rawKeyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": code,
                                                 "windowsVirtualKeyCode": keycode})

    def type_text(self, text):
        self.send("Input.insertText", {"text": text})

    def enter(self):
        self.send("Input.dispatchKeyEvent", {"type": "rawKeyDown", "key": "Enter",
                                             "code": "Enter", "windowsVirtualKeyCode": 13})
        self.send("Input.dispatchKeyEvent", {"type": "char", "key": "Enter", "text": "\r"})
        self.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": "Enter", "code": "Enter",
                                             "windowsVirtualKeyCode": 13})

    # ---- the app ----
    def frames(self, n):
        """Waits until the app has run n more frames."""
        start = self.eval("tavlio.frames()")
        self.wait_for(f"tavlio.frames() >= {start + n}", timeout=30, what=f"{n} frames")

    def play(self, script):
        error = self.eval(f"tavlio.play({json.dumps(script)})")
        if error:
            raise BrowserError("the script was refused: " + error)
        self.wait_for("!tavlio.playing()", timeout=120, what="the script to end")
        self.frames(2)

    def dump(self):
        return self.eval("tavlio.dump()")

    def screenshot(self, path):
        """Saves the page as the screen shows it (device pixels) as a PNG file."""
        data = base64.b64decode(self.send("Page.captureScreenshot", {"format": "png"})["data"])
        with open(path, "wb") as f:
            f.write(data)

    def colour(self, x, y):
        """The colour the screen shows at (x, y) in CSS pixels, as (r, g, b)."""
        w, h, rows = self.region(x, y, 1, 1)
        return rows[h // 2][w // 2]

    def region(self, x, y, w, h):
        """The screen's pixels (device pixels) of a rectangle given in CSS pixels."""
        data = base64.b64decode(self.send("Page.captureScreenshot", {
            "format": "png", "clip": {"x": x, "y": y, "width": w, "height": h, "scale": 1}})["data"])
        return decode_png(data)


def decode_png(data):
    """Width, height and rows of (r, g, b) of an 8-bit RGB or RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, w, h, kind = 8, b"", 0, 0, 0
    while pos < len(data):
        n, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if tag == b"IHDR":
            w, h, depth, kind = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and kind in (2, 6), (depth, kind)
        elif tag == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    bpp = 3 if kind == 2 else 4
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return w, h, rows
