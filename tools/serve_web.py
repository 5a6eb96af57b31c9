#!/usr/bin/env python3
"""Serves the browser build on 127.0.0.1 with the two headers that shared memory needs.

The programs run in a worker thread that shares memory with the page; browsers allow that only
on a cross-origin isolated page, one sent with Cross-Origin-Opener-Policy: same-origin and
Cross-Origin-Embedder-Policy: require-corp.

Without the headers (--no-isolation) the page runs the build without threads instead.

Usage: tools/serve_web.py [SITE_DIR] [--port PORT] [--no-isolation]
       (PORT 0 picks a free one and prints it)
"""
import argparse
import functools
import http.server
import pathlib
import sys

ISOLATION_HEADERS = {
    "Cross-Origin-Opener-Policy": "same-origin",
    "Cross-Origin-Embedder-Policy": "require-corp",
}
TYPES = {".js": "text/javascript", ".wasm": "application/wasm", ".html": "text/html",
         ".css": "text/css", ".qbf": "application/octet-stream"}


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    isolated = True

    def end_headers(self):
        for name, value in ISOLATION_HEADERS.items() if self.isolated else ():
            self.send_header(name, value)
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):  # one quiet line per failed request only
        if len(args) > 1 and str(args[1]).startswith(("4", "5")) and not self.path.endswith(".qbf"):
            super().log_message(format, *args)


def main():
    default_site = pathlib.Path(__file__).resolve().parent.parent / "build-web" / "site"
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site", nargs="?", default=str(default_site))
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--no-isolation", action="store_true",
                        help="leave out the two headers (the page then runs the build without threads)")
    options = parser.parse_args()
    site = pathlib.Path(options.site)
    if not (site / "index.html").is_file():
        sys.exit(f"serve_web: no web build in {site} (run tools/build_web.sh first)")
    SiteHandler.isolated = not options.no_isolation
    handler = functools.partial(SiteHandler, directory=str(site))
    with http.server.ThreadingHTTPServer(("127.0.0.1", options.port), handler) as server:
        print(f"Serving {site} on http://127.0.0.1:{server.server_address[1]}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
