#!/usr/bin/env bash
# Packs the demo installer from samples/ with the build's Ondrelpack.exe:
# the packer's folder gets data/ with the template, the configuration in
# code page 936, the pictures and the sample setup program. Prints the
# packed installer's path. Runs inside a Wine session (tools/session.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: pack-demo.sh BUILD_DIR}
demo="$build/demo"
setup="$build/tests/installer/fake_setup.exe"
rm -rf "$demo"; mkdir -p "$demo/data/pics"
cp "$build/packer/Ondrelpack.exe" "$demo/"
cp "$build/installer/Ondrel.exe" "$demo/data/Ondrel.exe"
cp "$here"/samples/data/pics/* "$demo/data/pics/"
iconv -f UTF-8 -t GBK "$here/samples/config.json" > "$demo/data/config.json"
if [ -f "$setup" ]; then
  cp "$setup" "$demo/data/setup.exe"
else
  cp "$build/installer/Ondrel.exe" "$demo/data/setup.exe" # any program serves until the sample setup exists
fi
(cd "$demo" && wine Ondrelpack.exe </dev/null >&2) || { echo "pack-demo: Ondrelpack failed" >&2; exit 1; }
[ -f "$demo/output/setup.exe" ] || { echo "pack-demo: no packed installer in $demo/output" >&2; exit 1; }
echo "$demo/output/setup.exe"
