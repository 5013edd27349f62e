#!/usr/bin/env python3
"""A local HTTPS stand-in for the two price services, for tests only.

    price_services.py <directory> [--certificate <name>]

Serves on 127.0.0.1 at a free port, which it prints as one line on standard
output once it is ready, with the certificate <name>.pem and its key
<name>.key (server.pem and server.key by default) in the directory, which
make_certificates.sh fills. Each request is answered from the directory's
routes.json (read afresh on every request so a test can change it between
lookups; none at the start when it is missing), keyed by the request's path
without its query:

  {"/api/ticker/BTC/USD": {"status": 200, "body": "{\"ask\": 1}",
                          "delay_ms": 0, "redirects": 0, "cut_short": false}}

"redirects": N answers the first N requests of a chain with a redirect to
"/hop/<k>" followed by the original target, so N redirects in a row lead to
the answer. "cut_short" announces 100 bytes more than the body holds, then
ends the connection. Paths without a route get status 404. A route may
also have:

  "location": "<address>"   answer 302 with this Location, whatever else
  "set_cookie": "<cookie>"  send this Set-Cookie header with the answer
  "repeat": N               the body is "body" N times over
  "gzip": true              the body goes gzip-compressed (Content-Encoding)
                            to a client that accepts it
  "endless": true           the body is "body" over and over, without end,
                            until the client goes away
  "hang_ups": N             the first N requests to it since the routes were
                            written get their connection closed unanswered
  "early_hints": N          "103 Early Hints" N times before the answer;
                            -1 sends them without end, and no answer

Every request that carries a Cookie header adds "<target> <cookie>" as a
line to the file cookies.

Beside the HTTPS port, the double listens on a second loopback port where
it never answers: connections are taken (the kernel completes them) and
nothing is ever said, so a TLS handshake there stalls. Its number is in
the file stall_port before the HTTPS port is printed.

Runs until its standard input ends, so it never outlives the test program.

Every request target (path and query, as sent) is appended as one line to
the file log, and the most requests handled at once since the routes were
last written is kept in the file stats, so a test can see what arrived and
how many requests overlapped.
The file timeline gets a line for each request as it arrives and as its
answer is about to be sent: "<monotonic seconds> arrived|answering
<target>", so a test can see what reached the double before what.
"""

import argparse
import gzip
import http.server
import json
import os
import re
import socket
import ssl
import sys
import threading
import time

HOP = re.compile(r"^/hop/(\d+)(/.*)$")
ABSOLUTE = re.compile(r"^https?://[^/]*")


class State:
    def __init__(self, routes_path, log_path, stats_path, timeline_path, cookies_path):
        self.lock = threading.Lock()
        self.routes_path = routes_path
        self.routes_written = None
        self.log_path = log_path
        self.stats_path = stats_path
        self.timeline_path = timeline_path
        self.cookies_path = cookies_path
        self.in_flight = 0
        self.max_in_flight = 0
        self.hang_ups = {}

    def event(self, what, target):
        line = "%.6f %s %s\n" % (time.monotonic(), what, target)
        with open(self.timeline_path, "a", encoding="utf-8", errors="surrogateescape") as timeline:
            timeline.write(line)

    def arrived(self, target):
        with self.lock:
            with open(self.log_path, "a", encoding="utf-8", errors="surrogateescape") as log:
                log.write(target + "\n")
            self.event("arrived", target)
            # New routes, a new count.
            written = os.stat(self.routes_path).st_mtime_ns
            if written != self.routes_written:
                self.routes_written = written
                self.max_in_flight = self.in_flight
                self.hang_ups = {}
            self.in_flight += 1
            self.max_in_flight = max(self.max_in_flight, self.in_flight)
            with open(self.stats_path, "w", encoding="utf-8") as stats:
                stats.write(str(self.max_in_flight))

    def cookie(self, target, cookie):
        with self.lock:
            with open(self.cookies_path, "a", encoding="utf-8", errors="surrogateescape") as log:
                log.write("%s %s\n" % (target, cookie))

    def hangs_up(self, route_path, times):
        """Whether this request to the route is one of its first `times`."""
        with self.lock:
            count = self.hang_ups.get(route_path, 0)
            self.hang_ups[route_path] = count + 1
            return count < times

    def answered(self):
        with self.lock:
            self.in_flight -= 1


def make_handler(routes_path, state):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            self.in_flight = True
            state.arrived(self.path)
            cookie = self.headers.get("Cookie")
            if cookie is not None:
                state.cookie(self.path, cookie)
            try:
                self.answer()
            finally:
                self.done()

        def done(self):
            # Before the first byte of the answer leaves, so that a client
            # that sends its next request on seeing the answer is never
            # counted as one more at once.
            if self.in_flight:
                self.in_flight = False
                state.answered()

        def answer(self):
            hops = 0
            # A server must take the absolute form of a target as well
            # (RFC 9112, 3.2.2); Wine's WinHTTP sends it through a proxy.
            path = ABSOLUTE.sub("", self.path)
            original = path
            match = HOP.match(path)
            if match:
                hops = int(match.group(1))
                original = match.group(2)
            with open(routes_path, encoding="utf-8") as routes_file:
                routes = json.load(routes_file)
            route_path = original.split("?", 1)[0]
            route = routes.get(route_path)
            if route is None:
                self.done()
                self.send({"status": 404}, b"no route\n")
                return
            time.sleep(route.get("delay_ms", 0) / 1000)
            self.done()
            if state.hangs_up(route_path, route.get("hang_ups", 0)):
                self.close_connection = True
                self.connection.shutdown(socket.SHUT_RDWR)
                return
            hints = route.get("early_hints", 0)
            while hints != 0:
                self.wfile.write(b"HTTP/1.1 103 Early Hints\r\nLink: </a>; rel=preload\r\n\r\n")
                self.wfile.flush()
                hints -= 1
            with state.lock:
                state.event("answering", self.path)
            if "location" in route:
                self.send_response(302)
                self.send_header("Location", route["location"])
                if "set_cookie" in route:
                    self.send_header("Set-Cookie", route["set_cookie"])
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            if hops < route.get("redirects", 0):
                self.send_response(302)
                self.send_header("Location", "/hop/%d%s" % (hops + 1, original))
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            body = route.get("body", "").encode("utf-8")
            if route.get("endless"):
                self.send_endlessly(route, body)
                return
            body = body * route.get("repeat", 1)
            compressed = route.get("gzip") and "gzip" in self.headers.get("Accept-Encoding", "")
            if compressed:
                body = gzip.compress(body, mtime=0)
            if route.get("cut_short"):
                self.send_response(route.get("status", 200))
                self.send_header("Content-Length", str(len(body) + 100))
                self.end_headers()
                self.wfile.write(body)
                self.wfile.flush()
                self.close_connection = True
                # TLS's closing alert, so that the client sees the body end
                # early rather than a broken connection; its own alert in
                # return is awaited briefly, since some clients (Wine's
                # WinHTTP) keep waiting for the missing bytes instead.
                self.connection.settimeout(1)
                try:
                    self.connection.unwrap()
                except (OSError, ssl.SSLError):
                    pass
                return
            self.send(route, body, compressed)

        def send(self, route, body, compressed=False):
            self.send_response(route.get("status", 200))
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            if compressed:
                self.send_header("Content-Encoding", "gzip")
            if "set_cookie" in route:
                self.send_header("Set-Cookie", route["set_cookie"])
            self.end_headers()
            self.wfile.write(body)

        def send_endlessly(self, route, body):
            self.send_response(route.get("status", 200))
            self.send_header("Content-Type", "application/json")
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            chunk = (body or b" ") * max(1, 65536 // max(1, len(body)))
            framed = b"%x\r\n%s\r\n" % (len(chunk), chunk)
            self.close_connection = True
            try:
                while True:
                    self.wfile.write(framed)
            except (OSError, ssl.SSLError):
                pass

    return Handler


class TlsServer(http.server.ThreadingHTTPServer):
    daemon_threads = True
    # Hundreds of clients may connect at the same moment; a short listen
    # queue would make the kernel drop their first attempts.
    request_queue_size = 1024

    def __init__(self, address, handler, context):
        super().__init__(address, handler)
        self.context = context

    def finish_request(self, request, client_address):
        # The handshake runs on the request's own thread, so a client that
        # refuses our certificate holds up no one else.
        try:
            request = self.context.wrap_socket(request, server_side=True)
        except (OSError, ssl.SSLError):
            return
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("directory")
    parser.add_argument("--certificate", default="server")
    arguments = parser.parse_args()
    def path(name):
        return os.path.join(arguments.directory, name)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(path(arguments.certificate + ".pem"), path(arguments.certificate + ".key"))
    if not os.path.exists(path("routes.json")):
        with open(path("routes.json"), "w", encoding="utf-8") as routes:
            routes.write("{}")
    state = State(path("routes.json"), path("log"), path("stats"), path("timeline"), path("cookies"))
    server = TlsServer(("127.0.0.1", 0), make_handler(path("routes.json"), state), context)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    # Never accepted from: the kernel completes the connections it queues,
    # and nobody ever answers on them.
    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen(64)
    with open(path("stall_port"), "w", encoding="utf-8") as stall_port:
        stall_port.write(str(silent.getsockname()[1]))
    print(server.server_address[1], flush=True)
    # Standard input stays open for as long as the test program runs.
    sys.stdin.buffer.read()
    os._exit(0)


if __name__ == "__main__":
    sys.exit(main())
