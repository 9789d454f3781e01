#!/usr/bin/python3
"""The real tavlio-gateway over loopback, driven by WebSocket clients as browsers would be,
with plain UDP sockets as the rendezvous server and the devices.

Usage: gateway_process_test.py PATH_TO_TAVLIO_GATEWAY
"""
import os
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import websocket

GATEWAY = None


def header(ip, port):
    return socket.inet_aton(ip) + struct.pack(">H", port)


OPEN = []


def udp(ip="127.0.0.1"):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    # Room for a whole burst: what the gateway lets through must not be lost here.
    try:
        s.setsockopt(socket.SOL_SOCKET, 33, 8 << 20)  # SO_RCVBUFFORCE
    except OSError:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 8 << 20)
    s.bind((ip, 0))
    OPEN.append(s)
    s.settimeout(0.5)
    return s


def drain(sock, seconds=0.3):
    """Datagrams that reach `sock` until it has been quiet for `seconds`."""
    got = []
    sock.settimeout(seconds)
    while True:
        try:
            got.append(sock.recvfrom(70000))
        except socket.timeout:
            return got


class Gateway:
    """One gateway process; its log lines are collected as they come."""

    def __init__(self, *args):
        self.proc = subprocess.Popen([GATEWAY, "--bind", "127.0.0.1", "--port", "0", *args],
                                     stderr=subprocess.PIPE, text=True)
        first = self.proc.stderr.readline()
        if "listening on 127.0.0.1:" not in first:
            raise RuntimeError("gateway did not start: " + first + self.proc.stderr.read())
        self.port = int(first.split("127.0.0.1:")[1].split(" ")[0])
        self.lines = [first]
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stderr:
            with self.lock:
                self.lines.append(line)

    def log(self):
        with self.lock:
            return "".join(self.lines)

    def wait_for(self, text, seconds=5):
        end = time.time() + seconds
        while time.time() < end:
            if text in self.log():
                return True
            time.sleep(0.05)
        return False

    def connect(self, source="127.0.0.1", origin=None, secure=False, forwarded=None,
                receive_buffer=None):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if receive_buffer:
            # A small window makes the gateway's writes to this browser back up.
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        sock.bind((source, 0))
        sock.connect(("127.0.0.1", self.port))
        scheme = "wss" if secure else "ws"
        opts = {"socket": sock, "subprotocols": ["tavlio-gateway"]}
        if origin:
            opts["origin"] = origin
        if forwarded:
            opts["header"] = ["X-Forwarded-For: " + forwarded]
        if secure:
            opts["sslopt"] = {"cert_reqs": ssl.CERT_NONE}
            sock.close()
            del opts["socket"]
        ws = websocket.create_connection("%s://127.0.0.1:%d/" % (scheme, self.port), timeout=2,
                                         **opts)
        return ws

    def descriptors(self):
        return len(os.listdir("/proc/%d/fd" % self.proc.pid))

    def resident_kib(self):
        with open("/proc/%d/status" % self.proc.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise
        self.reader.join(2)
        self.proc.stderr.close()
        return self.proc.returncode


class Relaying(unittest.TestCase):
    def setUp(self):
        self.server = udp()
        self.host = udp("127.0.0.2")
        self.sport = self.server.getsockname()[1]
        self.hport = self.host.getsockname()[1]
        self.gw = Gateway("--server", "127.0.0.1:%d" % self.sport, "--summary", "0.5")

    def tearDown(self):
        self.assertEqual(self.gw.stop(), 0, self.gw.log())
        self.assertIn("stopped", self.gw.log())
        while OPEN:
            OPEN.pop().close()

    def test_a_join_by_name_introduces_the_host_and_only_then_passes(self):
        ws = self.gw.connect()
        ws.send_binary(header("127.0.0.2", self.hport) + b"\x03too early")
        self.assertEqual(drain(self.host), [])
        ws.send_binary(header("127.0.0.1", self.sport) + b"\x03join")
        data, browser = self.server.recvfrom(100)
        self.assertEqual(data, b"\x03join")
        # The browser's socket is its own, on the gateway's address.
        self.assertEqual(browser[0], "127.0.0.1")
        self.server.sendto(b"\x04127.0.0.2\x00" + struct.pack("<H", self.hport), browser)
        answer = ws.recv()
        self.assertEqual(answer[:6], header("127.0.0.1", self.sport))
        ws.send_binary(header("127.0.0.2", self.hport) + b"\x03join")
        data, seen = self.host.recvfrom(100)
        self.assertEqual((data, seen), (b"\x03join", browser))
        self.host.sendto(b"\x0e" + b"accepted", seen)
        back = ws.recv()
        self.assertEqual(back, header("127.0.0.2", self.hport) + b"\x0eaccepted")
        self.assertTrue(self.gw.wait_for("dropped 1 datagrams to peers nobody introduced"),
                        self.gw.log())
        ws.close()

    def test_a_hosting_browser_answers_the_client_the_server_announced(self):
        ws = self.gw.connect()
        ws.send_binary(header("127.0.0.1", self.sport) + b"\x02register")
        _, browser = self.server.recvfrom(100)
        client = udp("127.0.0.3")
        cport = client.getsockname()[1]
        self.server.sendto(b"\x09127.0.0.3\x00" + struct.pack("<H", cport) + b"\x00\x00", browser)
        ws.recv()
        ws.send_binary(header("127.0.0.3", cport) + b"\x01")  # the host's opener
        self.assertEqual(client.recvfrom(10)[0], b"\x01")
        ws.close()

    def test_a_flood_from_one_browser_is_cut_while_another_is_served(self):
        flood = self.gw.connect("127.0.0.1")
        honest = self.gw.connect("127.0.0.4")
        payload = header("127.0.0.1", self.sport) + b"\x07" + b"f" * 30
        start = time.time()
        for _ in range(4000):
            flood.send_binary(payload)
        honest.send_binary(header("127.0.0.1", self.sport) + b"\x07honest")
        got = drain(self.server, 0.5)
        spent = time.time() - start
        flooded = [d for d, _ in got if d.startswith(b"\x07f")]
        # Bursts of 400, then 200 a second.
        self.assertLessEqual(len(flooded), 400 + 200 * (spent + 0.5))
        self.assertGreaterEqual(len(flooded), 400)
        self.assertIn(b"\x07honest", [d for d, _ in got])
        self.assertTrue(self.gw.wait_for("over a browser's rate"), self.gw.log())
        flood.close()
        honest.close()

    def test_bursts_both_ways_arrive_whole_and_in_order(self):
        ws = self.gw.connect(receive_buffer=4096)
        # Towards the server: many messages in one go, each a datagram of its own, and the
        # last few sent just before the browser goes.
        for i in range(300):
            ws.send_binary(header("127.0.0.1", self.sport) + b"\x07" + struct.pack(">H", i))
        got = [self.server.recvfrom(100) for _ in range(300)]
        self.assertEqual([d for d, _ in got], [b"\x07" + struct.pack(">H", i) for i in range(300)])
        browser = got[0][1]
        # Towards the browser, which reads nothing for a while: far more than its window, so
        # the gateway's writes stop part way and resume.
        for i in range(1000):
            self.server.sendto(struct.pack(">H", i) + bytes([i % 251]) * 400, browser)
            if i % 50 == 49:
                time.sleep(0.01)  # within the gateway's receive buffer
        time.sleep(0.3)
        for i in range(1000):
            self.assertEqual(ws.recv(), header("127.0.0.1", self.sport) + struct.pack(">H", i) +
                             bytes([i % 251]) * 400, i)
        # The last ones in one segment with a text message, which closes the connection at
        # once, in the same read: what came before it still leaves.
        frames = [websocket.ABNF.create_frame(header("127.0.0.1", self.sport) + b"\x20" +
                                              struct.pack(">H", i), websocket.ABNF.OPCODE_BINARY)
                  for i in range(40)]
        frames.append(websocket.ABNF.create_frame("text", websocket.ABNF.OPCODE_TEXT))
        ws.sock.sendall(b"".join(f.format() for f in frames))
        got = drain(self.server)
        self.assertEqual([d for d, _ in got], [b"\x20" + struct.pack(">H", i) for i in range(40)])
        with self.assertRaises((websocket.WebSocketException, ConnectionError)):
            for _ in range(10):
                ws.recv()
        self.assertTrue(self.gw.wait_for("a message without a datagram"), self.gw.log())
        self.assertNotIn("dropped", self.gw.log())

    def test_a_message_in_pieces_and_fragments_arrives_whole(self):
        ws = self.gw.connect()
        payload = bytes(range(256)) * 15
        to = header("127.0.0.1", self.sport)
        # One frame whose bytes come in several reads, then one message in three fragments,
        # each split across reads too, as a slow link delivers them.
        whole = websocket.ABNF.create_frame(to + payload, websocket.ABNF.OPCODE_BINARY).format()
        parts = [to + payload[:1000], payload[1000:2500], payload[2500:]]
        fragments = b"".join(f.format() for f in [
            websocket.ABNF(fin=0, opcode=websocket.ABNF.OPCODE_BINARY, data=parts[0]),
            websocket.ABNF(fin=0, opcode=websocket.ABNF.OPCODE_CONT, data=parts[1]),
            websocket.ABNF(fin=1, opcode=websocket.ABNF.OPCODE_CONT, data=parts[2])])
        for raw, piece in [(whole, 300), (fragments, 700)]:
            for i in range(0, len(raw), piece):
                ws.sock.sendall(raw[i:i + piece])
                time.sleep(0.02)
            self.assertEqual(self.server.recvfrom(70000)[0], payload)
        ws.close()

    def test_connections_beyond_the_per_address_limit_are_refused(self):
        self.assertEqual(self.gw.stop(), 0)
        self.gw = Gateway("--server", "127.0.0.1:%d" % self.sport, "--connections-per-address",
                          "2")
        a = self.gw.connect()
        b = self.gw.connect()
        with self.assertRaises(websocket.WebSocketException):
            self.gw.connect()
        # Another address still gets in, and a closed connection frees its place.
        self.gw.connect("127.0.0.5").close()
        a.close()
        time.sleep(0.2)
        self.gw.connect().close()
        b.close()

    def test_an_oversized_message_closes_the_connection(self):
        self.assertEqual(self.gw.stop(), 0)
        self.gw = Gateway("--server", "127.0.0.1:%d" % self.sport, "--max-datagram", "100")
        ws = self.gw.connect()
        ws.send_binary(header("127.0.0.1", self.sport) + b"x" * 100)
        data, browser = self.server.recvfrom(200)
        self.assertEqual(data, b"x" * 100)
        # Towards the browser the same limit: a longer datagram is dropped, never cut short.
        self.server.sendto(b"y" * 101, browser)
        self.server.sendto(b"z" * 100, browser)
        self.assertEqual(ws.recv(), header("127.0.0.1", self.sport) + b"z" * 100)
        ws.send_binary(header("127.0.0.1", self.sport) + b"x" * 101)
        with self.assertRaises((websocket.WebSocketException, ConnectionError)):
            for _ in range(10):
                ws.recv()
        self.assertEqual(drain(self.server), [])
        self.assertTrue(self.gw.wait_for("over the limit"), self.gw.log())

    def test_many_connections_opened_and_closed_leave_no_descriptor_behind(self):
        before = self.gw.descriptors()
        for i in range(200):
            ws = self.gw.connect("127.0.0.%d" % (10 + i % 50))
            ws.send_binary(header("127.0.0.1", self.sport) + b"\x07")
            ws.close()
        drain(self.server)
        time.sleep(0.3)
        self.assertEqual(self.gw.descriptors(), before)


class Origins(unittest.TestCase):
    def test_only_listed_origins_get_in(self):
        gw = Gateway("--allow-origin", "https://cards.example", "--allow-origin",
                     "http://127.0.0.1:8000")
        try:
            gw.connect(origin="https://cards.example").close()
            gw.connect(origin="http://127.0.0.1:8000").close()
            for bad in ["https://evil.example", "https://cards.example.evil", "null"]:
                with self.assertRaises(websocket.WebSocketException, msg=bad):
                    gw.connect(origin=bad)
            self.assertTrue(gw.wait_for('refused origin "https://evil.example"'), gw.log())
            self.assertNotIn("no --allow-origin", gw.log())
        finally:
            gw.stop()

    def test_no_list_lets_any_origin_in_with_a_warning(self):
        gw = Gateway()
        try:
            gw.connect(origin="https://anywhere.example").close()
            self.assertTrue(gw.wait_for("warning: no --allow-origin"), gw.log())
        finally:
            gw.stop()


class Proxies(unittest.TestCase):
    def test_a_trusted_proxy_names_the_browser_and_no_one_else_can(self):
        gw = Gateway("--trust-proxy", "127.0.0.1", "--connections-per-address", "1")
        try:
            a = gw.connect(forwarded="198.51.100.7, 10.1.1.1")
            b = gw.connect(forwarded="10.1.1.2")
            # The proxy appends what it saw last; the browser's own entries are not trusted.
            with self.assertRaises(websocket.WebSocketException):
                gw.connect(forwarded="10.9.9.9, 10.1.1.1")
            with self.assertRaises(websocket.WebSocketException):
                gw.connect()  # through the proxy, but no address named
            # Anyone else is known by their own address, whatever they claim.
            c = gw.connect("127.0.0.2", forwarded="10.1.1.3")
            with self.assertRaises(websocket.WebSocketException):
                gw.connect("127.0.0.2", forwarded="10.1.1.4")
            for ws in (a, b, c):
                ws.close()
        finally:
            gw.stop()


class Secure(unittest.TestCase):
    def test_wss_with_a_certificate_and_key(self):
        with tempfile.TemporaryDirectory() as d:
            cert, key = os.path.join(d, "cert.pem"), os.path.join(d, "key.pem")
            subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days",
                            "2", "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", cert],
                           check=True, capture_output=True)
            os.chmod(key, 0o644)
            refused = subprocess.run([GATEWAY, "--cert", cert, "--key", key],
                                     capture_output=True, text=True)
            self.assertEqual(refused.returncode, 2)
            self.assertIn("readable by its owner only", refused.stderr)
            os.chmod(key, 0o600)
            server = udp()
            gw = Gateway("--cert", cert, "--key", key, "--server",
                         "127.0.0.1:%d" % server.getsockname()[1])
            try:
                self.assertIn("(wss)", gw.log())
                ws = gw.connect(secure=True)
                ws.send_binary(header("127.0.0.1", server.getsockname()[1]) + b"\x01")
                self.assertEqual(server.recvfrom(10)[0], b"\x01")
                ws.close()
            finally:
                gw.stop()


class CommandLine(unittest.TestCase):
    def test_bad_values_are_refused_with_the_reason(self):
        for args in [["--server", "cards.example"], ["--server", "1.2.3.4:0"], ["--port", "x"],
                     ["--bind", "localhost"], ["--cert", "/nonexistent"], ["--rate", "0"],
                     ["--max-datagram", "70000"], ["--allow-origin"]]:
            r = subprocess.run([GATEWAY, *args], capture_output=True, text=True, timeout=5)
            self.assertEqual(r.returncode, 2, args)
            self.assertIn("tavlio-gateway:", r.stderr, args)


if __name__ == "__main__":
    GATEWAY = sys.argv.pop(1)
    unittest.main(verbosity=2)
