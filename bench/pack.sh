#!/usr/bin/env bash
# Benchmark of the packer: packs a setup program of SIZE_MB (500 by default)
# under Wine and prints its time against cp of the same file in the same
# run, and its peak memory against the file's size.
# Usage: bench/pack.sh [SIZE_MB]   (after a build; ONDREL_BUILD_DIR=build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ONDREL_BUILD_DIR:-$here/build}
size_mb=${1:-500}
for f in "$build/packer/Ondrelpack.exe" "$build/installer/Ondrel.exe"; do
  [ -f "$f" ] || { echo "not built: $f (build first)"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/ondrel-bench.XXXXXX")
. "$here/tools/session.sh"
session_start "$build/wineprefix"
trap 'session_stop; rm -rf "$work"' EXIT

mkdir -p "$work/data"
cp "$build/packer/Ondrelpack.exe" "$work/"
cp "$build/installer/Ondrel.exe" "$work/data/"
echo '{"neededSpace": 1, "options": null, "version": [1, 0, 0, 52]}' >"$work/data/config.json"
head -c "$((size_mb * 1000000))" /dev/urandom >"$work/data/setup.exe"
bytes=$(stat -c %s "$work/data/setup.exe")
cat "$work/data/setup.exe" >/dev/null # both runs start from a warm cache

now() { date +%s.%N; }
t0=$(now)
cp "$work/data/setup.exe" "$work/copy.bin"
t1=$(now)
rm -f "$work/copy.bin"

# The packer runs in the Wine process that wine-run becomes, so its peak
# resident size is the child's.
t2=$(now)
/usr/bin/time -f '%M' -o "$work/peak" timeout 900 "$build/wine-run" "$work/Ondrelpack.exe" \
  </dev/null >/dev/null 2>"$work/stderr" || { echo "pack failed: $(cat "$work/stderr")"; exit 1; }
t3=$(now)
out=$(stat -c %s "$work/output/setup.exe")

awk -v cp="$(echo "$t1 - $t0" | bc)" -v pack="$(echo "$t3 - $t2" | bc)" \
    -v peak_kb="$(tail -n1 "$work/peak")" -v bytes="$bytes" -v out="$out" 'BEGIN {
  printf "setup program      %.0f MB\n", bytes / 1e6
  printf "packed installer   %.0f MB\n", out / 1e6
  printf "cp                 %.2f s\n", cp
  printf "Ondrelpack         %.2f s  (%.1f x cp)\n", pack, pack / cp
  printf "peak memory        %.0f MB  (%.2f x the setup program)\n", peak_kb * 1024 / 1e6, peak_kb * 1024 / bytes
}'
