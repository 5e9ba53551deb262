# Shared by the packer's end-to-end tests, sourced with the arguments
# <Ondrelpack.exe> <Ondrel.exe> <msgbox_driver.exe> <packer_lookup.exe>.
set -euo pipefail
packer=$1 template=$2 driver=$3 lookup=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
: "${ONDREL_BINARY_DIR:?run from ctest}"
put_resource=$ONDREL_BINARY_DIR/tests/support/put_resource.exe
for f in "$packer" "$template" "$driver" "$lookup" "$put_resource"; do
  [ -f "$f" ] || { echo "not built: $f"; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/ondrel-pack.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

wrun() { "$ONDREL_BINARY_DIR/wine-run" "$@"; }
winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A packer folder: the packer and the template, the data still to add.
new_folder() {
  mkdir -p "$1/data"
  cp "$packer" "$1/Ondrelpack.exe"
  cp "$template" "$1/data/Ondrel.exe"
}

# pack <folder> [args...]: runs the packer under the box driver, which
# confirms each message box. In <folder>.run/: boxes ("caption|text|icon"
# lines), code (the exit code), stderr (what the packer wrote there, UTF-8,
# its line ends cut) and stderr.raw (the same with Wine's own lines).
pack() {
  local d=$1 r=$1.run; shift
  mkdir -p "$r"
  # A driver that could not run is the case's failure, told with its words,
  # not the end of the script.
  local rc=0
  wrun "$driver" run 120000 "$(winpath "$d/Ondrelpack.exe")" "$@" >"$r/driver.out" 2>"$r/stderr.raw" </dev/null ||
    rc=$?
  [ $rc -eq 0 ] || fail "$(basename "$d"): the box driver ended with $rc: $(tr -d '\r' <"$r/driver.out" |
    tail -3 | paste -sd' ') $(tr -d '\r' <"$r/stderr.raw" | tail -3 | paste -sd' ')"
  tr -d '\r' <"$r/driver.out" | grep '^BOX' | cut -f2- | tr '\t' '|' >"$r/boxes" || true
  sed -n 's/^EXIT\t//p' "$r/driver.out" | tr -d '\r' >"$r/code"
  tr -d '\r' <"$r/stderr.raw" >"$r/stderr"
}

# Every folder and file under a folder with the files' MD5 sums.
snapshot() { (cd "$1" && find . | LC_ALL=C sort && find . -type f -exec md5sum {} + | LC_ALL=C sort); }

# The files under a folder, relative and sorted, one a line.
listing() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "all passed"
}
