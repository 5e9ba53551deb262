#!/usr/bin/python3
"""A small HTTP server on 127.0.0.1 that makes the faults nginx will not make.

Routes (the query string is ignored):
  /die/N           200 with the payload's Content-Length, N bytes, then hangs up
  /nolength        200 without Content-Length, the whole payload, then hangs up
  /nolength-die/N  200 without Content-Length, N bytes, then hangs up
  /ignore-range    200 with the whole payload whatever Range asks
  /cut/N           honours "Range: bytes=K-" (206) with the length of the
                   whole rest, sends at most N bytes of it, then hangs up
  /404             404 with a small page
  /slow            200, the payload in 4 KB pieces every 50 ms
Each request is logged as "<path> <range or ->" before the answer starts.
"""
import argparse
import http.server
import os
import socket
import sys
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

        def do_GET(self):
            path = self.path.split("?", 1)[0]
            with log_lock, open(args.log, "a") as f:
                f.write("%s %s\n" % (self.path, self.headers.get("Range", "-")))
            self.close_connection = True
            parts = path.strip("/").split("/")
            if parts[0] == "die" and len(parts) == 2:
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
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    # The port goes to a pipe that the starter reads once the socket listens.
    with open(args.port_file, "w") as f:
        f.write("%d\n" % server.server_address[1])
    # Never outlives a forgotten run.
    threading.Timer(args.max_seconds, lambda: os._exit(0)).start()
    try:
        server.serve_forever()
    finally:
        server.server_close()


if __name__ == "__main__":
    sys.exit(main())
