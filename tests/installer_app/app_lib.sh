# Shared by the installer's end-to-end scripts: a copy of the test prefix
# with its own wineserver (so nothing here touches other tests' registry,
# drives or mutexes, and every process is ended at exit), a work folder
# reached as X:, and packing helpers.
bin=${ONDREL_BINARY_DIR:?}
src=${ONDREL_SOURCE_DIR:?}
run="$bin/wine-run"
tools="$bin/tests/installer"
apptools="$bin/tests/installer_app"
artefacts=${1:?usage: script ARTEFACT_DIR}
mkdir -p "$artefacts"
work=$(mktemp -d)
prefix="$work/prefix"
status=0
cleanup() {
  WINEPREFIX=$prefix timeout 30 wineserver -k </dev/null >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
cp -a "${ONDREL_PREFIX_SNAPSHOT:-$bin/wineprefix}" "$prefix" || exit 1
rm -f "$prefix/dosdevices/x:"
ln -s "$work" "$prefix/dosdevices/x:"
export WINEPREFIX=$prefix ONDREL_WINEPREFIX=$prefix
. "$src/tools/wine-env.sh"
"$run" cmd /c exit </dev/null >/dev/null 2>&1

fail() { echo "FAIL $*"; status=1; }
pass() { echo "ok   $*"; }
# The Linux path of a file under the work folder given as X:\...
host() { echo "$work/$(echo "${1#X:\\}" | tr '\\' /)"; }
# Waits (bounded) until every process of the prefix has ended and the
# prefix's wineserver has gone.
settle() { timeout "${1:-60}" wineserver -w </dev/null >/dev/null 2>&1; }
# The argument that followed a switch in a setup record (one per line).
rec_value() { tr -d '\r' <"$1" 2>/dev/null | grep -A1 -m1 -x -- "$2" | sed -n 2p; }
# For the screenshots only: a bounded moment for the page to be painted.
pause() { "$run" "$apptools/app_driver.exe" absent 'no such window' 1500 >/dev/null; }
shot() { [ -n "${DISPLAY:-}" ] && import -window root "$artefacts/$1.png" 2>/dev/null; }
