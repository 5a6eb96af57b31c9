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
import os
import pathlib
import stat
import sys
import urllib.parse
from http import HTTPStatus

ISOLATION_HEADERS = {
    "Cross-Origin-Opener-Policy": "same-origin",
    "Cross-Origin-Embedder-Policy": "require-corp",
}
TYPES = {".js": "text/javascript", ".wasm": "application/wasm", ".html": "text/html",
         ".css": "text/css", ".qbf": "application/octet-stream"}


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    """Only regular files under the site's folder (through no link that leads out of it), a
    folder only by its index.html; every refusal a status with a body."""
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    isolated = True
    root = ""

    def end_headers(self):
        for name, value in ISOLATION_HEADERS.items() if self.isolated else ():
            self.send_header(name, value)
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    # Every answer has a status line, that to a request too garbled to say its version too.
    default_request_version = "HTTP/1.0"

    def parse_request(self):
        if not super().parse_request():
            return False
        if len(self.requestline.split()) < 3:  # HTTP/0.9, whose answers have no status line
            self.send_error(HTTPStatus.BAD_REQUEST, "No HTTP version given")
            return False
        return True

    def send_head(self):
        path = self.served_path()
        if path is None:
            self.send_error(HTTPStatus.NOT_FOUND, "File not found")
            return None
        if os.path.isdir(path):
            parts = urllib.parse.urlsplit(self.path)
            if not parts.path.endswith("/"):
                self.send_response(HTTPStatus.MOVED_PERMANENTLY)
                self.send_header("Location", urllib.parse.urlunsplit(parts._replace(path=parts.path + "/")))
                self.send_header("Content-Length", "0")
                self.end_headers()
                return None
            path = self.inside_root(os.path.join(path, "index.html"))
        opened = self.open_regular(path) if path else None
        if opened is None:
            self.send_error(HTTPStatus.NOT_FOUND, "File not found")
            return None
        status = os.fstat(opened.fileno())
        self.send_response(HTTPStatus.OK)
        self.send_header("Content-type", self.guess_type(path))
        self.send_header("Content-Length", str(status.st_size))
        self.send_header("Last-Modified", self.date_time_string(status.st_mtime))
        self.end_headers()
        return opened

    def served_path(self):
        """The file or folder the address names, or None when it is not one under the root."""
        try:
            address = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path, errors="strict")
        except (UnicodeDecodeError, ValueError):
            return None
        if "\0" in address:
            return None
        parts = [part for part in address.split("/") if part not in ("", ".", "..")]
        return self.inside_root(os.path.join(self.root, *parts))

    def inside_root(self, path):
        try:
            real = os.path.realpath(path)
        except (OSError, ValueError):
            return None
        return real if real == self.root or real.startswith(self.root + os.sep) else None

    @staticmethod
    def open_regular(path):
        """Opened without waiting (a FIFO would hold the request for ever); regular files only."""
        try:
            descriptor = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_NOCTTY)
        except (OSError, ValueError):
            return None
        if not stat.S_ISREG(os.fstat(descriptor).st_mode):
            os.close(descriptor)
            return None
        return os.fdopen(descriptor, "rb")

    def list_directory(self, path):  # never: a folder is served only by its index.html
        self.send_error(HTTPStatus.NOT_FOUND, "File not found")
        return None

    def log_message(self, format, *args):  # one quiet line per failed request only
        path = getattr(self, "path", "")
        if len(args) > 1 and str(args[1]).startswith(("4", "5")) and not path.endswith(".qbf"):
            super().log_message(format, *args)


class SiteServer(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):  # a client gone mid-answer: one line, no traceback
        error = sys.exc_info()[1]
        print(f"serve_web: {client_address[0]}:{client_address[1]}: {error}", file=sys.stderr)


class OneLineParser(argparse.ArgumentParser):
    def error(self, message):
        sys.exit(f"serve_web: {message} (see --help)")


def port_number(text):
    try:
        port = int(text)
    except ValueError:
        port = -1
    if not 0 <= port <= 65535:
        raise argparse.ArgumentTypeError(f"{text!r} is not a port number (0 to 65535)")
    return port


def main():
    default_site = pathlib.Path(__file__).resolve().parent.parent / "build-web" / "site"
    parser = OneLineParser(description=__doc__.splitlines()[0])
    parser.add_argument("site", nargs="?", default=str(default_site))
    parser.add_argument("--port", type=port_number, default=8000)
    parser.add_argument("--no-isolation", action="store_true",
                        help="leave out the two headers (the page then runs the build without threads)")
    options = parser.parse_args()
    site = pathlib.Path(options.site)
    if not (site / "index.html").is_file():
        sys.exit(f"serve_web: no web build in {site} (run tools/build_web.sh first)")
    SiteHandler.isolated = not options.no_isolation
    SiteHandler.root = os.path.realpath(site)
    handler = functools.partial(SiteHandler, directory=str(site))
    try:
        server = SiteServer(("127.0.0.1", options.port), handler)
    except OSError as error:
        sys.exit(f"serve_web: cannot listen on 127.0.0.1:{options.port}: {error.strerror or error}")
    with server:
        print(f"Serving {site} on http://127.0.0.1:{server.server_address[1]}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
