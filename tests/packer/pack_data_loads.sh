#!/usr/bin/env bash
# Windows looks for a relative name given to LoadLibraryEx only in the DLL
# search folders, which both programs limit to the system folder; Wine finds
# it in the current folder all the same. So every file the packer loads as
# data (the output, for its version resource and its icon group) is read
# from a WINEDEBUG=+relay trace of a real run and must be named by its full
# path, also with the default relative output folder.
. "$(dirname "$0")/pack_lib.sh"

d=$work/loads
new_folder "$d"
head -c 100000 /dev/urandom >"$d/data/setup.exe"
cp "$ONDREL_SOURCE_DIR/installer/res/ondrel.ico" "$d/data/game.ico"
printf '{"neededSpace": 1, "options": null, "version": [1, 0, 0, 52],
  "pics": [{"name": "icon", "path": "data/game.ico"}]}' >"$d/data/config.json"
WINEDEBUG=-all,+relay pack "$d"
[ "$(cat "$d.run/code")" = 0 ] || fail "exit code $(cat "$d.run/code"), boxes: $(cat "$d.run/boxes")"
/usr/bin/python3 - "$d.run/stderr.raw" <<'PY' || fail "files loaded as data"
import re, sys
call = re.compile(rb'Call (?:KERNEL32|KERNELBASE)\.LoadLibraryEx([AW])\([0-9a-f]+ L?"((?:[^"\\]|\\.)*)",'
                  rb'[0-9a-f]+,([0-9a-f]+)\)')
data_flags = 0x2 | 0x20 | 0x40  # as data file, as image resource, as exclusive data file
absolute = re.compile(rb'^(?:[A-Za-z]:\\\\|\\\\\\\\)')
loads = [(m.group(2), int(m.group(3), 16)) for m in call.finditer(open(sys.argv[1], "rb").read())]
data = [(path, flags) for path, flags in loads if flags & data_flags]
outputs = [path for path, _ in data if b"\\\\output\\\\setup.exe" in path]
bad = [path for path, _ in data if not absolute.match(path)]
for path in bad:
    print("loaded as data by a relative name:", path.decode("latin-1"))
# The version stamp and the icon group each load the output once.
if len(outputs) < 2:
    print("loads of the output seen:", [p.decode("latin-1") for p in outputs])
sys.exit(1 if bad or len(outputs) < 2 else 0)
PY
finish
