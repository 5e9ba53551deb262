#!/usr/bin/python3
"""Test peers for the client socket on 127.0.0.1, one port per behaviour.

Frames are a 2-byte big-endian payload length followed by the payload.
  echo      answers every complete frame with the same frame
  chunks    "hello" one byte per write, then "", "two" and "three" in one
            write, a 65534-byte frame, then a header announcing 65535 bytes;
            stays open until the client hangs up
  midclose  the frame "ok", then half of a frame, then hangs up
  stream    2 MiB in 128 frames of 16384 bytes (byte i of frame n is
            (n + i) % 251), one frame every 10 ms, then "stream sent" and
            waits for the hang-up; a hang-up while sending logs "stream closed"
  empties   20000 empty frames in one write, then waits for the hang-up
  refused   bound but not listening: connections are refused
  blackhole listening with a full backlog: connections get no answer
Events go to the log, one line each ("echo 3", "echo closed", ...). The
ports are written as "name port" lines, then "ready", to the port file.
"""
import argparse
import socket
import struct
import sys
import threading
import time


def frame(payload):
    return struct.pack(">H", len(payload)) + payload


def big_payload():
    return bytes(i % 251 for i in range(65534))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--log", required=True)
    ap.add_argument("--max-seconds", type=float, default=120)
    args = ap.parse_args()
    lock = threading.Lock()

    def log(line):
        with lock, open(args.log, "a") as f:
            f.write(line + "\n")

    def wait_for_hangup(conn, name):
        conn.settimeout(20)
        try:
            while conn.recv(65536):
                pass
            log(name + " closed")
        except OSError:
            log(name + " closed")

    def echo(conn):
        buf = b""
        conn.settimeout(30)
        try:
            while True:
                data = conn.recv(65536)
                if not data:
                    break
                buf += data
                while len(buf) >= 2:
                    (n,) = struct.unpack(">H", buf[:2])
                    if len(buf) < 2 + n:
                        break
                    log("echo %d" % n)
                    conn.sendall(buf[: 2 + n])
                    buf = buf[2 + n :]
        except OSError:
            pass
        log("echo closed")

    def chunks(conn):
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        for b in frame(b"hello"):
            conn.sendall(bytes([b]))
            time.sleep(0.03)
        conn.sendall(frame(b"") + frame(b"two") + frame(b"three"))
        time.sleep(0.05)
        conn.sendall(frame(big_payload()))
        time.sleep(0.05)
        conn.sendall(b"\xff\xff" + b"x" * 100)
        log("chunks sent")
        wait_for_hangup(conn, "chunks")

    def midclose(conn):
        conn.sendall(frame(b"ok") + b"\x00\x0aabcd")
        time.sleep(0.05)
        log("midclose done")

    def stream(conn):
        try:
            for n in range(128):
                conn.sendall(frame(bytes((n + i) % 251 for i in range(16384))))
                time.sleep(0.01)
        except OSError:
            log("stream closed")
            return
        log("stream sent")
        wait_for_hangup(conn, "stream")

    def empties(conn):
        conn.sendall(frame(b"") * 20000)
        wait_for_hangup(conn, "empties")

    handlers = {"echo": echo, "chunks": chunks, "midclose": midclose, "stream": stream,
                "empties": empties}
    ports = {}
    keep = []

    def serve(name, listener):
        while True:
            conn, _ = listener.accept()

            def run(conn=conn):
                try:
                    handlers[name](conn)
                except OSError:
                    pass
                finally:
                    conn.close()

            threading.Thread(target=run, daemon=True).start()

    for name in handlers:
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        s.listen(8)
        ports[name] = s.getsockname()[1]
        threading.Thread(target=serve, args=(name, s), daemon=True).start()

    refused = socket.socket()
    refused.bind(("127.0.0.1", 0))
    ports["refused"] = refused.getsockname()[1]
    keep.append(refused)

    hole = socket.socket()
    hole.bind(("127.0.0.1", 0))
    hole.listen(0)
    filler = socket.create_connection(hole.getsockname(), timeout=5)
    ports["blackhole"] = hole.getsockname()[1]
    keep += [hole, filler]

    with open(args.port_file, "w") as f:
        for name, port in ports.items():
            f.write("%s %d\n" % (name, port))
        f.write("ready\n")
    time.sleep(args.max_seconds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
