"""The other side of a browser's network game, as real processes on loopback: the rendezvous
server, the gateway that browsers reach it through, and a native app run headless in real
time and played by touches aimed from its own state dumps."""
import os
import random
import re
import socket
import subprocess
import threading
import time


class Failure(Exception):
    pass


def _started(proc, pattern, what, seconds=10):
    """Reads the process's log until a line matches; the match's first group."""
    end = time.time() + seconds
    seen = []
    while time.time() < end:
        line = proc.stderr.readline()
        if not line:
            break
        seen.append(line)
        m = re.search(pattern, line)
        if m:
            return m.group(1)
    raise Failure(f"{what} did not start: {''.join(seen)}")


class Service:
    """A server process whose log goes to a file once it has said where it listens."""

    def __init__(self, cmd, pattern, what, log):
        self.proc = subprocess.Popen(cmd, stderr=subprocess.PIPE, text=True)
        self.port = int(_started(self.proc, pattern, what))
        self.log_path = log
        self.drain = threading.Thread(target=self._keep, daemon=True)
        self.drain.start()

    def _keep(self):
        with open(self.log_path, "w") as out:
            for line in self.proc.stderr:
                out.write(line)
                out.flush()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.drain.join(5)

    def log(self):
        with open(self.log_path) as f:
            return f.read()


def rendezvous(exe, folder):
    return Service([exe, "--bind", "127.0.0.1", "--port", "0", "--state",
                    os.path.join(folder, "rendezvous.state")],
                   r"listening on 127\.0\.0\.1:(\d+)", "the rendezvous server",
                   os.path.join(folder, "rendezvous.log"))


def gateway(exe, folder, server_port, origin, port=0):
    return Service([exe, "--bind", "127.0.0.1", "--port", str(port), "--udp-bind", "127.0.0.1",
                    "--server", f"127.0.0.1:{server_port}", "--allow-origin", origin],
                   r"listening on 127\.0\.0\.1:(\d+)", "the gateway",
                   os.path.join(folder, "gateway.log"))


def free_ports(count=6):
    """The first of `count` UDP ports in a row that are free now: the native apps of one test
    take their ports and casts there, apart from the apps of any test running beside it."""
    rng = random.Random()
    for _ in range(200):
        base = rng.randrange(20000, 60000 - count)
        held = []
        try:
            for p in range(base, base + count):
                s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                held.append(s)
                s.bind(("0.0.0.0", p))
            return base
        except OSError:
            continue
        finally:
            for s in held:
                s.close()
    raise Failure("no free block of UDP ports")


def fields(line):
    return dict(f.split("=", 1) for f in line.split()[1:] if "=" in f)


def objects(dump, kind):
    return [fields(l) for l in dump.splitlines() if l.startswith(kind + " ")]


def header(dump, word):
    for line in dump.splitlines():
        if line.startswith(word + " "):
            return fields(line)
    raise Failure(f"no {word} line in the dump")


class NativeApp:
    """The desktop app, headless at 60 frames a second of real time, on a fresh data folder
    (its seed draws its player id: give each app of a game its own).
    Every STEP frames it writes a dump and then looks for a step file, which the test writes
    from that dump: the touches and keys of the next moments, aimed at what the dump shows."""

    STEP = 30

    def __init__(self, exe, folder, name, server_port, ports, seed=7, size=(720, 1280),
                 seconds=240):
        self.folder = os.path.join(folder, name)
        os.makedirs(self.folder)
        self.w, self.h = size
        frames = seconds * 60
        lines = []
        for f in range(self.STEP, frames - self.STEP, self.STEP):
            lines += [f"{f} dump", f"{f + 1} follow {self.folder}/step.{f}"]
        script = os.path.join(self.folder, "script.txt")
        with open(script, "w") as out:
            out.write("\n".join(lines) + "\n")
        self.dump_base = os.path.join(self.folder, "state.dump")
        self.log_path = os.path.join(self.folder, "app.log")
        self.proc = subprocess.Popen(
            [exe, "--headless", "--realtime", "--size", f"{self.w}x{self.h}", "--seed", str(seed),
             "--data", os.path.join(self.folder, "data"), "--script", script,
             "--dump", self.dump_base, "--frames", str(frames),
             "--broadcast", "127.255.255.255", "--ports", str(ports),
             "--server", f"127.0.0.1:{server_port}"],
            stdout=subprocess.DEVNULL, stderr=open(self.log_path, "w"))
        self.at = 0  # the frame of the latest dump read

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def dump(self, timeout=10):
        """The next dump the app writes after the one read last."""
        end = time.time() + timeout
        while time.time() < end:
            if self.proc.poll() is not None:
                raise Failure(f"the native app ended: {open(self.log_path).read()[-2000:]}")
            nxt = self.at + self.STEP
            path = f"{self.dump_base}.{nxt}"
            # The newest dump there, so that a slow test does not fall behind the app.
            while os.path.exists(f"{self.dump_base}.{nxt + self.STEP}"):
                nxt += self.STEP
                path = f"{self.dump_base}.{nxt}"
            if os.path.exists(path):
                time.sleep(0.02)  # written whole by now
                with open(path) as f:
                    text = f.read()
                if text.endswith("\n"):
                    self.at = nxt
                    return text
            time.sleep(0.02)
        raise Failure("the native app wrote no dump")

    def latest(self):
        """The newest dump written so far, or None."""
        base = os.path.basename(self.dump_base) + "."
        frames = [int(n[len(base):]) for n in os.listdir(self.folder)
                  if n.startswith(base) and n[len(base):].isdigit()]
        if not frames:
            return None
        with open(f"{self.dump_base}.{max(frames)}") as f:
            return f.read()

    def act(self, lines):
        """Plays these script lines (frames from 0) from the frame after the latest dump."""
        tmp = os.path.join(self.folder, ".step")
        with open(tmp, "w") as out:
            out.write("\n".join(lines) + "\n")
        os.rename(tmp, os.path.join(self.folder, f"step.{self.at}"))

    def tap(self, x, y):
        self.act([f"0 down 0 {x:.1f} {y:.1f}", f"0 up 0"])

    def until(self, cond, what, timeout=30, each=None):
        """Dumps until cond(dump) holds; each(dump) may act on the ones before."""
        end = time.time() + timeout
        while time.time() < end:
            d = self.dump()
            if cond(d):
                return d
            if each:
                each(d)
        raise Failure(f"the native app: {what}")
