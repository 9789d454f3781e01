#!/usr/bin/env python3
"""Tavlio's web build played in a real headless Chromium, as a user's device plays it.

    browser_test.py SITE SCENARIO [--app TAVLIO --rendezvous SERVER --gateway GATEWAY]

SCENARIO: phone, desktop, damaged, tabs, refusals, unconfigured; join_name, join_link and host
play a network game with a native app through a real gateway and rendezvous server on loopback
(the three programs given).

SITE is the built site (scripts/web makes build-web/site). Each scenario serves it on a free
loopback port, opens it in a fresh browser profile, acts through the DevTools protocol's
touch, mouse and key events, and checks what the screen shows (pixels of screenshots) and the
state dump the page offers (tavlio.dump(), the text of the desktop's --dump). Exits 77 (a
skip) when no Chromium is installed or the site is not built."""
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peers  # noqa: E402
try:
    import cdp  # noqa: E402
except ImportError as missing:  # the websocket module (python3-websocket)
    cdp = None
    MISSING = str(missing)

SKIP = 77
RATIO = 3  # the phone's device pixels per CSS pixel
NET_RATIO = 1  # ... in the network scenarios


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


def objects(dump, kind):
    """The dump's lines of one kind, as dictionaries of their fields."""
    out = []
    for line in dump.splitlines():
        if line.startswith(kind + " "):
            out.append(dict(f.split("=", 1) for f in line.split()[1:] if "=" in f))
    return out


def header(dump, word):
    for line in dump.splitlines():
        if line.startswith(word + " "):
            return dict(f.split("=", 1) for f in line.split()[1:] if "=" in f)
    raise Failure(f"no {word} line in the dump")


def table_lines(dump):
    """What a reload must keep: the players, the hands, the decks and the cards, without what
    a new run gives anew (network ids, the deck's open icons, message numbers)."""
    keep = ("player ", "ObjHand ", "ObjDeck ", "ObjCard ", "ObjHandCard ", "table ")
    drop = ("netid=", "state=", "msg=")
    return [" ".join(f for f in l.split() if not f.startswith(drop))
            for l in dump.splitlines() if l.startswith(keep)]


def to_screen(dump, X, Y):
    """Table units to window pixels through the dump's view (x y w h angle)."""
    v, win = header(dump, "view"), header(dump, "window")
    vx, vy, vw, vh = (float(v[k]) for k in ("x", "y", "w", "h"))
    a = math.radians(float(v["angle"]))
    s = float(win["w"]) / vw
    cx, cy = vx + vw / 2, vy + vh / 2
    dx, dy = X - cx, Y - cy
    # The view turns counter-clockwise on the table; the screen shows the table turned back.
    rx = dx * math.cos(a) - dy * math.sin(a)
    ry = dx * math.sin(a) + dy * math.cos(a)
    return float(win["w"]) / 2 + rx * s, float(win["h"]) / 2 + ry * s


def is_felt(c):
    r, g, b = c
    return b > r + 40 and b > g + 20 and 60 < b < 180  # the table's blue cloth


def card_at(page, x, y, reach=20):
    """Whether a card lies across (x, y): its white frame shows on the row through it, within
    reach CSS pixels to either side."""
    w, h, rows = page.region(x - reach, y, 2 * reach, 1)
    return any(min(c) > 200 for c in rows[h // 2])


def near(a, b, tol):
    return abs(a - b) <= tol


class Scenario:
    def __init__(self, site, browser):
        self.site = site
        self.b = browser
        # The site's config.json is this file, written by the scenarios that need one; while
        # it is missing the page plays alone.
        self.config = os.path.join(tempfile.mkdtemp(prefix="tavlio-webcfg-"), "config.json")
        self.server = subprocess.Popen(
            [sys.executable, os.path.join(ROOT, "platform/web/serve.py"), site, "0", "-q",
             "--config", self.config], stdout=subprocess.PIPE, text=True)
        line = self.server.stdout.readline()
        self.url = "http://127.0.0.1:" + line.rsplit(":", 1)[1].strip("/\n") + "/"
        self.p = None
        self.artefacts = os.environ.get("TAVLIO_ARTEFACTS")

        self.game = None
        # Device pixels per CSS pixel of the phone: the network scenarios take 1, so that the
        # software WebGL of a loaded machine keeps the page's frames (and timers) near real
        # time.
        self.ratio = RATIO

    def set_config(self, text):
        """The site's config.json from now on (None: there is none)."""
        if text is None:
            if os.path.exists(self.config):
                os.remove(self.config)
            return
        with open(self.config, "w") as f:
            f.write(text)

    def close(self):
        if self.game:
            self.game.close()
        if self.server.poll() is None:
            self.server.kill()
            self.server.wait()
        shutil.rmtree(os.path.dirname(self.config), ignore_errors=True)

    def shot(self, name):
        if self.artefacts:
            os.makedirs(self.artefacts, exist_ok=True)
            self.p.screenshot(os.path.join(self.artefacts, f"web_{name}.png"))

    def open(self, phone=True):
        self.p = self.b.new_page()
        if phone:
            self.p.phone(390, 844, self.ratio)
        else:
            self.p.desktop(1280, 800)
        self.p.goto(self.url)
        self.started()

    def started(self):
        self.p.wait_for("window.tavlio && window.tavlio.firstFrameAt > 0", timeout=60,
                        what="the first frame")
        self.p.frames(30)

    def tap_object(self, kind, dx=0.0, dy=0.0, ratio=None, touch=True):
        ratio = ratio or self.ratio
        o = objects(self.p.dump(), kind)
        check(o, f"no {kind} on the screen")
        x, y = float(o[0]["x"]) / ratio + dx, float(o[0]["y"]) / ratio + dy
        if touch:
            self.p.tap(x, y)
        else:
            self.p.press(x, y, touch=False)
            self.p.frames(3)
            self.p.release(x, y, touch=False)
            self.p.frames(3)

    def to_table(self, ratio=None, touch=True):
        ratio = ratio or self.ratio
        """From the title through the two pairs of first-run panels, tapped away."""
        w, h = (390, 844) if touch else (1280, 800)
        for wait in (1, 40, 15):
            self.p.frames(wait)
            if touch:
                self.p.tap(w / 2, h / 2)
            else:
                self.p.press(w / 2, h / 2, touch=False)
                self.p.frames(2)
                self.p.release(w / 2, h / 2, touch=False)
        self.p.frames(40)
        check(first_room(self.p.dump()) == "room table", "the table room did not open")

    def menu(self, ratio=None, touch=True):
        self.tap_object("ObjOptions", -4, 4, ratio, touch)
        self.p.frames(50)
        check(objects(self.p.dump(), "ObjMenuBg"), "the menu did not open")

    def type_in(self, text, numeric):
        focused = self.p.eval("document.activeElement && document.activeElement.id")
        check(focused == "tavlio-input", f"the keyboard's input has no focus ({focused})")
        mode = self.p.eval("document.activeElement.getAttribute('inputmode')")
        check(mode == ("numeric" if numeric else "text"), f"the keyboard shows {mode}")
        self.p.type_text(text)
        self.p.frames(2)
        self.p.enter()
        self.p.frames(60)


def first_room(dump):
    return dump.splitlines()[0]


def phone(s):
    """A phone, 390x844 at ratio 3, by touch, portrait; then reloaded; then turned over."""
    s.open(phone=True)
    p = s.p
    check(first_room(p.dump()) == "room title", "the page does not open at the title")
    # The title's background (packed as JPEG), and its name down the middle.
    p.frames(60)
    back = p.colour(350, 100)
    check(is_felt(back), f"the title's background does not show: {back}")
    _, _, rows = p.region(215, 300, 90, 2)
    check(any(min(c) > 200 for c in rows[0]), "the title's name does not show")
    win = header(p.dump(), "window")
    check((win["w"], win["h"], win["orient"]) == ("1170", "2532", "1"),
          f"the canvas is not the phone's screen at its pixel ratio: {win}")
    s.to_table()
    d = p.dump()
    check(first_room(d) == "room table", "the title and panels did not lead to the table")
    felt = p.colour(40, 780)
    check(is_felt(felt), f"no felt at the table's edge: {felt}")

    # A card off the deck by a real touch drag, left at the lower left.
    deck = objects(d, "ObjDeck")[0]
    dx, dy = to_screen(d, float(deck["x"]), float(deck["y"]))
    drop = (110, 640)
    p.drag([(dx / RATIO, dy / RATIO), (150, 520), drop])
    p.frames(40)
    d = p.dump()
    check(objects(d, "ObjDeck")[0]["cards"] == "51", "the deck did not give a card")
    cards = objects(d, "ObjCard")
    check(len(cards) == 1, f"{len(cards)} loose cards, not one")
    cx, cy = to_screen(d, float(cards[0]["x"]), float(cards[0]["y"]))
    check(near(cx / RATIO, drop[0], 3) and near(cy / RATIO, drop[1], 3),
          f"the card lies at {cx / RATIO:.0f},{cy / RATIO:.0f}, not where the finger lifted")
    beside = p.colour(drop[0] + 40, drop[1])
    check(is_felt(beside) and card_at(p, *drop),
          f"no card shows where it was dropped (the felt beside it: {beside})")
    check(not card_at(p, drop[0], drop[1] + 60), "a card shows below the one dropped")
    s.shot("phone_dropped")

    # A pinch about the middle zooms in; a twist turns the table.
    v0 = header(d, "view")
    mid = (195, 422)

    def two_fingers(r0, r1, a0, a1, steps=12):
        def points(r, a):
            return [(mid[0] + r * math.cos(a), mid[1] - r * math.sin(a), 0),
                    (mid[0] - r * math.cos(a), mid[1] + r * math.sin(a), 1)]
        p.touch("touchStart", points(r0, a0)[:1])
        p.touch("touchStart", points(r0, a0))
        p.frames(2)
        for k in range(1, steps + 1):
            t = k / steps
            p.touch("touchMove", points(r0 + (r1 - r0) * t, a0 + (a1 - a0) * t))
            p.frames(1)
        p.frames(2)
        p.touch("touchEnd", points(r1, a1)[:1])
        p.touch("touchEnd", [])
        p.frames(30)

    two_fingers(80, 120, math.pi / 2, math.pi / 2)
    v1 = header(p.dump(), "view")
    zoom = float(v0["w"]) / float(v1["w"])
    # The fingers spread 1.5 times apart; the zoom counts from where the pinch was told
    # from a drag, a few pixels on.
    check(1.15 < zoom < 1.55, f"the pinch zoomed by {zoom:.2f}, not up to 1.5")
    two_fingers(100, 100, math.pi / 2, math.pi / 2 + math.radians(30))
    v2 = header(p.dump(), "view")
    turn = (float(v2["angle"]) - float(v1["angle"])) % 360
    check(near(turn, 30, 3) or near(turn, 330, 3), f"the twist turned the table by {turn:.1f}")
    s.shot("phone_turned")

    # A hand with a name typed into the phone's keyboard input.
    s.menu()
    s.tap_object("ObjButtonHand")
    p.frames(20)
    s.type_in("Ann", numeric=False)
    hands = objects(p.dump(), "ObjHand")
    check([h["name"] for h in hands] == ["Ann"], f"the hands are {hands}")

    # A second player on this screen, with a PIN, and one for Ann.
    s.menu()
    s.tap_object("ObjButtonHand")
    p.frames(40)
    p.tap(195, 422)  # the hands-and-PINs panel, away
    p.frames(50)
    s.tap_object("ObjButtonPHand")
    p.frames(20)
    s.type_in("Bo", numeric=False)
    s.type_in("1234", numeric=True)
    s.type_in("4321", numeric=True)
    hands = objects(p.dump(), "ObjHand")
    check(sorted((h["name"], h["haspin"]) for h in hands) == [("Ann", "1"), ("Bo", "1")],
          f"the hands are {hands}")

    # Five rounds dealt from the deck's deal icon.
    d = p.dump()
    deck = objects(d, "ObjDeck")[0]
    dx, dy = to_screen(d, float(deck["x"]), float(deck["y"]))
    p.tap(dx / RATIO, dy / RATIO)
    p.frames(40)
    for _ in range(5):
        s.tap_object("ObjIconDeal")
        p.frames(30)
    p.frames(60)
    d = p.dump()
    dealt = sorted(int(h["cards"]) for h in objects(d, "ObjHand"))
    check(dealt == [5, 5], f"the hands hold {dealt} cards, not five each")
    s.shot("phone_dealt")

    # A reload keeps the table, the hands and the names (the browser's database).
    p.wait_for("tavlio.synced() > 0 && !window.tavlioWeb.syncing", timeout=30,
               what="the data folder to be kept")
    before = table_lines(d)
    p.reload()
    s.started()
    p.tap(195, 422)  # the title
    p.frames(60)
    after = table_lines(p.dump())
    check(sorted(after) == sorted(before), "the reloaded table differs:\n" +
          "\n".join(sorted(set(before) ^ set(after))))

    # Turned over to landscape: the table turns as on a device.
    p.phone(844, 390, RATIO, landscape=True)
    p.frames(90)
    d = p.dump()
    win = header(d, "window")
    check((win["w"], win["h"], win["orient"]) == ("2532", "1170", "0"),
          f"the window did not turn: {win}")
    bo = [h for h in objects(d, "ObjHand") if h["name"] == "Bo"][0]
    check(near(float(bo["y"]), 1170, 1), f"Bo's hand is not along the bottom: {bo}")
    check(is_felt(p.colour(30, 200)), "no felt in landscape")
    s.shot("phone_landscape")


def desktop(s):
    """A desktop window with a mouse and its wheel: a drag, a wheel zoom, Escape."""
    s.open(phone=False)
    p = s.p
    check(p.eval("navigator.maxTouchPoints") == 0, "the desktop page has touch")
    s.to_table(ratio=1, touch=False)
    d = p.dump()
    deck = objects(d, "ObjDeck")[0]
    dx, dy = to_screen(d, float(deck["x"]), float(deck["y"]))
    drop = (300, 600)
    p.drag([(dx, dy), (500, 500), drop], touch=False)
    p.frames(40)
    d = p.dump()
    cards = objects(d, "ObjCard")
    check(len(cards) == 1, f"{len(cards)} loose cards, not one")
    cx, cy = to_screen(d, float(cards[0]["x"]), float(cards[0]["y"]))
    check(near(cx, drop[0], 3) and near(cy, drop[1], 3),
          f"the card lies at {cx:.0f},{cy:.0f}, not where the mouse let go")
    check(card_at(p, *drop, reach=60), "no card shows where it was dropped")
    s.shot("desktop_dropped")

    # Two notches of the wheel away from the user zoom in about the point under the mouse.
    v0 = header(d, "view")
    p.mouse("mouseMoved", 900, 300)
    p.frames(2)
    p.wheel(900, 300, 2)
    p.frames(20)
    d = p.dump()
    v1 = header(d, "view")
    zoom = float(v0["w"]) / float(v1["w"])
    check(zoom > 1.1, f"the wheel zoomed by {zoom:.2f}")
    cx2, cy2 = to_screen(d, float(cards[0]["x"]), float(cards[0]["y"]))
    # The point under the mouse stays put, so the card moves away from it by the zoom.
    check(near(900 + (cx - 900) * zoom, cx2, 4) and near(300 + (cy - 300) * zoom, cy2, 4),
          f"the zoom was not about the mouse: the card went from {cx:.0f},{cy:.0f} to "
          f"{cx2:.0f},{cy2:.0f}")

    # The menu by a click, closed by Escape.
    s.menu(ratio=1, touch=False)
    p.key("Escape", "Escape", 27)
    p.frames(60)
    check(not objects(p.dump(), "ObjMenuBg"), "Escape did not close the menu")

    # The clicks started the sounds (Web Audio, after the first gesture): each sound played
    # was decoded from the packed assets.
    check(p.eval("Object.keys(window.tavlioWeb.sounds).length") > 0, "no sound was played")

    # An untouched page draws nothing.
    p.frames(30)
    shown = p.eval("tavlio.presented()")
    p.frames(60)
    check(p.eval("tavlio.presented()") == shown, "an untouched page kept drawing")

    # A lost WebGL context: the table comes back once the browser gives the context back.
    p.eval("window.lost = Module.canvas.getContext('webgl').getExtension('WEBGL_lose_context');"
           "window.lost.loseContext(); 1")
    p.frames(20)
    p.eval("window.lost.restoreContext(); 1")
    p.frames(40)
    check(is_felt(p.colour(100, 700)) and card_at(p, cx2, cy2, reach=60),
          "the table did not come back after the WebGL context was lost")
    s.shot("desktop_restored")


def damaged(s):
    """A damaged file in the browser's database, cut to half its length: reported and kept
    aside, the app going on with a fresh one, as on the desktop."""
    s.open(phone=True)
    p = s.p
    s.to_table()
    d = p.dump()
    deck = objects(d, "ObjDeck")[0]
    dx, dy = to_screen(d, float(deck["x"]), float(deck["y"]))
    p.drag([(dx / RATIO, dy / RATIO), (110, 640)])
    p.frames(30)
    p.wait_for("tavlio.synced() > 0 && !window.tavlioWeb.syncing", timeout=30)
    check(objects(p.dump(), "ObjCard"), "no card was laid")

    def cut(name):
        p.eval(f"""(() => {{
            const b = FS.readFile('/data/{name}');
            FS.writeFile('/data/{name}', b.subarray(0, b.length >> 1));
        }})()""")
        p.eval("new Promise(r => FS.syncfs(false, r))", await_promise=True)
        p.reload()
        s.started()
        p.tap(195, 422)
        p.frames(60)
        names = p.eval("FS.readdir('/data')")
        check(any(n.startswith("." + name + ".damaged") for n in names),
              f"the damaged {name} was not kept aside: {names}")
        return p.dump()

    # The table: a fresh pack, and the player is told.
    d = cut("Autosave.Tavlio")
    check(objects(d, "ObjDeck") and objects(d, "ObjDeck")[0]["cards"] == "52",
          "no fresh pack was laid out")
    check(not objects(d, "ObjCard"), "cards of the damaged table are on the table")
    check([l for l in d.splitlines() if "could not be" in l], "the player was not told")
    s.shot("damaged")
    # The settings: fresh ones, so the first-run panels come again.
    p.wait_for("tavlio.synced() > 0 && !window.tavlioWeb.syncing", timeout=30)
    d = cut("favicon.ico")
    check(objects(d, "ObjTutorial"), "the settings were not made afresh")


def refusals(s):
    """A browser without WebGL, or without WebAssembly, is told so plainly."""
    cases = [
        ("HTMLCanvasElement.prototype.getContext = function () { return null; };", "no WebGL"),
        ("delete window.WebAssembly;", "no WebAssembly"),
    ]
    for script, told in cases:
        p = s.b.new_page()
        p.send("Page.addScriptToEvaluateOnNewDocument", {"source": script})
        p.goto(s.url)
        p.wait_for("document.readyState === 'complete'", timeout=20)
        text = p.eval("document.getElementById('message').textContent")
        check(told in text, f"the page says {text!r}, not {told!r}")
        check(not p.eval("!!document.querySelector('script[src=\"tavlio.js\"]')"),
              "the app was loaded anyway")
        p.close()


def tabs(s):
    """Two tabs of the site: the later one waits, saying why, and opens the table when the
    first closes; and the site opens without its server once the first visit cached it."""
    s.open(phone=True)
    first = s.p
    check(first.eval("navigator.serviceWorker.ready.then(() => true)", await_promise=True),
          "no service worker")
    first.wait_for("!!navigator.serviceWorker.controller", timeout=30,
                   what="the service worker to take the page")
    second = s.b.new_page()
    second.phone(390, 844, RATIO)
    second.goto(s.url)
    second.wait_for("document.getElementById('message') && "
                    "document.getElementById('message').textContent.includes('another tab')",
                    timeout=20, what="the second tab's notice")
    time.sleep(1)
    check(not second.eval("!!(window.tavlio && window.tavlio.firstFrameAt)") and
          not second.eval("!!document.querySelector('script[src=\"tavlio.js\"]')"),
          "the second tab runs a table too")
    first.close()
    s.p = second
    s.started()
    check(first_room(second.dump()) == "room title", "the second tab did not open the table")
    errors = second.send("Page.getInstallabilityErrors").get("installabilityErrors", [])
    check(not errors, f"the site cannot be installed: {errors}")

    # Without the server, a reload comes from the service worker's cache.
    s.server.kill()
    s.server.wait()
    second.reload()
    s.started()
    check(first_room(second.dump()) == "room title", "the site did not open offline")


# ---- network games: a browser and a native host over loopback ----

def table_of(dump):
    """What every device of a game must agree on: the decks and the loose cards where they
    lie, which way up, and the players; without what each device numbers or shows its own
    way (network ids, selection, the view)."""
    keep = ("ObjDeck ", "ObjCard ")
    drop = ("netid=", "state=", "valid=", "depth=", "visible=")
    lines = sorted(" ".join(f for f in l.split() if not f.startswith(drop))
                   for l in dump.splitlines() if l.startswith(keep))
    players = sorted(" ".join(f for f in l.split() if f.startswith(("id=", "name=")))
                     for l in dump.splitlines() if l.startswith("player "))
    return lines + players


class Game:
    """A rendezvous server, a gateway for the page's origin and a native app that hosts under
    the name Ann, all on loopback; the page's config.json points at the first two."""

    def __init__(self, s, exes, host=True):
        self.s = s
        self.exes = exes
        self.guests = []
        self.keep = False  # the folder stays for a look when something failed
        self.folder = tempfile.mkdtemp(prefix="tavlio-webnet-")
        self.rdv = self.gw = self.host = None
        self.rdv = peers.rendezvous(exes["rendezvous"], self.folder)
        origin = s.url.rstrip("/")
        self.gw = peers.gateway(exes["gateway"], self.folder, self.rdv.port, origin)
        s.set_config('{"gateway": "ws://127.0.0.1:%d/", "server": "127.0.0.1:%d"}\n'
                     % (self.gw.port, self.rdv.port))
        self.ports = peers.free_ports()
        if host:
            self.host = peers.NativeApp(exes["app"], self.folder, "host", self.rdv.port,
                                        self.ports)

    def native(self, name):
        """Another native app on the same server."""
        self.guests.append(peers.NativeApp(self.exes["app"], self.folder, name, self.rdv.port,
                                           self.ports, seed=8 + len(self.guests)))
        return self.guests[-1]

    def close(self):
        for p in [self.host, *self.guests, self.gw, self.rdv]:
            if p:
                p.stop()
        if not self.keep:
            shutil.rmtree(self.folder, ignore_errors=True)

    def logs(self):
        out = []
        for name, p in (("gateway", self.gw), ("rendezvous", self.rdv)):
            if p:
                out.append(f"{name}: " + " | ".join(p.log().splitlines()[-8:]))
        for n in [self.host, *self.guests]:
            if n:
                out.append(f"{n.folder} (kept): " + open(n.log_path).read()[-1500:])
                last = n.latest()
                if last:
                    out.append("  its last dump: " + " | ".join(
                        l[:120] for l in last.splitlines() if not l.startswith(("ObjCard ",))))
        self.keep = True
        return "\n".join(out)

    def host_online(self):
        """The native app: the title and the first-run panels tapped away, then Host Game from
        the menu under the name Ann, and its welcome tapped away."""
        h = self.host
        cx, cy = h.w / 2, h.h / 2
        h.until(lambda d: d.startswith("room table") and not peers.objects(d, "ObjTutorial"),
                "the table did not open", each=lambda d: h.tap(cx, cy))
        d = h.until(lambda d: peers.objects(d, "ObjButtonHost"), "the menu did not open",
                    each=lambda d: self.tap_menu(d))
        b = peers.objects(h.dump(), "ObjButtonHost")[0]
        h.tap(float(b["x"]), float(b["y"]))
        h.until(lambda d: "Enter a name to host with" in d, "no host name was asked")
        h.act(['0 text "Ann"', "2 key return"])
        d = h.until(lambda d: "You are now" in d, "the native app did not host")
        check("net role=2 wait=-1" in d, "the native app is not hosting online")
        time.sleep(0.7)  # it has slid in
        h.until(lambda d: not peers.objects(d, "ObjPopup"), "the welcome stayed",
                each=lambda d: self.tap_popup(d))

    def tap_popup(self, d, yes=True):
        p = peers.objects(d, "ObjPopup") + peers.objects(d, "ObjQuestion")
        if p:
            self.host.tap(self.host.w * (0.75 if yes else 0.25), float(p[0]["y"]) + 10)

    def tap_menu(self, d, app=None):
        app = app or self.host
        o = peers.objects(d, "ObjOptions")
        if o:
            app.tap(float(o[0]["x"]) - 12, float(o[0]["y"]) + 12)

    def accept(self, name):
        """The host's question about the newcomer, opened from its badge and answered Yes."""
        h = self.host

        def badge(d):
            b = peers.objects(d, "ObjMsg")
            if b:
                h.tap(float(b[0]["x"]) + 20, float(b[0]["y"]) - 20)

        h.until(lambda d: f"Allow {name}" in d, f"no question about {name}", 40, each=badge)
        time.sleep(0.7)  # it has slid in
        h.until(lambda d: f"Allow {name}" not in d, "the question stayed",
                each=lambda d: self.tap_popup(d))

    def agree(self, page, name):
        """The page is the host's client, seated at its table, and both tables agree."""
        end = time.time() + 40
        while time.time() < end:
            d = page.dump()
            if "net role=3 wait=0 host=Ann" in d and len(objects(d, "player")) == 2:
                break
            time.sleep(0.2)
        else:
            raise Failure(f"the page did not join: {header(page.dump(), 'net')}")
        end = time.time() + 20
        while time.time() < end:
            mine, theirs = table_of(page.dump()), table_of(self.host.dump())
            if mine == theirs:
                break
        else:
            raise Failure("the tables differ:\n" + "\n".join(
                f"{a} | {b}" for a, b in zip(mine, theirs) if a != b)
                + f"\n{len(mine)} lines beside {len(theirs)}")
        check(any(f"name={name}" in l for l in mine), f"{name} is not among the players")
        check(objects(page.dump(), "ObjDeck"), "the host's deck did not reach the page")


def name_typed(s, text):
    s.p.wait_for("document.activeElement && document.activeElement.id === 'tavlio-input'",
                 timeout=20, what="the keyboard's input")
    s.type_in(text, numeric=False)


def join_name(s):
    """A phone's browser joins a native host by the host's name, through the gateway."""
    s.ratio = NET_RATIO
    g = Game(s, EXES)
    s.game = g
    g.host_online()
    s.open(phone=True)
    p = s.p
    s.to_table()
    s.menu()
    s.tap_object("ObjButtonJoin")
    p.frames(30)
    if objects(p.dump(), "ObjTutorialNet"):
        p.tap(195, 422)
        p.frames(30)
    name_typed(s, "Bo")
    p.wait_for("tavlio.dump().includes('ObjButtonConnectNow')", timeout=20,
               what="the join menu")
    p.frames(50)
    s.shot("join_menu")
    # The menu says why it offers the host name only: its card lies between the buttons.
    _, _, rows = p.region(95, 400, 200, 2)
    check(sum(1 for c in rows[0] if min(c) > 170) > 100,
          "the join menu does not say why it offers the host name only")
    s.tap_object("ObjButtonHostName")
    name_typed(s, "Ann")
    p.wait_for("tavlio.dump().includes('ObjButtonConnectNow')", timeout=20,
               what="the join menu again")
    p.frames(50)
    s.tap_object("ObjButtonConnectNow")
    g.accept("Bo")
    g.agree(p, "Bo")
    s.shot("joined")

    # The gateway goes away and comes back at its address: the page, which goes on sending
    # its keep-alives to the host, connects again by itself.
    port = g.gw.port
    g.gw.stop()
    g.gw = peers.gateway(EXES["gateway"], g.folder, g.rdv.port, s.url.rstrip("/"), port)
    end = time.time() + 30
    while " open " not in g.gw.log():
        check(time.time() < end, "the page did not connect to the gateway again")
        time.sleep(0.2)


def join_link(s):
    """An invitation followed: the page opens at .../#join=Ann, the player types a name and
    taps Connect Now, and is in the native host's game."""
    g = Game(s, EXES)
    s.game = g
    g.host_online()
    s.ratio = NET_RATIO
    s.p = s.b.new_page()
    s.p.phone(390, 844, s.ratio)
    s.p.goto(s.url + "#join=Ann")
    s.started()
    s.to_table()
    name_typed(s, "Cy")
    p = s.p
    p.wait_for("tavlio.dump().includes('ObjButtonConnectNow')", timeout=20,
               what="the join menu")
    check(p.eval("location.hash") == "", "the invitation stays in the address")
    check(header(p.dump(), "net").get("host") == "Ann", "the host's name is not filled in")
    p.frames(50)
    s.tap_object("ObjButtonConnectNow")
    g.accept("Cy")
    g.agree(p, "Cy")
    # The name is kept for next time.
    check(any(l.startswith("player ") and "name=Cy" in l for l in p.dump().splitlines()),
          "the player's name is not kept")


def host(s):
    """A phone's browser hosts: its registration and keep-alives reach the rendezvous server
    through the gateway, a native app joins it by its name, and both tables agree. Its
    invitation carries the site's address and the host's name."""
    s.ratio = NET_RATIO
    g = Game(s, EXES, host=False)
    s.game = g
    s.open(phone=True)
    p = s.p
    s.to_table()
    s.menu()
    s.tap_object("ObjButtonHost")
    p.wait_for("tavlio.dump().includes('Enter a name to host with')", timeout=30,
               what="the host name to be asked")
    name_typed(s, "Di")
    p.wait_for("tavlio.dump().includes('You are now')", timeout=30, what="hosting online")
    check("net role=2 wait=-1" in p.dump(), "the page does not host online")
    p.frames(50)
    s.tap_object("ObjPopup")
    p.frames(30)

    # The native app joins by the name Di, typed into its join menu.
    n = g.native("guest")
    cx, cy = n.w / 2, n.h / 2
    n.until(lambda d: d.startswith("room table") and not peers.objects(d, "ObjTutorial"),
            "the table did not open", each=lambda d: n.tap(cx, cy))
    n.until(lambda d: peers.objects(d, "ObjButtonJoin"), "the menu did not open",
            each=lambda d: g.tap_menu(d, n))
    b = peers.objects(n.dump(), "ObjButtonJoin")[0]
    n.tap(float(b["x"]), float(b["y"]))

    def panel(d):
        if peers.objects(d, "ObjTutorialNet"):
            n.tap(cx, cy)

    n.until(lambda d: "Enter your name" in d, "no name was asked", each=panel)
    n.act(['0 text "Ed"', "2 key return"])
    d = n.until(lambda d: peers.objects(d, "ObjButtonHostName"), "no join menu")
    time.sleep(0.5)
    b = peers.objects(n.dump(), "ObjButtonHostName")[0]
    n.tap(float(b["x"]), float(b["y"]))
    n.until(lambda d: "Ask the host for their host name" in d, "no host name was asked")
    n.act(['0 text "Di"', "2 key return"])
    n.until(lambda d: "host=Di" in d and peers.objects(d, "ObjButtonConnectNow"),
            "the join menu did not come back with the host")
    time.sleep(0.5)
    b = peers.objects(n.dump(), "ObjButtonConnectNow")[0]
    n.tap(float(b["x"]), float(b["y"]))

    # The page lets Ed in from its badge.
    p.wait_for("tavlio.dump().includes('ObjMsg ')", timeout=40, what="the question's badge")
    p.frames(60)
    s.tap_object("ObjMsg", 7, -7)
    p.wait_for("tavlio.dump().includes('Allow Ed')", timeout=20, what="the question")
    p.frames(50)
    q = objects(p.dump(), "ObjQuestion")
    check(q, "no question on the page")
    p.tap(0.75 * 390, float(q[0]["y"]) / s.ratio + 4)
    n.until(lambda d: "net role=3 wait=0 host=Di" in d and len(peers.objects(d, "player")) == 2,
            "the native app did not join the page", 40)
    end = time.time() + 20
    while True:
        mine, theirs = table_of(p.dump()), table_of(n.dump())
        if mine == theirs:
            break
        check(time.time() < end, "the tables differ:\n" + "\n".join(
            f"{a} | {b}" for a, b in zip(mine, theirs) if a != b))
    check(any("name=Ed" in l for l in mine), "Ed is not among the page's players")
    log = g.rdv.log()
    check('register id=' in log and 'name="Di"' in log, "the server did not see the page register")

    # The invitation: the site's address with the host's name, shared or copied. (A notice
    # of the newcomer may still stand in front of the menu button: tried again then.)
    for _ in range(3):
        if not objects(p.dump(), "ObjMenuBg"):
            s.menu()
        s.tap_object("ObjButtonInvite")
        p.frames(40)
        if p.eval("window.tavlioWeb.lastInvitation"):
            break
    s.shot("invitation")
    sent = p.eval("window.tavlioWeb.lastInvitation")
    check(sent == s.url + "?join=Di", f"the invitation is {sent}")
    shown = [l for l in p.dump().splitlines() if l.startswith("ObjPopup ")]
    check(p.eval("!!navigator.share") or (shown and s.url + "?join=Di" in shown[0]),
          f"the invitation's address is not shown: {shown}")


def unconfigured(s):
    """Without a usable config.json the page plays alone, and the host and join buttons say
    why: nothing set up, or a file that cannot be used."""
    s.ratio = NET_RATIO
    cases = [(None, "no game server is"), ('{"gateway": "ws://127.0.0.1:1/"', "cannot be"),
             ('{"gateway": "ftp://127.0.0.1/", "server": "127.0.0.1:5833"}', "cannot be"),
             ('{"gateway": "ws://127.0.0.1:1/", "server": "cards.example:5833"}', "cannot be")]
    for text, says in cases:
        s.set_config(text)
        s.open(phone=True)
        s.to_table()
        for button in ("ObjButtonHost", "ObjButtonJoin"):
            s.menu()
            s.tap_object(button)
            s.p.frames(40)
            popup = [l for l in s.p.dump().splitlines() if l.startswith("ObjPopup ")]
            check(popup and says in popup[0], f"{text}: {button} does not say why: {popup}")
            check(header(s.p.dump(), "net").get("role") == "0", "the page left playing alone")
            s.tap_object("ObjPopup")
            s.p.frames(30)
        s.p.close()
    # An invitation followed on such a page says the same once the table shows (the panels
    # were seen above), and leaves the address.
    s.set_config(None)
    s.p = s.b.new_page()
    s.p.phone(390, 844, s.ratio)
    s.p.goto(s.url + "?join=Ann%20Lee")
    s.started()
    s.p.tap(195, 422)
    s.p.wait_for("tavlio.dump().includes('ObjPopup ')", timeout=20, what="the invitation's answer")
    popup = [l for l in s.p.dump().splitlines() if l.startswith("ObjPopup ")]
    check("no game server is" in popup[0], f"the invitation does not say why: {popup}")
    check(s.p.eval("location.search") == "", "the invitation stays in the address")


ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
SCENARIOS = {"phone": phone, "desktop": desktop, "damaged": damaged, "tabs": tabs,
             "refusals": refusals, "join_name": join_name, "join_link": join_link,
             "unconfigured": unconfigured, "host": host}
NETWORK = ("join_name", "join_link", "host")
# The native programs of the network scenarios (--app, --rendezvous, --gateway).
EXES = {}


def main():
    args = sys.argv[1:]
    while len(args) > 2 and args[-2] in ("--app", "--rendezvous", "--gateway"):
        EXES[args[-2][2:]] = args[-1]
        args = args[:-2]
    if len(args) != 2 or args[1] not in SCENARIOS:
        print(__doc__, file=sys.stderr)
        return 2
    site, name = args
    if name in NETWORK and not all(os.access(EXES.get(k, ""), os.X_OK)
                                   for k in ("app", "rendezvous", "gateway")):
        print("skipped: the native app, rendezvous server and gateway are not all given")
        return SKIP
    if cdp is None:
        print(f"skipped: {MISSING} (scripts/deps installs python3-websocket)")
        return SKIP
    if not cdp.find_chromium():
        print("skipped: no chromium installed (scripts/deps installs it)")
        return SKIP
    if not os.path.exists(os.path.join(site, "tavlio.wasm")):
        print(f"skipped: no web build in {site} (scripts/web makes it)")
        return SKIP
    browser = cdp.Browser(profile=tempfile.mkdtemp(prefix="tavlio-web-")).start()
    browser.own_profile = True
    s = Scenario(site, browser)
    try:
        SCENARIOS[name](s)
    except (Failure, peers.Failure, cdp.BrowserError) as e:
        print(f"FAILED: {e}", file=sys.stderr)
        if s.p:
            print("console: " + " | ".join(s.p.console()[-15:]), file=sys.stderr)
            s.shot(name + "_failed")
        if s.game:
            print(s.game.logs(), file=sys.stderr)
        return 1
    finally:
        s.close()
        browser.stop()
    print(f"{name}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
