#!/usr/bin/env bash
# Runs the update-query test under Wine against our test update server on
# 127.0.0.1, started here and always stopped afterwards.
# Usage: update_query.sh TEST.exe WORKDIR [gtest arguments...]
set -euo pipefail
exe=$1 work=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
: >"$work/server.log"
/usr/bin/python3 "$here/update_server.py" --port-file "$work/ports.tmp" --log "$work/server.log" \
  --max-seconds 150 </dev/null >"$work/server.out" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -qx ready "$work/ports.tmp" 2>/dev/null && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
if ! grep -qx ready "$work/ports.tmp" 2>/dev/null; then
  echo "test update server did not start:" >&2
  cat "$work/server.out" >&2
  exit 1
fi
while read -r name port; do
  [ "$name" = ready ] || export "ONDREL_UQ_${name^^}=$port"
done <"$work/ports.tmp"
export ONDREL_UQ_LOG="Z:$(echo "$work/server.log" | tr / '\\')"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY
"$ONDREL_BINARY_DIR/wine-run" "$exe" --gtest_color=no "$@"
