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
# Clicks "完成安装" (241, 406, 177 x 43) of the window titled TITLE until the
# installer PID has ended, 20 times at the most; false if it has not.
# A game that is not there gets its box ("启动游戏"), which a driver started
# first confirms: the run then ends as well.
click_finish() { # pid, title
  local _ answerer ended=1
  "$run" "$support/msgbox_driver.exe" answer 启动游戏 ok 'X:\finish.box' 90000 </dev/null >/dev/null 2>&1 &
  answerer=$!
  for _ in $(seq 20); do
    driver click "$2" 329 427
    timeout 3 tail --pid="$1" -f /dev/null && { ended=0; break; }
  done
  kill -9 $answerer 2>/dev/null
  wait $answerer 2>/dev/null
  return $ended
}
# put_resource EXE NAME FILE [TYPE] (Wine paths): one resource into a copy.
put_resource() { "$run" "$support/put_resource.exe" "$@"; }
# X:\NAME.exe (NAME may hold a folder: dl/Update): the template with a test
# configuration, a UTF-8 file or the text itself when it starts with "{",
# stored in code page 936. Then any of: without-setup (nothing embedded
# instead of the test setup program), setup=FILE (that setup program
# instead), main=FILE (a MAIN.LUA script in place of the built-in one),
# with-seams (X:\NAME-seams.exe too, the same made from the test build of
# the template, the one that takes the test seams).
pack_installer() { # name, configuration, [without-setup] [setup=FILE] [main=FILE] [with-seams]
  local name=$1 config=$2 setup="$tools/fake_setup.exe" main= seams=
  local option
  shift 2
  for option in "$@"; do
    case $option in
      without-setup) setup= ;;
      setup=*) setup=${option#setup=} ;;
      main=*) main=${option#main=} ;;
      with-seams) seams=yes ;;
      *) fail "$name: pack_installer does not know '$option'"; return ;;
    esac
  done
  case $config in
    \{*) printf '%s' "$config" ;;
    *) cat "$config" ;;
  esac | iconv -f utf-8 -t gbk >"$work/$name.json" || fail "$name: configuration not in code page 936"
  if [ -n "$main" ]; then cp "$main" "$work/$name.lua"; fi
  pack_from "$bin/installer/Ondrel.exe" "$name" "$name" "$setup" "$main"
  if [ -n "$seams" ]; then pack_from "$apptools/OndrelSeams.exe" "$name" "$name-seams" "$setup" "$main"; fi
}
pack_from() { # template, name of the packed files, name of the installer, setup, main
  local exe="X:\\$(echo "$3" | tr / '\\')" files="X:\\$(echo "$2" | tr / '\\')"
  cp "$1" "$work/$3.exe"
  put_resource "$exe.exe" CONFIG.JSON "$files.json" || fail "$3: pack config"
  if [ -n "$4" ]; then
    put_resource "$exe.exe" SETUP.EXE "$(echo "Z:$4" | tr / '\\')" || fail "$3: pack setup"
  fi
  if [ -n "$5" ]; then
    put_resource "$exe.exe" MAIN.LUA "$files.lua" 1057 || fail "$3: pack script"
  fi
}
# The recorded install path (the next run's default, whose drive holds the
# download folder).
# A client that starts while the prefix's wineserver is ending may fail once:
# tried three times, what the last try printed kept in install_path.out.
install_path() {
  local _
  for _ in 1 2 3; do
    timeout 60 "$run" reg add 'HKCU\Software//tavitrolen//install' /v installPath /d "$1" /f \
      </dev/null >"$artefacts/install_path.out" 2>&1 && return 0
    settle 10
  done
  echo "install_path: $(tr -d '\r' <"$artefacts/install_path.out" | tail -3 | paste -sd' ')"
  return 1
}
# The test setup program as the package on nginx (tests/download/servers.sh):
# sets base, md5, size, and folder, the Linux path of the download folder
# X:\troleninstall. The install path is recorded on X: beforehand: left to
# the drive choice, C: and X: share one file system whose free space other
# tests change, and either could win a run.
serve_test_package() {
  mkdir -p "$work/www"
  cp "$tools/fake_setup.exe" "$work/www/package.exe"
  start_nginx "$work/nginx" "$work/www" || exit 1
  base="http://127.0.0.1:$NGINX_PORT"
  md5=$(md5sum "$work/www/package.exe" | cut -d' ' -f1)
  size=$(stat -c %s "$work/www/package.exe")
  install_path 'X:\games\dl' || { fail "the install path could not be recorded"; exit 1; }
  folder=$work/troleninstall
}
# X:\NAME.exe packed by the packer itself in a publisher's folder under
# $work/pack-NAME: TEMPLATE, the download configuration and the test setup
# program. Fails, with the packer's output in pack-NAME/pack.out, when no
# installer came out.
pack_with_packer() { # name, template
  local d=$work/pack-$1
  mkdir -p "$d/data"
  cp "$bin/packer/Ondrelpack.exe" "$d/"
  cp "$2" "$d/data/Ondrel.exe"
  iconv -f utf-8 -t gbk "$src/tests/installer_app/download_config.json" >"$d/data/config.json"
  cp "$tools/fake_setup.exe" "$d/data/setup.exe"
  (cd "$d" && timeout 120 "$run" Ondrelpack.exe </dev/null >"$d/pack.out" 2>&1)
  [ -s "$d/output/setup.exe" ] && cp "$d/output/setup.exe" "$work/$1.exe"
}
# start_update_server PORT MODE PACKAGE MAX_SECONDS: the test update server
# (tests/update_query/update_server.py) on PORT with the one behaviour MODE,
# naming PACKAGE ("url|md5|size"); its log in $work/us.log, started afresh.
# stop_update_server ends it; the script's exit trap calls it.
US_PID=
stop_update_server() {
  if [ -n "$US_PID" ]; then kill "$US_PID" 2>/dev/null; wait "$US_PID" 2>/dev/null; US_PID=; fi
}
start_update_server() {
  stop_update_server
  rm -f "$work/us.ports"
  : >"$work/us.log"
  /usr/bin/python3 "$src/tests/update_query/update_server.py" --port-file "$work/us.ports" \
    --log "$work/us.log" --max-seconds "$4" --package "$3" \
    --only "$2=$1" </dev/null >"$work/us.out" 2>&1 &
  US_PID=$!
  for _ in $(seq 300); do
    grep -qx ready "$work/us.ports" 2>/dev/null && return 0
    kill -0 "$US_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "update server did not start on port $1:"; cat "$work/us.out"
  return 1
}
