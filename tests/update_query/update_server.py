#!/usr/bin/python3
"""A test update server on 127.0.0.1, one port per behaviour.

It speaks the update query's wire format with a codec of its own: frames of a
2-byte big-endian length and a payload; payloads zero-packed; records of a
2-byte slot count, 2-byte slots and 4-byte-length data parts (little-endian);
the header record holds type (tag 0) and session (tag 1).

Answer behaviours (see ANSWERS) answer the heartbeat and then
get_update_info with error_code 0, the chosen attach_msg (or none) and an
update_text. Others:
  silent    never answers and keeps the connection open
  cut       announces a 65535-byte frame, sends part of it and hangs up
  garbage   answers get_update_info with a frame that cannot be unpacked
  zero      answers get_update_info with a zero-length frame
  request   sends a request (protocol tag 1) instead of an answer
  stray     answers with a session that was never asked for
  refused   bound but not listening
With --package URL|MD5|SIZE there are two more: "package" answers with that
package (newest version 2.0.1.7), and "flood" answers the same and then
sends frames as fast as the peer takes them, logging "flood closed after N
bytes" once the peer lets go. --only MODE=PORT serves that one behaviour on
that port alone (waiting up to 20 s for the port to be free).
Every request is logged as "<behaviour> heartbeat session=N bytes=HEX" or
"<behaviour> get_update_info session=N phone_plat=... client_version=...
res_version=... login_channel=..."; a frame it cannot read as "<behaviour>
bad <reason>". Ports go to the port file as "name port" lines, then "ready".
"""
import argparse
import json
import socket
import struct
import threading
import time

URL = "http://127.0.0.1/pkg/setup.exe"
MD5 = "0123456789abcdef0123456789abcdef"

ANSWERS = {
    "object": {"update_type": 2, "package_type": 2, "rewrite_channel_id": False,
               "package_infos": {"url": URL, "md5": MD5, "size": 1234},
               "newest_version": "2.0.1.7"},
    "array": {"package_type": 1, "newest_version": 3,
              "package_infos": [{"url": URL + "?1", "md5": "1" * 32, "size": 1234.5},
                                {"url": URL + "?2", "md5": "2" * 32, "size": 99}]},
    "nosize": {"package_infos": {"url": URL, "md5": MD5}, "newest_version": "1"},
    "bigsize": {"package_infos": {"url": URL, "md5": MD5, "size": 5000000000},
                "newest_version": "1"},
    "noattach": None,
    "noinfos": {"newest_version": "1"},
    "nourl": {"package_infos": {"md5": MD5, "size": 1}, "newest_version": "1"},
    "infostext": {"package_infos": "setup.exe", "newest_version": "1"},
    "emptyarray": {"package_infos": [], "newest_version": "1"},
    "notjson": "<html>busy</html>",
    "toplevelnull": "null",
    "infosnumber": {"package_infos": 5, "newest_version": "1"},
    "elemnull": {"package_infos": [None], "newest_version": "1"},
    "urltable": {"package_infos": {"url": {}, "md5": MD5, "size": 1}, "newest_version": "1"},
    "nomd5": {"package_infos": {"url": URL, "size": 1}, "newest_version": "1"},
    "noversion": {"package_infos": {"url": URL, "md5": MD5, "size": 1}},
}
OTHERS = ["silent", "cut", "garbage", "zero", "request", "stray"]


class Malformed(Exception):
    pass


def encode(fields):
    """A record from {tag: int | bytes}; absent tags become skip slots."""
    slots, data, last = [], b"", -1
    for tag in sorted(fields):
        value = fields[tag]
        gap = tag - last - 1
        if gap > 0:
            slots.append(2 * gap - 1)
        if isinstance(value, int):
            if 0 <= value < 32767:
                slots.append((value + 1) * 2)
            else:
                slots.append(0)
                data += struct.pack("<Ii", 4, value)
        else:
            slots.append(0)
            data += struct.pack("<I", len(value)) + value
        last = tag
    return struct.pack("<H", len(slots)) + b"".join(struct.pack("<H", s) for s in slots) + data


def decode(buf):
    """({tag: int | bytes}, bytes used) of the record at the start of buf."""
    if len(buf) < 2:
        raise Malformed("short record")
    (k,) = struct.unpack_from("<H", buf)
    pos = 2 + 2 * k
    if len(buf) < pos:
        raise Malformed("short slots")
    fields, tag = {}, -1
    for i in range(k):
        (v,) = struct.unpack_from("<H", buf, 2 + 2 * i)
        tag += 1
        if v & 1:
            tag += (v - 1) // 2
            continue
        if v:
            fields[tag] = v // 2 - 1
            continue
        if len(buf) < pos + 4:
            raise Malformed("short data length")
        (n,) = struct.unpack_from("<I", buf, pos)
        if len(buf) < pos + 4 + n:
            raise Malformed("short data")
        part = buf[pos + 4:pos + 4 + n]
        fields[tag] = struct.unpack("<i", part)[0] if n == 4 and tag == 0 else part
        pos += 4 + n
    return fields, pos


def pack(src):
    if len(src) % 8:
        src += b"\0" * (8 - len(src) % 8)
    groups = [src[i:i + 8] for i in range(0, len(src), 8)]
    out, i = bytearray(), 0
    while i < len(groups):
        group = groups[i]
        if all(group):
            run = [group]
            i += 1
            while i < len(groups) and len(run) < 256 and sum(1 for b in groups[i] if b) >= 6:
                run.append(groups[i])
                i += 1
            out += bytes([0xFF, len(run) - 1]) + b"".join(run)
            continue
        bitmap = sum(1 << bit for bit, b in enumerate(group) if b)
        out.append(bitmap)
        out += bytes(b for b in group if b)
        i += 1
    return bytes(out)


def unpack(src):
    out, i = bytearray(), 0
    while i < len(src):
        head = src[i]
        i += 1
        if head == 0xFF:
            if i >= len(src):
                raise Malformed("run without count")
            n = (src[i] + 1) * 8
            i += 1
            if i + n > len(src):
                raise Malformed("short run")
            out += src[i:i + n]
            i += n
            continue
        for bit in range(8):
            if head >> bit & 1:
                if i >= len(src):
                    raise Malformed("short group")
                out.append(src[i])
                i += 1
            else:
                out.append(0)
    return bytes(out)


def frame(payload):
    return struct.pack(">H", len(payload)) + payload


def text(value):
    return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--log", required=True)
    ap.add_argument("--max-seconds", type=float, default=120)
    ap.add_argument("--package")
    ap.add_argument("--only")
    args = ap.parse_args()
    if args.package:
        url, md5, size = args.package.split("|")
        ANSWERS["package"] = {"update_type": 2, "package_type": 2, "newest_version": "2.0.1.7",
                              "package_infos": {"url": url, "md5": md5, "size": int(size)}}
        OTHERS.append("flood")
    lock = threading.Lock()

    def log(line):
        with lock, open(args.log, "a") as f:
            f.write(line + "\n")

    def answer(mode, conn, kind, session):
        if mode == "flood" and kind == "get_update_info":
            answer("package", conn, kind, session)
            junk, sent = frame(b"\x11" * 60000), 0
            try:
                while True:
                    conn.sendall(junk)
                    sent += len(junk)
            except OSError:
                log("flood closed after %d bytes" % sent)
                raise EOFError
        if mode == "flood":
            mode = "package"
        if mode in ANSWERS:
            header = encode({1: session})
            if kind == "heartbeat":
                return conn.sendall(frame(pack(header)))
            body = {0: 0, 3: "更新".encode()}
            attach = ANSWERS[mode]
            if attach is not None:
                body[1] = (attach if isinstance(attach, str) else json.dumps(attach)).encode()
            return conn.sendall(frame(pack(header + encode(body))))
        if kind != "get_update_info" or mode == "silent":
            return
        if mode == "cut":
            conn.sendall(b"\xff\xff" + b"\x11" * 100)
            conn.shutdown(socket.SHUT_RDWR)
            raise EOFError
        if mode == "garbage":
            conn.sendall(frame(b"\xff\x05abc"))
        elif mode == "zero":
            conn.sendall(frame(b""))
        elif mode == "request":
            conn.sendall(frame(pack(encode({0: 1, 1: 9}))))
        elif mode == "stray":
            conn.sendall(frame(pack(encode({1: 7}) + encode({0: 0}))))

    def serve(mode, conn):
        conn.settimeout(args.max_seconds)
        buf = b""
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
                    payload, buf = buf[2:2 + n], buf[2 + n:]
                    try:
                        raw = unpack(payload)
                        header, used = decode(raw)
                        kind, session = header.get(0), header.get(1)
                        if kind == 2:
                            log("%s heartbeat session=%s bytes=%s" % (mode, session, payload.hex()))
                            answer(mode, conn, "heartbeat", session)
                        elif kind == 1:
                            body, _ = decode(raw[used:])
                            log("%s get_update_info session=%s phone_plat=%s client_version=%s "
                                "res_version=%s login_channel=%s" % (
                                    mode, session, body.get(0), text(body.get(1)),
                                    text(body.get(2)), text(body.get(3))))
                            answer(mode, conn, "get_update_info", session)
                        else:
                            log("%s bad protocol %s" % (mode, kind))
                    except Malformed as e:
                        log("%s bad %s" % (mode, e))
        except (OSError, EOFError):
            pass
        finally:
            conn.close()
        log(mode + " closed")

    def accept(mode, listener):
        while True:
            conn, _ = listener.accept()
            threading.Thread(target=serve, args=(mode, conn), daemon=True).start()

    lines = []
    if args.only:
        mode, port = args.only.split("=")
        s = socket.socket()
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        for attempt in range(200):
            try:
                s.bind(("127.0.0.1", int(port)))
                break
            except OSError:
                if attempt == 199:
                    raise
                time.sleep(0.1)
        s.listen(8)
        threading.Thread(target=accept, args=(mode, s), daemon=True).start()
        with open(args.port_file, "w") as f:
            f.write("%s %s\nready\n" % (mode, port))
        time.sleep(args.max_seconds)
        return
    for mode in list(ANSWERS) + OTHERS:
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        s.listen(8)
        threading.Thread(target=accept, args=(mode, s), daemon=True).start()
        lines.append("%s %d" % (mode, s.getsockname()[1]))
    refused = socket.socket()
    refused.bind(("127.0.0.1", 0))
    lines.append("refused %d" % refused.getsockname()[1])
    with open(args.port_file, "w") as f:
        f.write("\n".join(lines) + "\nready\n")
    time.sleep(args.max_seconds)


if __name__ == "__main__":
    main()
