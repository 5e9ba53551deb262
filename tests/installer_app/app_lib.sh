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
driver() { "$run" "$apptools/app_driver.exe" "$@" | tr -d '\r'; }
# X:\NAME.exe: the template with a test configuration (UTF-8 file, stored in
# code page 936) and, unless told otherwise, the test setup program embedded.
pack_installer() { # name, configuration file, [without-setup]
  cp "$bin/installer/Ondrel.exe" "$work/$1.exe"
  iconv -f utf-8 -t gbk "$2" >"$work/$1.json"
  "$run" "$tools/update_resource.exe" "X:\\$1.exe" CONFIG.JSON "X:\\$1.json" || fail "$1: pack config"
  if [ -z "${3:-}" ]; then
    "$run" "$tools/update_resource.exe" "X:\\$1.exe" SETUP.EXE "$(echo "Z:$tools/fake_setup.exe" | tr / '\\')" ||
      fail "$1: pack setup"
  fi
}
# The test setup program as the package on nginx (tests/download/servers.sh):
# sets base, md5, size, and folder, the Linux path of the default download
# folder C:\troleninstall.
serve_test_package() {
  mkdir -p "$work/www"
  cp "$tools/fake_setup.exe" "$work/www/package.exe"
  start_nginx "$work/nginx" "$work/www" || exit 1
  base="http://127.0.0.1:$NGINX_PORT"
  md5=$(md5sum "$work/www/package.exe" | cut -d' ' -f1)
  size=$(stat -c %s "$work/www/package.exe")
  folder=$("$run" winepath -u 'C:\troleninstall' 2>/dev/null | tr -d '\r')
  folder=${folder%/}
}
