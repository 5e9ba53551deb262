#!/usr/bin/env bash
# The whole test suite: installs what it needs, builds both programs, the
# dependencies and the tests, then runs every test under Wine (with its own
# prefix, Xvfb display and wineserver) and the native fuzz and unit tests.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tools/fixed-layout.sh"
build=${ONDREL_BUILD_DIR:-$here/build}
native=${ONDREL_NATIVE_BUILD_DIR:-$here/build-native}
jobs=${ONDREL_JOBS:-$(nproc)}
trap 'echo "test.sh: failed at line $LINENO: $BASH_COMMAND" >&2' ERR

"$here/tools/setup.sh"

cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$jobs"
CC=clang CXX=clang++ cmake -S "$here" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$native" -j "$jobs"

. "$here/tools/session.sh"
session_start "$build/wineprefix"
trap session_stop EXIT

status=0
echo "== tests under Wine (display $DISPLAY)"
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300 "$@" || status=1
if [ -n "$(ctest --test-dir "$native" -N | grep -E '^ +Test +#')" ]; then
  echo "== native tests and fuzzers"
  ctest --test-dir "$native" -j "$jobs" --output-on-failure "$@" || status=1
fi
exit $status
