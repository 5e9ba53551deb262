#!/usr/bin/python3
"""A small HTTP server on 127.0.0.1 that makes the faults nginx will not make.

Routes (the query string is ignored):
  /die/N           200 with the payload's Content-Length, N bytes, then hangs up
  /nolength        200 without Content-Length, the whole payload, then hangs up
  /nolength-die/N  200 without Content-Length, N bytes, then hangs up
  /ignore-range    200 with the whole payload whatever Range asks
  /cut/N           honours "Range: bytes=K-" (206) with the length of the
                   whole rest, sends at most N bytes of it, then hangs up
  /pieces/N        200 with the payload's length, N bytes, then hangs up;
                   "Range: bytes=K-" gets a 206 of the next N bytes alone
                   (its own Content-Length and Content-Range), sent whole
  /before/N/B      200 with the payload's length, N bytes, then hangs up;
                   "Range: bytes=K-" gets a 206 of the rest from K - B on
  /reset/N         200, or a 206 to "Range: bytes=K-", with the length of
                   the whole rest; sends at most N bytes, then resets
  /odd206/KIND     200 with the whole payload; "Range: bytes=K-" gets a 206
                   with the rest and a Content-Range that cannot be used:
                   none, garbage, gap (from K + 1000), total (one byte more)
  /silent          reads the request and never answers
  /404             404 with a small page
  /slow            200, the payload in 4 KB pieces every 50 ms
  /drip/S          200 with the payload's length, then one byte every S s
                   (the first S s after the headers)
  /drip-headers/S  the status line and headers, one byte every S s
  /chunked/N       200 chunked (no Content-Length): the payload's first N
                   bytes, or the payload and zeros up to N
  /login           a hotel network's login page: 200, text/html, 2 KB, to
                   whatever is asked
  /busy/C/K/ROUTE  the first K requests of this path and query get C (a 5xx)
                   with "Retry-After: 1"; later ones are served as /ROUTE
  /to-cdn/C/ROUTE  C (a 3xx) to http://127.0.0.2:CDN/ROUTE with the same
                   query: the CDN host, which serves the routes above, but
                   answers /to-cdn with 404, as another host would
  /loc/C/KIND      C (a 3xx) with a Location of that kind and the same query:
                   rel "sub/pkg", net "//127.0.0.2:CDN/pkg", utf8 the raw
                   UTF-8 bytes of "/é/pkg"
  .../pkg          any path that ends in "pkg": the payload, honouring
                   "Range: bytes=K-" (206)
  /loop/C          C (a 3xx) to itself, for ever
  /steady/N/P/S    200 with Content-Length N: the payload's first N bytes,
                   P bytes every S seconds (the first after S seconds)
  /fast-slow/F/P/S 200 with the payload's length: F bytes at once, then P
                   bytes every S seconds
  /chunked-reset/N 200 chunked: N bytes of a login page, then a reset
The server listens on 127.0.0.1 and, as the CDN host, on 127.0.0.2; the
port file gets both ports. Each request is logged as "<path> <range or ->
@<address> <time>" before the answer starts.
"""
import argparse
import fcntl
import http.server
import os
import socket
import struct
import sys
import termios
import threading
import time


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--payload", required=True)
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--log", required=True)
    ap.add_argument("--max-seconds", type=float, default=600)
    args = ap.parse_args()
    with open(args.payload, "rb") as f:
        payload = f.read()
    log_lock = threading.Lock()
    seen = {}
    cdn_port = [0]

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *a):
            pass

        def head(self, status, length=None, ctype="application/octet-stream"):
            self.send_response(status)
            self.send_header("Content-Type", ctype)
            if length is not None:
                self.send_header("Content-Length", str(length))
            self.send_header("Connection", "close")
            self.end_headers()

        def send(self, data):
            try:
                self.wfile.write(data)
                self.wfile.flush()
                return True
            except OSError:
                return False

        def asked(self):
            """K of "Range: bytes=K-", or None."""
            asked = self.headers.get("Range", "")
            if asked.startswith("bytes=") and asked.endswith("-"):
                return int(asked[6:-1])
            return None

        def partial(self, first, last, length=None, content_range=None):
            self.send_response(206)
            if content_range is None:
                content_range = "bytes %d-%d/%d" % (first, last, len(payload))
            if content_range:
                self.send_header("Content-Range", content_range)
            self.send_header("Content-Length", str(last - first + 1 if length is None else length))
            self.send_header("Connection", "close")
            self.end_headers()

        def redirect(self, status, location):
            self.send_response(status)
            # The Location's bytes as they are, UTF-8 included (latin-1 is
            # how the handler writes a text back to its bytes).
            self.send_header("Location", location.decode("latin-1"))
            self.send_header("Content-Length", "0")
            self.send_header("Connection", "close")
            self.end_headers()

        def reset(self):
            # Once the peer has every byte sent (bounded wait), so that what it
            # gets does not depend on timing. Linger 0: the close sends RST
            # instead of FIN; the socket closes once its reader lets go of it.
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline:
                if struct.unpack("i", fcntl.ioctl(self.connection.fileno(), termios.TIOCOUTQ, b"\0" * 4))[0] == 0:
                    break
                time.sleep(0.01)
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.rfile.close()
            self.connection.close()

        def do_GET(self):
            path, _, query = self.path.partition("?")
            with log_lock, open(args.log, "a") as f:
                f.write("%s %s @%s %.3f\n" % (self.path, self.headers.get("Range", "-"), self.server.server_address[0],
                                              time.time()))
            self.close_connection = True
            if self.serve(path.strip("/").split("/"), query) == "done":
                return
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

        def drip(self, data, seconds):
            for at in range(len(data)):
                time.sleep(seconds)
                if not self.send(data[at : at + 1]):
                    return

        def serve(self, parts, query):
            """Answers the route; "done" when the connection is already closed."""
            cdn = self.server.server_address[0] == "127.0.0.2"
            if parts[0] == "to-cdn" and len(parts) >= 3 and not cdn:
                self.send_response(int(parts[1]))
                self.send_header("Location", "http://127.0.0.2:%d/%s%s" % (
                    cdn_port[0], "/".join(parts[2:]), "?" + query if query else ""))
                self.send_header("Content-Length", "0")
                self.send_header("Connection", "close")
                self.end_headers()
            elif parts[0] == "loc" and len(parts) == 3 and not cdn:
                to = {"rel": b"sub/pkg", "net": b"//127.0.0.2:%d/pkg" % cdn_port[0],
                      "utf8": "/é/pkg".encode("utf-8")}[parts[2]]
                self.redirect(int(parts[1]), to + (b"?" + query.encode() if query else b""))
            elif parts[0] == "loop" and len(parts) == 2:
                self.redirect(int(parts[1]), ("/loop/%s?%s" % (parts[1], query)).encode())
            elif parts[-1] == "pkg":
                start = self.asked() or 0
                if start:
                    self.partial(start, len(payload) - 1)
                else:
                    self.head(200, len(payload))
                self.send(payload[start:])
            elif parts[0] == "steady" and len(parts) == 4:
                n, piece, seconds = int(parts[1]), int(parts[2]), float(parts[3])
                self.head(200, n)
                for at in range(0, n, piece):
                    time.sleep(seconds)
                    if not self.send(payload[at : min(at + piece, n)]):
                        return
            elif parts[0] == "fast-slow" and len(parts) == 4:
                fast, piece, seconds = int(parts[1]), int(parts[2]), float(parts[3])
                self.head(200, len(payload))
                if not self.send(payload[:fast]):
                    return
                for at in range(fast, len(payload), piece):
                    time.sleep(seconds)
                    if not self.send(payload[at : at + piece]):
                        return
            elif parts[0] == "chunked-reset" and len(parts) == 2:
                page = (b"<html><body>Log in to go on." + b" " * int(parts[1]))[: int(parts[1])]
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Transfer-Encoding", "chunked")
                self.send_header("Connection", "close")
                self.end_headers()
                for at in range(0, len(page), 4096):
                    piece = page[at : at + 4096]
                    if not self.send(b"%x\r\n" % len(piece) + piece + b"\r\n"):
                        return
                self.reset()
                return "done"
            elif parts[0] == "busy" and len(parts) >= 4:
                with log_lock:
                    seen[self.path] = seen.get(self.path, 0) + 1
                    busy = seen[self.path] <= int(parts[2])
                if not busy:
                    return self.serve(parts[3:], query)
                page = b"<html><body>busy</body></html>"
                self.send_response(int(parts[1]))
                self.send_header("Retry-After", "1")
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(page)))
                self.send_header("Connection", "close")
                self.end_headers()
                self.send(page)
            elif parts[0] == "login":
                page = (b"<html><body>Welcome to the hotel network. Log in to go on.</body></html>" + b" " * 2048)[:2048]
                self.head(200, len(page), "text/html")
                self.send(page)
            elif parts[0] == "chunked" and len(parts) == 2:
                n = int(parts[1])
                body = payload[:n] + b"\0" * max(0, n - len(payload))
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Transfer-Encoding", "chunked")
                self.send_header("Connection", "close")
                self.end_headers()
                for at in range(0, len(body), 65536):
                    piece = body[at : at + 65536]
                    if not self.send(b"%x\r\n" % len(piece) + piece + b"\r\n"):
                        return
                self.send(b"0\r\n\r\n")
            elif parts[0] == "drip" and len(parts) == 2:
                self.head(200, len(payload))
                self.drip(payload, float(parts[1]))
            elif parts[0] == "drip-headers" and len(parts) == 2:
                self.drip(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % len(payload)
                          + payload, float(parts[1]))
            elif parts[0] == "die" and len(parts) == 2:
                self.head(200, len(payload))
                self.send(payload[: int(parts[1])])
            elif parts[0] == "nolength":
                self.head(200)
                self.send(payload)
            elif parts[0] == "nolength-die" and len(parts) == 2:
                self.head(200)
                self.send(payload[: int(parts[1])])
            elif parts[0] == "cut" and len(parts) == 2:
                start = 0
                asked = self.headers.get("Range", "")
                if asked.startswith("bytes=") and asked.endswith("-"):
                    start = int(asked[6:-1])
                rest = payload[start:]
                if start:
                    self.send_response(206)
                    self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(payload) - 1, len(payload)))
                    self.send_header("Content-Length", str(len(rest)))
                    self.send_header("Connection", "close")
                    self.end_headers()
                else:
                    self.head(200, len(payload))
                self.send(rest[: int(parts[1])])
            elif parts[0] == "pieces" and len(parts) == 2:
                n, start = int(parts[1]), self.asked()
                if start is None:
                    self.head(200, len(payload))
                    self.send(payload[:n])
                else:
                    last = min(start + n, len(payload)) - 1
                    self.partial(start, last)
                    self.send(payload[start : last + 1])
            elif parts[0] == "before" and len(parts) == 3:
                n, back, start = int(parts[1]), int(parts[2]), self.asked()
                if start is None:
                    self.head(200, len(payload))
                    self.send(payload[:n])
                else:
                    first = max(0, start - back)
                    self.partial(first, len(payload) - 1)
                    self.send(payload[first:])
            elif parts[0] == "reset" and len(parts) == 2:
                start = self.asked() or 0
                if start:
                    self.partial(start, len(payload) - 1)
                else:
                    self.head(200, len(payload))
                self.send(payload[start : start + int(parts[1])])
                self.reset()
                return "done"
            elif parts[0] == "odd206" and len(parts) == 2:
                start = self.asked()
                if start is None:
                    self.head(200, len(payload))
                    self.send(payload)
                else:
                    ranges = {"none": "", "garbage": "bytes %d-" % start,
                              "gap": "bytes %d-%d/%d" % (start + 1000, len(payload) - 1, len(payload)),
                              "total": "bytes %d-%d/%d" % (start, len(payload) - 1, len(payload) + 1)}
                    self.partial(start, len(payload) - 1, content_range=ranges[parts[1]])
                    self.send(payload[start:])
            elif parts[0] == "silent":
                # Holds the connection until the client gives up on it.
                self.connection.settimeout(args.max_seconds)
                try:
                    while self.connection.recv(4096):
                        pass
                except OSError:
                    pass
                return "done"
            elif parts[0] == "ignore-range":
                self.head(200, len(payload))
                self.send(payload)
            elif parts[0] == "slow":
                self.head(200, len(payload))
                deadline = time.monotonic() + 20
                for at in range(0, len(payload), 4096):
                    if time.monotonic() > deadline or not self.send(payload[at : at + 4096]):
                        break
                    time.sleep(0.05)
            else:
                page = b"<html><body>404 Not Found</body></html>"
                self.head(404, len(page), "text/html")
                self.send(page)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    cdn = http.server.ThreadingHTTPServer(("127.0.0.2", 0), Handler)
    cdn.daemon_threads = True
    cdn_port[0] = cdn.server_address[1]
    threading.Thread(target=cdn.serve_forever, daemon=True).start()
    # The ports go to a pipe that the starter reads once the sockets listen.
    with open(args.port_file, "w") as f:
        f.write("%d %d\n" % (server.server_address[1], cdn_port[0]))
    # Never outlives a forgotten run.
    threading.Timer(args.max_seconds, lambda: os._exit(0)).start()
    try:
        server.serve_forever()
    finally:
        server.server_close()


if __name__ == "__main__":
    sys.exit(main())
