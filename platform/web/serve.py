#!/usr/bin/env python3
"""Serves a built site folder on 127.0.0.1 with the MIME types browsers want for it
(WebAssembly must come as application/wasm to be compiled while it streams).

    serve.py SITE PORT [-q] [--config FILE]

With --config, the site's config.json is FILE's content (the site folder itself is left as it
is), so that one built site can be served pointing at different gateways."""
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".webmanifest": "application/manifest+json",
        ".html": "text/html; charset=utf-8",
        ".png": "image/png",
    }

    config = None

    def send_head(self):
        if self.config is not None and self.path.split("?", 1)[0] == "/config.json":
            try:
                f = open(self.config, "rb")
            except OSError:
                self.send_error(404)
                return None
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
            self.end_headers()
            return f
        return super().send_head()

    def end_headers(self):
        # The service worker may be fetched fresh; the rest is named per build by its cache.
        if self.path.endswith("sw.js") or self.path.startswith("/config.json"):
            self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if "-q" not in sys.argv:
            super().log_message(fmt, *args)


def main():
    folder, port = sys.argv[1], int(sys.argv[2])
    if "--config" in sys.argv:
        Handler.config = sys.argv[sys.argv.index("--config") + 1]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port),
                                             functools.partial(Handler, directory=folder))
    print(f"serving {folder} on http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
