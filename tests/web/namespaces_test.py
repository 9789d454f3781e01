#!/usr/bin/env python3
"""Browsers and native apps in one game, as real processes on a network of their own.

    namespaces_test.py SITE APP RENDEZVOUS GATEWAY

Network namespaces on one bridge: the rendezvous server, the gateway and a static web server
with the site on the first node; a native host ("Ann") on the second; headless Chromium on
the third, with two browsers in it (each a profile of its own); a native player ("Cy") on the
fourth. The first browser joins Ann by her host name through the gateway, is let in, takes a
seat, draws and moves cards, takes one into its hand and sends a message that Ann reads. The
second browser hosts under the name "Di" and Cy joins it by that name. Then each native node
loses a fifth of the datagrams it sends and receives (nftables) while all four play, and
after a quiet while each browser's table (the page's state dump) must be its host's.

The browsers are touched through the DevTools protocol (real touch events) over a pipe, so
the test reaches Chromium in its namespace without a network port; the native apps are
steered through their replay scripts: every quarter of a second each dumps its state and
waits for a file of touches, which the test writes from what the dump shows.

Needs root (namespaces), ip(8), nft (Debian's nftables), Chromium, Python's websocket module
and the built site; without them it says what is missing and exits 77 (a skip)."""
import functools
import http.server
import json
import math
import os
import random
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "../.."))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # the modules beside this one are read, their folder kept as it is
from browser_test import to_screen  # noqa: E402
from peers import objects  # noqa: E402

try:
    import cdp  # noqa: E402
except ImportError as e:  # the websocket module (python3-websocket)
    cdp = None
    MISSING = str(e)

SKIP = 77
STEP = 15  # frames between a native app's dumps (and the files of touches it waits for)
# The browsers' phone, in CSS pixels and its pixel ratio, and the native apps' window: the
# same pixels, so that every device starts with a table of one size (a player who joins keeps
# his own view of the table, and a larger one would show the host's cards off its edge).
PHONE_W, PHONE_H, RATIO = 270, 480, 2
NATIVE_W, NATIVE_H = PHONE_W * RATIO, PHONE_H * RATIO
S = NATIVE_W / 270  # the distances below are those of a window 270 pixels wide
WEB_PORT, GATEWAY_PORT = 8080, 5834
SERVER, HOST, BROWSERS, PLAYER = 0, 1, 2, 3  # the nodes
# Where the native apps cast: no node has this address, so players find hosts only by name.
NOBODY = "10.77.0.254"


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


def run(cmd):
    return subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode


# ---- the dumps (objects and to_screen read them as the browser tests do) ----

def whole(text):
    v = float(text)
    return str(int(math.copysign(math.floor(abs(v) + 0.5), v)))


def net_table(dump):
    """What every device of one game must agree on: each loose card's number, face, place (in
    whole table units, as the network carries it), angle and network identity in the order
    they stack; each deck's place, angle, face, identity and cards; each hand's seat, owner,
    face, PIN flag and count; and the numbers held in hands, all together. Left out is what
    each device has of its own: depths, selection, the hands' places and the view."""
    cards = sorted(((float(c["depth"]), f"card {c['card']} facing={c['facing']} at "
                     f"{whole(c['x'])},{whole(c['y'])} angle={c['angle']} netid={c['netid']} "
                     f"valid={c['valid']}") for c in objects(dump, "ObjCard")),
                   key=lambda c: -c[0])
    out = [c[1] for c in cards]
    out += sorted(f"deck netid={d['netid']} at {whole(d['x'])},{whole(d['y'])} "
                  f"angle={d['angle']} facing={d['facing']} valid={d['valid']} list={d['list']}"
                  for d in objects(dump, "ObjDeck"))
    out += sorted(f"hand {h['seat']} name={h['name']} facing={h['facing']} "
                  f"haspin={h['haspin']} cards={h['cards']}" for h in objects(dump, "ObjHand"))
    held = sorted(int(c["card"]) for c in objects(dump, "ObjHandCard"))
    out.append("held in hands: " + " ".join(str(n) for n in held))
    return out


# ---- the network ----

class Net:
    """Namespaces named after this process: a switch with a bridge, and nodes on it at
    10.77.0.10 and up. None of them has a route out."""

    def __init__(self):
        self.tag = f"tw{os.getpid()}"
        self.made = []

    def ns(self, i):
        return f"{self.tag}n{i}"

    @staticmethod
    def addr(i):
        return f"10.77.0.{10 + i}"

    def add(self, name):
        if run(["ip", "netns", "add", name]) != 0:
            return False
        self.made.append(name)
        return run(["ip", "-n", name, "link", "set", "lo", "up"]) == 0

    def make(self, n):
        sw = self.tag + "s"
        if not self.add(sw) or run(["ip", "-n", sw, "link", "add", "br0", "type", "bridge"]) or \
                run(["ip", "-n", sw, "link", "set", "br0", "up"]):
            return "cannot make network namespaces and a bridge with ip(8)"
        # Each address with its subnet's broadcast address: without one, the system reports
        # the address itself as its interface's broadcast, and the rendezvous server, which
        # ignores datagrams from broadcast addresses, would not hear the gateway beside it.
        for i in range(n):
            near, far = f"{self.tag}a{i}", f"{self.tag}b{i}"
            ns = self.ns(i)
            if not self.add(ns) or \
                    run(["ip", "-n", sw, "link", "add", far, "type", "veth", "peer", "name", near,
                         "netns", ns]) or \
                    run(["ip", "-n", sw, "link", "set", far, "master", "br0", "up"]) or \
                    run(["ip", "-n", ns, "addr", "add", self.addr(i) + "/24", "brd", "+", "dev",
                         near]) or \
                    run(["ip", "-n", ns, "link", "set", near, "up"]):
                return "cannot link a namespace to the bridge"
        return None

    def lose(self, i, percent):
        """Node i loses `percent` of the UDP datagrams it sends and of those it receives."""
        rules = ("table inet loss {\n"
                 "  chain in { type filter hook input priority 0;\n"
                 f"    meta l4proto udp numgen random mod 100 < {percent} counter drop; }}\n"
                 "  chain out { type filter hook output priority 0;\n"
                 f"    meta l4proto udp numgen random mod 100 < {percent} counter drop; }}\n"
                 "}\n")
        p = subprocess.run(["ip", "netns", "exec", self.ns(i), "nft", "-f", "-"], input=rules,
                           text=True, capture_output=True)
        return p.returncode == 0

    def dropped(self, i):
        """Datagrams node i has dropped so far, in and out."""
        out = subprocess.run(["ip", "netns", "exec", self.ns(i), "nft", "list", "table", "inet",
                              "loss"], capture_output=True, text=True).stdout
        counts = [int(w.split()[0]) for w in out.split("packets ")[1:]]
        return counts if len(counts) == 2 else None

    def start(self, i, argv, log, **kw):
        """A program in node i, told that it runs on a test's network (a test build then sends
        to the node's subnet), its output in the file log."""
        return subprocess.Popen(["ip", "netns", "exec", self.ns(i), "env", "TAVLIO_TEST_NETNS=1",
                                 *argv], stdout=open(log, "w"), stderr=subprocess.STDOUT, **kw)

    def close(self):
        for ns in reversed(self.made):
            run(["ip", "netns", "del", ns])
        self.made = []


# ---- the static web server, run by this file in the server's node ----

def serve(addr, port, folder):
    sys.path.insert(0, os.path.join(ROOT, "platform/web"))
    import serve as site  # the site's MIME types (WebAssembly streams only as application/wasm)
    server = http.server.ThreadingHTTPServer(
        (addr, port), functools.partial(site.Handler, directory=folder))
    server.serve_forever()


# ---- a native app steered through its script ----

class Native:
    """`tavlio --headless --realtime` in a node. Every STEP frames it dumps its state and waits
    for a file of touches; the test aims them from the latest dump and writes the file for a
    wait the app has not reached yet, so nothing it writes is missed."""

    def __init__(self, net, node, name, folder, app, server, seed, frames):
        self.name, self.folder = name, folder
        self.base = os.path.join(folder, name)
        lines = [f"{f} dump\n{f + 1} follow {self.base}.step.{f}\n"
                 for f in range(STEP, frames - STEP, STEP)]
        with open(self.base + ".txt", "w") as f:
            f.writelines(lines)
        self.seen = 0
        self.free_at = 0  # the frame after the last touches given
        self.proc = net.start(node, [
            app, "--headless", "--realtime", "--size", f"{NATIVE_W}x{NATIVE_H}", "--seed",
            str(seed), "--data", self.base + ".data", "--script", self.base + ".txt", "--dump",
            self.base + ".dump", "--frames", str(frames), "--server", server, "--broadcast",
            NOBODY], self.base + ".log")

    def latest(self, timeout=30):
        """The frame and text of the latest dump."""
        deadline = time.time() + timeout
        while True:
            f = self.seen + STEP
            while os.path.exists(f"{self.base}.dump.{f}"):
                self.seen, f = f, f + STEP
            if self.seen:
                path = f"{self.base}.dump.{self.seen}"
                with open(path) as d:
                    text = d.read()
                if text.endswith("\n"):
                    return self.seen, text, os.path.getmtime(path)
            check(self.proc.poll() is None, f"{self.name} ended early: {self.log()}")
            check(time.time() < deadline, f"{self.name} wrote no dump")
            time.sleep(0.01)

    def dump(self):
        return self.latest()[1]

    def after(self, frame, timeout=60):
        """The first dump from `frame` on."""
        deadline = time.time() + timeout
        frame = -(-frame // STEP) * STEP
        path = f"{self.base}.dump.{frame}"
        while True:
            if os.path.exists(path):
                with open(path) as d:
                    text = d.read()
                if text.endswith("\n"):  # written whole
                    return text
            check(self.proc.poll() is None, f"{self.name} ended early: {self.log()}")
            check(time.time() < deadline, f"{self.name} did not reach frame {frame}")
            time.sleep(0.01)

    def act(self, events):
        """Plays events ([(frame from now, verb and args)]) soon; the frame they start in."""
        seen, _, written = self.latest()
        now = seen + (time.time() - written) * 60
        # Soon, but not before what it was given last has been played.
        at = -(-int(max(now + 5, self.free_at - 2)) // STEP) * STEP
        self.free_at = at + 2 + max(k for k, _ in events) + 1
        part = f"{self.base}.part"
        with open(part, "w") as f:
            f.writelines(f"{k} {what}\n" for k, what in events)
        os.rename(part, f"{self.base}.step.{at}")
        return at + 2

    def tap(self, x, y):
        return self.act([(0, f"down 0 {x:.1f} {y:.1f}"), (0, "up 0")])

    def drag(self, x0, y0, x1, y1, steps=12):
        ev = [(0, f"down 0 {x0:.1f} {y0:.1f}")]
        ev += [(k, f"move 0 {x0 + (x1 - x0) * k / steps:.1f} {y0 + (y1 - y0) * k / steps:.1f}")
               for k in range(1, steps + 1)]
        return self.act(ev + [(steps + 1, "up 0")])

    def type(self, text):
        return self.act([(0, f"text {json.dumps(text)}"), (10, "key return")])

    def quit(self):
        self.act([(0, "quit")])

    def log(self):
        try:
            with open(self.base + ".log") as f:
                return f.read()[-2000:]
        except OSError:
            return ""


# ---- Chromium in a node, reached through a pipe ----

class Pipe:
    """The DevTools protocol over Chromium's --remote-debugging-pipe: JSON messages, each
    ended by a zero byte. Stands in for the WebSocket of cdp.Browser."""

    def __init__(self, to_browser, from_browser):
        self.w, self.r = to_browser, from_browser
        self.buf = b""

    def send(self, text):
        data = text.encode() + b"\0"
        while data:
            data = data[os.write(self.w, data):]

    def recv(self):
        while b"\0" not in self.buf:
            ready, _, _ = select.select([self.r], [], [], 120)
            chunk = os.read(self.r, 1 << 20) if ready else b""
            if not chunk:
                raise cdp.BrowserError("chromium went silent")
            self.buf += chunk
        msg, self.buf = self.buf.split(b"\0", 1)
        return msg.decode()

    def close(self):
        for fd in (self.w, self.r):
            try:
                os.close(fd)
            except OSError:
                pass


def namespace_browser(net, node, log):
    """A cdp.Browser whose Chromium runs in node `node`."""

    class InNode(cdp.Browser):
        def start(self):
            to_r, to_w = os.pipe()
            from_r, from_w = os.pipe()

            def fds():  # Chromium reads commands from fd 3 and answers on fd 4
                a, b = os.dup(to_r), os.dup(from_w)
                os.dup2(a, 3)
                os.dup2(b, 4)

            self.proc = net.start(node, [
                self.chromium, "--headless=new", "--no-sandbox", "--use-angle=swiftshader",
                "--enable-unsafe-swiftshader", "--remote-debugging-pipe",
                "--user-data-dir=" + self.profile, "--no-first-run", "--no-default-browser-check",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--mute-audio", "--disable-features=Translate,MediaRouter",
                # Two pages play at once: neither may be slowed as a tab in the background.
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "--disable-backgrounding-occluded-windows", "about:blank"],
                log, preexec_fn=fds, close_fds=False)
            os.close(to_r)
            os.close(from_w)
            self.ws = Pipe(to_w, from_r)
            self.send("Browser.getVersion")
            return self

        def new_page(self):
            """A page in a browser context of its own: its own storage, as another phone."""
            context = self.send("Target.createBrowserContext")["browserContextId"]
            target = self.send("Target.createTarget", {
                "url": "about:blank", "browserContextId": context, "newWindow": True})["targetId"]
            session = self.send("Target.attachToTarget",
                                {"targetId": target, "flatten": True})["sessionId"]
            return cdp.Page(self, session, target)

    return InNode(profile=tempfile.mkdtemp(prefix="tavlio-netns-chromium-"))


# ---- one player's device, native or browser, as the flows see it ----

class NativePlayer:
    """Touches in window pixels; waits in the app's frames."""

    def __init__(self, app):
        self.app, self.name = app, app.name
        self.w, self.h = NATIVE_W, NATIVE_H
        self.mark = 0

    def tap(self, x, y):
        self.mark = self.app.tap(x, y)

    def drag(self, x0, y0, x1, y1):
        self.mark = self.app.drag(x0, y0, x1, y1) + 13

    def type(self, text):
        self.mark = self.app.type(text) + 10

    def enter(self):
        self.mark = self.app.act([(0, "key return")])

    def wait(self, frames):
        self.mark = max(self.mark, self.app.seen) + frames
        self.app.after(self.mark)

    def dump(self):
        """The latest dump, taken once what was done last has been played."""
        if self.app.seen < self.mark:
            self.app.after(self.mark)
        return self.app.dump()


class WebPlayer:
    """A page of the site on a phone, touched through the DevTools protocol."""

    def __init__(self, page, name):
        self.p, self.name = page, name
        self.w, self.h = PHONE_W * RATIO, PHONE_H * RATIO

    def tap(self, x, y):
        self.p.tap(x / RATIO, y / RATIO)

    def drag(self, x0, y0, x1, y1, steps=10):
        """A finger down, moved about a frame a step, and lifted: each end is seen by the app
        in a frame of its own."""
        p = self.p
        p.touch("touchStart", [(x0 / RATIO, y0 / RATIO, 0)])
        p.frames(2)
        for k in range(1, steps + 1):
            x, y = x0 + (x1 - x0) * k / steps, y0 + (y1 - y0) * k / steps
            p.touch("touchMove", [(x / RATIO, y / RATIO, 0)])
            time.sleep(1 / 60)
        p.frames(2)
        p.touch("touchEnd", [])
        p.frames(2)

    def type(self, text):
        focused = self.p.eval("document.activeElement && document.activeElement.id")
        check(focused == "tavlio-input", f"{self.name}: no text is asked for ({focused})")
        self.p.type_text(text)
        self.p.frames(2)
        self.enter()

    def enter(self):
        self.p.enter()
        self.p.frames(10)

    def wait(self, frames):
        self.p.frames(frames)

    def dump(self):
        return self.p.dump()


def tap_object(d, kind, dx=0.0, dy=0.0):
    found = objects(d.dump(), kind)
    check(found, f"{d.name}: no {kind} on the screen")
    d.tap(float(found[0]["x"]) + dx, float(found[0]["y"]) + dy)


def await_dump(d, what, timeout=30, about=None):
    """Waits until the device's dump holds `what` (a text, or a test of the dump, `about`
    saying what it looks for)."""
    deadline = time.time() + timeout
    while True:
        dump = d.dump()
        if (what(dump) if callable(what) else what in dump):
            return dump
        check(time.time() < deadline,
              f"{d.name}: waited in vain for {about or what}:\n{dump}")
        time.sleep(0.1)


def to_table(d):
    """From the title through the two pairs of first-run panels, tapped away."""
    for wait in (30, 40, 15):
        d.wait(wait)
        d.tap(d.w / 2, d.h / 2)
    d.wait(40)
    await_dump(d, lambda t: t.startswith("room table") and not objects(t, "ObjTutorial"),
               about="the table without the first-run panels")


def menu(d):
    tap_object(d, "ObjOptions", -4 * S, 4 * S)
    d.wait(40)
    await_dump(d, "ObjMenuBg")


def open_badge(d):
    """A tap on the badge that shows how many messages wait, once it has come in; when it
    came."""
    await_dump(d, "ObjMsg ", timeout=40)
    came = time.time()
    d.wait(40)
    tap_object(d, "ObjMsg", 6 * S, -6 * S)
    d.wait(30)
    return came


def answer_question(d, asking):
    """The host opens the question behind its badge and lets the asker in: when the question
    came, and when it was answered."""
    came = open_badge(d)
    q = objects(await_dump(d, 'ObjQuestion', timeout=10), "ObjQuestion")
    check(f"Allow {asking}#to join your game?" in d.dump(), f"{d.name} was asked something else")
    d.tap(0.75 * d.w, float(q[0]["y"]) + 20 * S)  # "Yes", in the question's lower right
    return came, time.time()


def host(d, name):
    """A seat of one's own (its name typed), hosting under that name, the table unlocked."""
    menu(d)
    tap_object(d, "ObjButtonHand")
    await_dump(d, 'prompt="Please enter your name"')
    d.type(name)
    await_dump(d, lambda t: any(h["name"] == name for h in objects(t, "ObjHand")),
               about=f"a hand named {name}")
    menu(d)
    tap_object(d, "ObjButtonHost")
    dump = await_dump(d, lambda t: "ObjTutorialNet" in t or 'prompt="Enter a name to host' in t,
                      about="the host name asked for")
    if "ObjTutorialNet" in dump:  # the first network game's panel
        d.tap(d.w / 2, d.h / 2)
        await_dump(d, 'prompt="Enter a name to host')
    d.enter()  # the name asked for is the player's own, filled in
    await_dump(d, "You are now.#hosting under#the name##" + name, timeout=40)
    d.wait(60)
    d.tap(d.w / 2, d.h / 2)
    d.wait(30)
    menu(d)
    tap_object(d, "ObjButtonLockTable")
    d.wait(30)


def join(d, host_name, name):
    """The join menu: the player's own name when asked, the host's typed, connect."""
    menu(d)
    tap_object(d, "ObjButtonJoin")
    deadline = time.time() + 30
    while True:
        d.wait(20)
        dump = d.dump()
        if "ObjButtonHostName" in dump:
            break
        if "ObjTutorialNet" in dump:
            d.tap(d.w / 2, d.h / 2)
        elif 'prompt="Enter your name"' in dump:
            d.type(name)
        check(time.time() < deadline, f"{d.name}: no join menu:\n{dump}")
    tap_object(d, "ObjButtonHostName")
    await_dump(d, "ObjInput ")
    d.type(host_name)
    await_dump(d, f"host={host_name}")
    d.wait(20)
    tap_object(d, "ObjButtonConnectNow")
    return time.time()


def joined(player, host_dev):
    """A join by name: the player asks, the host lets him in, and he takes a seat; how long
    it took, as the log says."""
    asking = join(player, host_dev.name, player.name)
    came, answered = answer_question(host_dev, player.name)
    await_dump(player, lambda t: f"net role=3 wait=0 host={host_dev.name}" in t and any(
        h["name"] == player.name for h in objects(t, "ObjHand")), timeout=40,
        about=f"a seat in {host_dev.name}'s game")
    return (f"{player.name} asked {host_dev.name} {came - asking:.1f} s after Connect Now, "
            f"and was seated {time.time() - answered:.1f} s after the Yes")


def send_message(d, text):
    menu(d)
    tap_object(d, "ObjButtonSendMsg")
    await_dump(d, "ObjInput ")
    d.type(text)
    d.wait(20)


def read_message(d, sender, text):
    """The message behind the badge, opened: what the screen shows."""
    open_badge(d)
    return await_dump(d, f"Message from#{sender}#{text}", timeout=10)


# ---- play, aimed from what each screen shows ----

class Look:
    """Where things lie on a device's screen, from its dump: the deck, the loose cards that a
    finger can take (not near a hand, whose press takes the hand; not in flight), the player's
    own hand and a card in it."""

    def __init__(self, d, dump):
        self.w, self.h = d.w, d.h
        s = S
        self.hands = [(float(h["x"]), float(h["y"])) for h in objects(dump, "ObjHand")]
        own = [h for h in objects(dump, "ObjHand") if h["name"] == d.name]
        self.own = (float(own[0]["x"]), float(own[0]["y"])) if own else None
        self.own_count = int(own[0]["cards"]) if own else 0

        def touchable(p):
            return 40 * s <= p[0] <= self.w - 40 * s and 40 * s <= p[1] <= self.h - 40 * s and \
                all(apart(p, h) > 85 * s for h in self.hands)

        self.things, self.loose, self.deck = [], [], None
        for o in objects(dump, "ObjDeck"):
            p = to_screen(dump, float(o["x"]), float(o["y"]))
            self.things.append(p)
            if self.deck is None and o["visible"] == "1" and o["valid"] == "1" and \
                    int(o["cards"]) > 0 and touchable(p):
                self.deck = p
        for o in objects(dump, "ObjCard"):
            p = to_screen(dump, float(o["x"]), float(o["y"]))
            self.things.append(p)
            if o["visible"] == "1" and touchable(p) and \
                    (self.deck is None or apart(p, self.deck) > 30 * s):
                self.loose.append(p)
        self.held = None
        if self.own:
            cards = [(float(o["x"]), float(o["y"])) for o in objects(dump, "ObjHandCard")
                     if o["visible"] == "1"]
            near = [c for c in cards if apart(c, self.own) < 70 * s]
            if near:
                self.held = min(near, key=lambda c: apart(c, self.own))

    def bare(self, rng):
        """A free place in the middle of the screen, away from everything and the hands."""
        s = S
        for _ in range(50):
            p = (rng.uniform(50 * s, self.w - 50 * s), rng.uniform(110 * s, self.h - 110 * s))
            if all(apart(p, t) > 55 * s for t in self.things) and \
                    all(apart(p, h) > 95 * s for h in self.hands):
                return p
        return None


def apart(a, b):
    return math.hypot(a[0] - b[0], a[1] - b[1])


def play_once(d, rng, last=False):
    """One move of a player: a card off the deck, a loose card moved, a card into the
    player's hand or one out of it, or a loose card laid on the deck; a table crowded with
    loose cards is cleared a little. What it did, or None when it found nothing to do."""
    look = Look(d, d.dump())
    to = look.bare(rng)
    pick = rng.randrange(100)
    crowded = len(look.loose) >= 6 or not to
    if look.held and to and not last and (pick < 15 or not look.loose):
        d.drag(look.held[0], look.held[1] - 10 * S, *to)  # it shows above the hand's edge
        return "laid"
    if look.deck and to and (last or not look.loose or (pick < 35 and not crowded)):
        d.drag(*look.deck, *to)
        return "drew"
    if not look.loose:
        return None
    card = rng.choice(look.loose)
    if to and pick < 50 and not crowded:
        d.drag(*card, *to)
        return "moved"
    if look.own and look.own_count < 6 and (pick < 80 or not look.deck):
        d.drag(*card, look.own[0], look.own[1] - 4 * S)
        return "took"
    if look.deck:
        d.drag(*card, *look.deck)
        return "stacked"
    return None


# ---- the test ----

def converged(a, b, timeout):
    """Waits until the tables of devices a and b agree; the difference when they never do."""
    deadline = time.time() + timeout
    while True:
        ta, tb = net_table(a.dump()), net_table(b.dump())
        if ta == tb:
            return None
        if time.time() > deadline:
            return f"{a.name} and {b.name} differ:\n" + "\n".join(
                [f"  {a.name}: {l}" for l in ta if l not in tb] +
                [f"  {b.name}: {l}" for l in tb if l not in ta])
        time.sleep(0.25)


START = time.time()


def say(text):
    print(f"  {time.time() - START:5.1f} s  {text}", flush=True)


def scenario(net, folder, site, app, rendezvous, gateway, browser, shown):
    served = Net.addr(SERVER)
    origin = f"http://{served}:{WEB_PORT}"
    ensure = [
        net.start(SERVER, [rendezvous, "--bind", served, "--port", "5833", "--state",
                           folder + "/rendezvous.state"], folder + "/rendezvous.log"),
        net.start(SERVER, [gateway, "--bind", served, "--port", str(GATEWAY_PORT), "--server",
                           f"{served}:5833", "--allow-origin", origin, "--summary", "2"],
                  folder + "/gateway.log"),
        net.start(SERVER, [sys.executable, os.path.abspath(__file__), "--serve", served,
                           str(WEB_PORT), site, "-q"], folder + "/web.log"),
    ]
    frames = 60 * 240  # at most; the test ends the apps itself
    ann = Native(net, HOST, "Ann", folder, app, f"{served}:5833", 11, frames)
    cy = Native(net, PLAYER, "Cy", folder, app, f"{served}:5833", 12, frames)
    apps = [ann, cy]
    try:
        browser.start()
        pages = []
        for _ in range(2):
            p = browser.new_page()
            p.phone(PHONE_W, PHONE_H, RATIO)
            p.goto(origin + "/")
            pages.append(p)
        A, C = NativePlayer(ann), NativePlayer(cy)
        B, D = WebPlayer(pages[0], "Bo"), WebPlayer(pages[1], "Di")
        shown.extend([B, D])

        # Ann hosts; the first browser joins her by name, through the gateway.
        to_table(A)
        host(A, "Ann")
        for p in pages:
            p.wait_for("window.tavlio && window.tavlio.firstFrameAt > 0", timeout=60,
                       what="the site's first frame")
        say("Ann hosts")
        to_table(B)
        say(joined(B, A))

        # Bo plays: a card drawn and laid, moved again, one taken into his hand; a message.
        rng = random.Random(5)
        for move in ("draw", "draw", "move", "take"):
            dump = B.dump()
            look, to = Look(B, dump), None
            if move != "take":
                to = look.bare(rng)
                check(to, f"Bo's screen has no bare place:\n{dump}")
            if move == "draw":
                check(look.deck, f"Bo's screen shows no deck to draw from:\n{dump}")
                B.drag(*look.deck, *to)
            elif move == "move":
                check(look.loose, f"Bo's screen shows no card to move:\n{dump}")
                B.drag(*look.loose[0], *to)
            else:
                check(look.loose and look.own, f"Bo has no card or no hand:\n{dump}")
                B.drag(*look.loose[0], look.own[0], look.own[1] - 4 * S)
            B.wait(40)
        bo = [h for h in objects(B.dump(), "ObjHand") if h["name"] == "Bo"][0]
        check(bo["cards"] == "1", f"Bo's hand holds {bo['cards']} cards, not the one he took")
        check(len(objects(B.dump(), "ObjCard")) == 1, "Bo's table does not show his other card")
        send_message(B, "hello Ann")
        read = read_message(A, "Bo", "hello Ann")
        differ = converged(A, B, 15)
        check(not differ, "before any loss, " + str(differ))
        check(len(objects(read, "ObjCard")) == 1, "Ann's table does not show Bo's card")

        # The second browser hosts; Cy joins it by name.
        to_table(D)
        host(D, "Di")
        say("Di hosts")
        to_table(C)
        say(joined(C, D))
        send_message(C, "hello Di")
        read_message(D, "Cy", "hello Di")
        say("Bo played; Bo and Cy wrote to their hosts, who read it")

        # The native side loses a fifth of its datagrams, both ways, while all four play.
        check(net.lose(HOST, 20) and net.lose(PLAYER, 20),
              "nft could not make the native nodes lose datagrams")
        players = [(A, random.Random(21)), (B, random.Random(22)), (C, random.Random(23)),
                   (D, random.Random(24))]
        done, moved = {}, {d.name: 0 for d, _ in players}
        rounds = 16
        for r in range(rounds):
            for d, rng in players:
                what = play_once(d, rng, last=r == rounds - 1 and d in (A, D))
                done[what or "nothing to do"] = done.get(what or "nothing to do", 0) + 1
                moved[d.name] += what is not None
        say("moves played: " + ", ".join(f"{k} {v}" for k, v in sorted(done.items())))
        check(all(n >= rounds // 4 for n in moved.values()),
              f"some player found little to do: moves of each {moved}")
        for i, who in ((HOST, "Ann"), (PLAYER, "Cy")):
            say(f"{who}'s node dropped (in, out): {net.dropped(i)}")

        # Once the last moves have gone through, every browser's table is its host's, and
        # stays so while nobody touches anything (nothing late arrives to part them again).
        for host_dev, client in ((A, B), (D, C)):
            differ = converged(host_dev, client, 40)
            check(not differ, differ)
        time.sleep(3)
        for host_dev, client in ((A, B), (D, C)):
            differ = converged(host_dev, client, 0)
            check(not differ, "after a quiet while, " + str(differ))
            table = net_table(host_dev.dump())
            say(f"{host_dev.name}'s game is one: {sum(l.startswith('card ') for l in table)} "
                f"loose cards; {table[-1]}")
            # The play left cards out of the deck: loose on the table or in the hands (where
            # each player's last moves put them).
            check(any(l.startswith("card ") for l in table) or table[-1] != "held in hands: ",
                  f"every card of {host_dev.name}'s game is back in a deck")
        # The gateway let every datagram of the games through: a line that sums up what it
        # dropped or refused (every 2 s) is written only when there was something.
        with open(folder + "/gateway.log") as f:
            summaries = [l for l in f if "summary:" in l]
        check(not summaries, "the gateway dropped datagrams of the games:\n" + "".join(summaries))
        for a in apps:
            a.quit()
        for a in apps:
            rc = a.proc.wait(timeout=30)
            check(rc == 0, f"{a.name} ended with {rc}: {a.log()}")
    finally:
        for a in apps:
            if a.proc.poll() is None:
                a.proc.kill()
                a.proc.wait()
        for p in ensure:
            p.kill()
            p.wait()


def missing():
    """Why the test cannot run here, or None."""
    if os.geteuid() != 0:
        return "makes network namespaces, which needs root: run the suite as root to include it"
    if not shutil.which("ip"):
        return "no ip(8) (Debian's iproute2)"
    if not shutil.which("nft"):
        return "no nft to lose datagrams with (Debian's nftables)"
    if cdp is None:
        return f"{MISSING} (scripts/deps installs python3-websocket)"
    if not cdp.find_chromium():
        return "no chromium installed (scripts/deps installs it)"
    return None


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "--serve":
        return serve(sys.argv[2], int(sys.argv[3]), sys.argv[4])
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    site, app, rendezvous, gateway = sys.argv[1:]
    why = missing()
    if not why and not os.path.exists(os.path.join(site, "tavlio.wasm")):
        why = f"no web build in {site} (scripts/web makes it)"
    if why:
        print("skipped: " + why)
        return SKIP
    # Stopped from outside (ctest's time-out), the namespaces and processes still go.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    net = Net()
    folder = tempfile.mkdtemp(prefix="tavlio-netns-web-")
    try:
        why = net.make(4)
        if why:
            print(f"skipped: {why} (it makes them as root with ip netns)")
            return SKIP
        ours = os.path.join(folder, "site")
        shutil.copytree(site, ours)
        with open(os.path.join(ours, "config.json"), "w") as f:
            json.dump({"gateway": f"ws://{Net.addr(SERVER)}:{GATEWAY_PORT}",
                       "server": f"{Net.addr(SERVER)}:5833"}, f)
        browser = namespace_browser(net, BROWSERS, os.path.join(folder, "chromium.log"))
        pages = []
        try:
            scenario(net, folder, ours, app, rendezvous, gateway, browser, pages)
        except Exception as e:  # noqa: BLE001 (whatever failed, the files are kept)
            if not isinstance(e, (Failure, cdp.BrowserError)):
                traceback.print_exc()
            print(f"FAILED: {e}", file=sys.stderr)
            for w in pages:  # what each browser showed, and what its page said
                try:
                    w.p.screenshot(os.path.join(folder, w.name + ".png"))
                    with open(os.path.join(folder, w.name + ".dump"), "w") as f:
                        f.write(w.dump())
                    print(f"{w.name}'s console: " + " | ".join(w.p.console()[-15:]),
                          file=sys.stderr)
                except (cdp.BrowserError, OSError):
                    pass
            print(f"the processes' files are kept in {folder}", file=sys.stderr)
            folder = None
            return 1
        finally:
            browser.stop()
            shutil.rmtree(browser.profile, ignore_errors=True)
    finally:
        net.close()
        if folder:
            shutil.rmtree(folder, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
