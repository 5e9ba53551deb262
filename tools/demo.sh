#!/usr/bin/env bash
# The main job: installs what it needs, builds both programs, packs a demo
# installer from the sample data in samples/ (when the packer and the
# sample setup program are built) and runs it under Wine on an Xvfb display
# of its own, or on $DISPLAY with ONDREL_DEMO_DISPLAY=host.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tools/fixed-layout.sh"
build=${ONDREL_BUILD_DIR:-$here/build}
jobs=${ONDREL_JOBS:-$(nproc)}
seconds=${ONDREL_DEMO_SECONDS:-120}

"$here/tools/setup.sh"
cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$jobs"

host_display=${DISPLAY:-}
. "$here/tools/session.sh"
session_start "$build/demo-prefix"
trap session_stop EXIT
[ "${ONDREL_DEMO_DISPLAY:-}" = host ] && [ -n "$host_display" ] && export DISPLAY=$host_display

installer=$("$here/tools/pack-demo.sh" "$build")
echo "demo: running $installer under Wine (display $DISPLAY, at most $seconds s)"
if [ "${ONDREL_DEMO_DISPLAY:-}" = host ]; then
  status=0
  timeout "$seconds" wine "$installer" </dev/null || status=$?
  case $status in
    124) echo "demo: still running after $seconds s; stopped" ;;
    *) echo "demo: the installer ended with exit code $status" ;;
  esac
  exit 0
fi

# On its own display nobody clicks: take the custom road through the
# wizard and keep a screenshot of each page, the install page while the
# sample setup program is held half done.
screens="$build/demo/screens"
mkdir -p "$screens"
driver() { wine "$build/tests/installer_app/app_driver.exe" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
# The window exactly, found by its title on the X display (the installer's
# window is where Wine placed it, not where a fixed crop guesses).
shot() { # title, name
  sleep 1
  local id geometry
  id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
  geometry=$([ -n "$id" ] && xwininfo -id "$id" 2>/dev/null |
    awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF}
         END {if (w && h) printf "%dx%d+%d+%d", w, h, x, y}')
  if [ -z "$geometry" ]; then
    echo "demo: no window titled '$1' for the screenshot $2" >&2
    return
  fi
  import -window root -crop "$geometry" +repage "$screens/$2.png" 2>/dev/null
}
release="$build/demo/release-setup"
rm -f "$release"
timeout "$seconds" wine "$installer" -fake_until "Z:${release//\//\\}" </dev/null >/dev/null 2>&1 &
pid=$!
title='Vormel安装'
if [ "$(driver wait "$title" 30000)" = "$title" ]; then
  shot "$title" 1-welcome
  driver click "$title" 586 415 # "自定义安装"
  shot "$title" 2-options
  driver enter "$title"
  running=$(driver longer "$title" 30000)
  sleep 1
  shot "${running:-$title}" 3-install
  touch "$release"
  sleep 2
  shot "${running:-$title}" 4-finish
  # The window is gone once the installer ends: a click or an answer that
  # finds nothing is no failure of the demo.
  for _ in $(seq 20); do
    driver click "${running:-$title}" 329 427 || true
    timeout 3 tail --pid=$pid -f /dev/null && break
    # The demo's setup program puts no game there: its box is confirmed.
    wine "$build/tests/support/msgbox_driver.exe" answer 启动游戏 ok 'C:\finish.box' 1000 </dev/null >/dev/null 2>&1 ||
      true
  done
fi
rm -f "$release"
status=0
wait $pid || status=$?
case $status in
  124) echo "demo: still running after $seconds s; stopped" ;;
  *) echo "demo: the installer ended with exit code $status" ;;
esac
echo "demo: screenshots of the wizard in $screens"
