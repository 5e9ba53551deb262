#!/usr/bin/env bash
# Runs a test program under Wine against one of our python test servers on
# 127.0.0.1, started here and always stopped afterwards. The server writes
# "NAME PORT" lines and then "ready" into its port file; each port reaches
# the test as PREFIX_NAME, the server's log as PREFIX_LOG (a Wine path).
# Usage: with_test_server.sh SERVER.py MAX_SECONDS PREFIX TEST.exe WORKDIR [test arguments...]
set -euo pipefail
server=$1 max=$2 prefix=$3 exe=$4 work=$5
shift 5
rm -rf "$work"
mkdir -p "$work"
: >"$work/server.log"
/usr/bin/python3 "$server" --port-file "$work/ports.tmp" --log "$work/server.log" \
  --max-seconds "$max" </dev/null >"$work/server.out" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -qx ready "$work/ports.tmp" 2>/dev/null && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
if ! grep -qx ready "$work/ports.tmp" 2>/dev/null; then
  echo "test server $(basename "$server") did not start:" >&2
  cat "$work/server.out" >&2
  exit 1
fi
while read -r name port; do
  [ "$name" = ready ] || export "${prefix}_${name^^}=$port"
done <"$work/ports.tmp"
export "${prefix}_LOG=Z:$(echo "$work/server.log" | tr / '\\')"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY
"$ONDREL_BINARY_DIR/wine-run" "$exe" --gtest_color=no "$@"
