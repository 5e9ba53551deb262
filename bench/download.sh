#!/usr/bin/env bash
# Download and MD5 benchmark, all in one run: the same 200 MB file from nginx
# on 127.0.0.1 fetched by our download under Wine, by a plain synchronous
# WinHTTP read loop (the ceiling of WinHTTP under Wine) and by curl, then
# hashed by CMD5Checksum and by md5sum. Prints speed ratios (above 1 is
# faster than the reference) and the download's peak memory for a 20 MB and
# the 200 MB file. Each figure is the best of three runs.
# Usage: bench/download.sh [BUILD_DIR]   (the build must be up to date)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
tool=$build/tests/download/download_bench_tool.exe
[ -f "$tool" ] || { echo "build first: $tool is missing" >&2; exit 1; }

. "$here/tests/download/servers.sh"
. "$here/tools/session.sh"
work=$build/bench-download
rm -rf "$work"
mkdir -p "$work/www" "$work/out"
cleanup() { stop_servers; session_stop; rm -rf "$work/www" "$work/out"; }
trap cleanup EXIT
session_start "$build/wineprefix"
/usr/bin/python3 -c '
import random, sys
random.seed(200)
sys.stdout.buffer.write(random.randbytes(200 * 1000 * 1000))' >"$work/www/p200.bin"
head -c 20000000 "$work/www/p200.bin" >"$work/www/p20.bin"
start_nginx "$work/nginx" "$work/www"
url=http://127.0.0.1:$NGINX_PORT
run=("$build/wine-run" "$tool")
out=$(winpath "$work/out")

field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p" | tr -d '\r'; }
best() { sort -g | head -n1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b / a }'; }

curl -s -o /dev/null "$url/p200.bin" # page cache warm for everyone
t_curl=$(for i in 1 2 3; do
  curl -s -o "$work/out/curl.bin" -w '%{time_total}\n' "$url/p200.bin"
done | best)

t_sync=$(for i in 1 2 3; do "${run[@]}" sync "$url/p200.bin" "$out\\sync.bin" | field seconds; done | best)

async_lines=$(for i in 1 2 3; do "${run[@]}" async "$url/p200.bin" "$out\\async.bin" 200000000; done)
t_async=$(echo "$async_lines" | field seconds | best)
peak200=$(echo "$async_lines" | field peak_kb | best)
wait200=$(echo "$async_lines" | field longest_ui_wait_ms | sort -g | tail -n1)
complete=$(echo "$async_lines" | field complete | sort -u | tr '\n' ' ')
peak20=$("${run[@]}" async "$url/p20.bin" "$out\\async20.bin" 20000000 | field peak_kb)

cmp -s "$work/out/async.bin" "$work/www/p200.bin" && same=yes || same=NO

md5_lines=$(for i in 1 2 3; do "${run[@]}" md5 "$out\\async.bin"; done)
t_md5=$(echo "$md5_lines" | field seconds | best)
ours=$(echo "$md5_lines" | field md5 | head -n1)
t_md5sum=$(for i in 1 2 3; do
  s=$(date +%s.%N); md5sum "$work/out/async.bin" >"$work/out/md5sum.txt"; e=$(date +%s.%N)
  awk -v s="$s" -v e="$e" 'BEGIN { print e - s }'
done | best)
ref=$(cut -c1-32 "$work/out/md5sum.txt" | tr a-f A-F)

echo "download of 200 MB from nginx on 127.0.0.1 (best of 3):"
echo "  curl             ${t_curl} s"
echo "  WinHTTP loop     ${t_sync} s"
echo "  ours (async)     ${t_async} s   complete: ${complete}  identical to the source: ${same}"
echo "  ratio against curl:             $(ratio "$t_async" "$t_curl")"
echo "  ratio against the WinHTTP loop: $(ratio "$t_async" "$t_sync")"
echo "  longest wait of the UI thread during a download: ${wait200} ms (10 ms timer)"
echo "  peak memory of the download process: 20 MB file ${peak20} KB, 200 MB file ${peak200} KB"
echo "MD5 of the 200 MB file (best of 3):"
echo "  md5sum           ${t_md5sum} s"
echo "  CMD5Checksum     ${t_md5} s   digest matches md5sum: $([ "$ours" = "$ref" ] && echo yes || echo NO)"
echo "  ratio against md5sum:           $(ratio "$t_md5" "$t_md5sum")"
