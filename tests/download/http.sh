#!/usr/bin/env bash
# Runs the download tests under Wine against nginx and the misbehaving
# server, both started here on 127.0.0.1 and always stopped afterwards.
# Usage: http.sh TEST.exe WORKDIR
set -euo pipefail
exe=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/servers.sh"
rm -rf "$work"
mkdir -p "$work/www" "$work/files"
# A copy of the test prefix with a wineserver of its own: these downloads
# run for minutes, and nothing of them may reach the other tests' programs.
cp -a "${ONDREL_PREFIX_SNAPSHOT:-$ONDREL_BINARY_DIR/wineprefix}" "$work/prefix"
export WINEPREFIX=$work/prefix ONDREL_WINEPREFIX=$work/prefix
. "$ONDREL_SOURCE_DIR/tools/wine-env.sh"
"$ONDREL_BINARY_DIR/wine-run" cmd /c exit </dev/null >/dev/null 2>&1 || true
trap 'stop_servers; timeout 30 wineserver -k </dev/null >/dev/null 2>&1 || true' EXIT
# Fixtures: a 3 MB package of fixed pseudo-random bytes, and a package of
# 4 GiB + 64 KiB that is sparse except for its tail.
/usr/bin/python3 -c '
import random, sys
random.seed(1057)
sys.stdout.buffer.write(random.randbytes(3000000))' >"$work/www/package.bin"
head -c 65536 "$work/www/package.bin" >"$work/www/big.tail"
truncate -s 4G "$work/www/big.bin"
cat "$work/www/big.tail" >>"$work/www/big.bin"

# Names in the download folder that are links to files outside it: a Unix
# symbolic link and a hard link, as the partial file (with a sidecar that
# names the package) and as the sidecar.
links=$work/files/links outside=$work/outside
mkdir -p "$outside"
for kind in sym hard; do
  mkdir -p "$links/$kind-partial" "$links/$kind-sidecar"
  head -c 1000 "$work/www/package.bin" >"$outside/$kind-partial"
  printf 3000000pkgmd5 >"$links/$kind-partial/setup.exe.info"
  printf 3000000pkgmd5 >"$outside/$kind-sidecar"
done
ln -s "$outside/sym-partial" "$links/sym-partial/setup.exe"
ln "$outside/hard-partial" "$links/hard-partial/setup.exe"
ln -s "$outside/sym-sidecar" "$links/sym-sidecar/setup.exe.info"
ln "$outside/hard-sidecar" "$links/hard-sidecar/setup.exe.info"

start_nginx "$work/nginx" "$work/www"
start_odd_server "$work/odd" "$work/www/package.bin"

export ONDREL_NGINX_PORT=$NGINX_PORT ONDREL_NGINX_TLS_PORT=$NGINX_TLS_PORT ONDREL_ODD_PORT=$ODD_PORT
export ONDREL_NGINX_LOG=$(winpath "$NGINX_LOG") ONDREL_ODD_LOG=$(winpath "$ODD_LOG")
export ONDREL_DL_FIXTURES=$(winpath "$work/www") ONDREL_DL_WORK=$(winpath "$work/files")
export ONDREL_DL_LINKS=$(winpath "$links") ONDREL_DL_OUTSIDE=$(winpath "$outside")
run="$ONDREL_BINARY_DIR/wine-run"

status=0
"$run" "$exe" --gtest_color=no --gtest_filter='-*DiskFull*' || status=1
# A full disk: writes beyond 256 KiB fail (EFBIG, with SIGXFSZ ignored).
(
  trap '' XFSZ
  ulimit -f 256
  ONDREL_DISK_LIMIT=262144 "$run" "$exe" --gtest_color=no --gtest_filter='*DiskFull*'
) || status=1
rm -f "$work/www/big.bin"
exit $status
