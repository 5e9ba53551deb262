#!/usr/bin/env bash
# Large setup programs, made sparse (no disk used until packed): 1.5 GB
# packs whole, one above the limit is refused before any resource update.
. "$(dirname "$0")/pack_lib.sh"

echo "== 1.5 GB setup program"
d=$work/large
new_folder "$d"
truncate -s 1500000000 "$d/data/setup.exe"
printf 'tail' | dd of="$d/data/setup.exe" bs=1 seek=1499999996 conv=notrunc status=none
echo '{"neededSpace": 1, "options": null, "version": [1, 0, 0, 52]}' >"$d/data/config.json"
pack "$d"
[ "$(cat "$d.run/code")" = 0 ] || fail "exit code $(cat "$d.run/code"), boxes: $(cat "$d.run/boxes")"
out=$d/output/setup.exe
size=$(stat -c %s "$out" 2>/dev/null || echo 0)
[ "$size" -gt 1500000000 ] || fail "output of $size bytes"
# The setup program's entry: its size, and its last bytes where they belong.
/usr/bin/python3 - "$out" <<'PY' || fail "SETUP.EXE entry"
import sys, pefile
pe = pefile.PE(sys.argv[1], fast_load=True)
pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
for t in pe.DIRECTORY_ENTRY_RESOURCE.entries:
    for n in t.directory.entries:
        if t.id == 1056 and str(n.name) == "SETUP.EXE":
            for lang in n.directory.entries:
                d = lang.data.struct
                off = pe.get_offset_from_rva(d.OffsetToData)
                with open(sys.argv[1], "rb") as f:
                    f.seek(off + d.Size - 4)
                    tail = f.read(4)
                ok = lang.id == 0 and d.Size == 1500000000 and tail == b"tail"
                print("SETUP.EXE", lang.id, d.Size, tail)
                sys.exit(0 if ok else 1)
sys.exit(1)
PY
rm -rf "$d" "$d.run"

echo "== above the limit"
d=$work/huge
new_folder "$d"
truncate -s 2100000000 "$d/data/setup.exe"
echo '{"neededSpace": 1, "options": null}' >"$d/data/config.json"
before=$(snapshot "$d")
pack "$d"
[ "$(cat "$d.run/code")" = -1 ] || fail "exit code $(cat "$d.run/code")"
grep -q '^错误|文件过大，无法打包：.*超过上限2000000000字节。|error$' "$d.run/boxes" \
  || fail "boxes: $(cat "$d.run/boxes")"
grep -q '文件过大，无法打包' "$d.run/stderr" || fail "stderr: $(cat "$d.run/stderr")"
[ "$(snapshot "$d")" = "$before" ] || fail "files changed"

finish
