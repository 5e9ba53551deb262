#!/usr/bin/env bash
# The main job: installs what it needs, builds both programs, packs a demo
# installer from the sample data in samples/ (when the packer and the
# sample setup program are built) and runs it under Wine on an Xvfb display
# of its own, or on $DISPLAY with ONDREL_DEMO_DISPLAY=host.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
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
status=0
timeout "$seconds" wine "$installer" </dev/null || status=$?
case $status in
  124) echo "demo: still running after $seconds s; stopped" ;;
  *) echo "demo: the installer ended with exit code $status" ;;
esac
