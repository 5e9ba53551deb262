# Shared by the installer's end-to-end scripts: a copy of the test prefix
# with its own wineserver (so nothing here touches other tests' registry,
# drives or mutexes, and every process is ended at exit), a work folder
# reached as X:, and packing helpers.
bin=${ONDREL_BINARY_DIR:?}
src=${ONDREL_SOURCE_DIR:?}
run="$bin/wine-run"
tools="$bin/tests/installer"
apptools="$bin/tests/installer_app"
support="$bin/tests/support"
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
# put_resource EXE NAME FILE [TYPE] (Wine paths): one resource into a copy.
put_resource() { "$run" "$support/put_resource.exe" "$@"; }
# X:\NAME.exe (NAME may hold a folder: dl/Update): the template with a test
# configuration, a UTF-8 file or the text itself when it starts with "{",
# stored in code page 936. Then any of: without-setup (nothing embedded
# instead of the test setup program), setup=FILE (that setup program
# instead), main=FILE (a MAIN.LUA script in place of the built-in one).
pack_installer() { # name, configuration, [without-setup] [setup=FILE] [main=FILE]
  local name=$1 config=$2 setup="$tools/fake_setup.exe" main=
  local exe="X:\\$(echo "$name" | tr / '\\')"
  local option
  shift 2
  for option in "$@"; do
    case $option in
      without-setup) setup= ;;
      setup=*) setup=${option#setup=} ;;
      main=*) main=${option#main=} ;;
      *) fail "$name: pack_installer does not know '$option'"; return ;;
    esac
  done
  cp "$bin/installer/Ondrel.exe" "$work/$name.exe"
  case $config in
    \{*) printf '%s' "$config" ;;
    *) cat "$config" ;;
  esac | iconv -f utf-8 -t gbk >"$work/$name.json" || fail "$name: configuration not in code page 936"
  put_resource "$exe.exe" CONFIG.JSON "$exe.json" || fail "$name: pack config"
  if [ -n "$setup" ]; then
    put_resource "$exe.exe" SETUP.EXE "$(echo "Z:$setup" | tr / '\\')" || fail "$name: pack setup"
  fi
  if [ -n "$main" ]; then
    cp "$main" "$work/$name.lua"
    put_resource "$exe.exe" MAIN.LUA "$exe.lua" 1057 || fail "$name: pack script"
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
