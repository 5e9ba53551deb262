#!/usr/bin/env bash
# Runs the file MD5 test under Wine on fixtures made here, with md5sum's
# digests as the reference.
# Usage: md5.sh TEST.exe WORKDIR
set -euo pipefail
exe=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/servers.sh"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -f "$work/sparse-4g+1.bin"' EXIT
cd "$work"
for size in 0 55 56 63 64 65 4194303 4194304 4194305; do
  head -c "$size" /dev/urandom >"size-$size.bin"
done
# Above 4 GiB: zeros (sparse) and one last byte, so that a size cut to
# 32 bits would hash a single byte.
truncate -s 4G sparse-4g+1.bin
printf 'x' >>sparse-4g+1.bin
md5sum size-*.bin sparse-4g+1.bin >expected.md5
ONDREL_MD5_FIXTURES=$(winpath "$work") "$ONDREL_BINARY_DIR/wine-run" "$exe" --gtest_color=no
