#!/usr/bin/env bash
# Runs the socket tests under Wine against our test peers on 127.0.0.1,
# started here and always stopped afterwards.
# Usage: socket.sh TEST.exe WORKDIR
set -euo pipefail
exe=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
: >"$work/server.log"
/usr/bin/python3 "$here/socket_server.py" --port-file "$work/ports.tmp" --log "$work/server.log" \
  --max-seconds 240 </dev/null >"$work/server.out" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -qx ready "$work/ports.tmp" 2>/dev/null && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
if ! grep -qx ready "$work/ports.tmp" 2>/dev/null; then
  echo "test server did not start:" >&2
  cat "$work/server.out" >&2
  exit 1
fi
while read -r name port; do
  [ "$name" = ready ] || export "ONDREL_SOCK_${name^^}=$port"
done <"$work/ports.tmp"
export ONDREL_SOCK_LOG="Z:$(echo "$work/server.log" | tr / '\\')"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY
"$ONDREL_BINARY_DIR/wine-run" "$exe" --gtest_color=no
