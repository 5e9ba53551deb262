# A Wine session for the tests, sourced by the tools: a prepared prefix, an
# Xvfb display of its own and a persistent wineserver with the Wine services
# already up (started with every stream on /dev/null, so that they hold no
# caller's pipe open). session_stop ends all of it. Tests that need a prefix
# of their own copy ONDREL_PREFIX_SNAPSHOT, taken while nothing runs, never
# the live prefix that other tests are writing to.
session_start() {
  local prefix=$1 here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  "$here/wineprefix.sh" "$prefix"
  local snapshot="$prefix.snapshot"
  rm -rf "$snapshot"
  cp -a "$prefix" "$snapshot"
  export ONDREL_PREFIX_SNAPSHOT=$snapshot
  export WINEPREFIX=$prefix ONDREL_WINEPREFIX=$prefix
  . "$here/wine-env.sh"
  local fifo; fifo=$(mktemp -u); mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" </dev/null >/dev/null 2>&1 &
  ONDREL_XVFB_PID=$!
  local n; read -r n <"$fifo"; rm -f "$fifo"
  export DISPLAY=:$n
  # A persistent server left by an interrupted run would make -p fail.
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

session_stop() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  [ -n "${ONDREL_XVFB_PID:-}" ] && kill "$ONDREL_XVFB_PID" 2>/dev/null || true
}
