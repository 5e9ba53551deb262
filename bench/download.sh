#!/usr/bin/env bash
# Download and MD5 benchmark, all in one run: the same 200 MB file from nginx
# on 127.0.0.1 fetched by our download under Wine, by a plain synchronous
# WinHTTP read loop (the ceiling of WinHTTP under Wine) and by curl, then
# hashed by CMD5Checksum and by md5sum. Prints speed ratios (above 1 is
# faster than the reference) and the download's peak memory for a 20 MB and
# the 200 MB file.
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
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b / a }'; }

curl -s -o /dev/null "$url/p200.bin" # page cache warm for everyone
# The machine may be shared: the runs alternate, so that a busy moment does
# not fall on one side only, and the ratios are given for the best and for
# the median of the runs.
runs=7
: >"$work/curl.t"; : >"$work/sync.t"; : >"$work/async.t"; : >"$work/md5.t"; : >"$work/md5sum.t"
for i in $(seq $runs); do
  curl -s -o "$work/out/curl.bin" -w '%{time_total}\n' "$url/p200.bin" >>"$work/curl.t"
  "${run[@]}" sync "$url/p200.bin" "$out\\sync.bin" >>"$work/sync.t"
  "${run[@]}" async "$url/p200.bin" "$out\\async.bin" 200000000 >>"$work/async.t"
done
t_curl=$(best <"$work/curl.t")
t_sync=$(field seconds <"$work/sync.t" | best)
t_async=$(field seconds <"$work/async.t" | best)
m_curl=$(median <"$work/curl.t")
m_sync=$(field seconds <"$work/sync.t" | median)
m_async=$(field seconds <"$work/async.t" | median)
peak200=$(field peak_kb <"$work/async.t" | best)
wait200=$(field longest_ui_wait_ms <"$work/async.t" | sort -g | tail -n1)
complete=$(field complete <"$work/async.t" | sort -u | tr '\n' ' ')
wait_idle=$("${run[@]}" idle "$t_async" | field longest_ui_wait_ms)
peak20=$("${run[@]}" async "$url/p20.bin" "$out\\async20.bin" 20000000 | field peak_kb)
cmp -s "$work/out/async.bin" "$work/www/p200.bin" && same=yes || same=NO

for i in $(seq $runs); do
  "${run[@]}" md5 "$out\\async.bin" >>"$work/md5.t"
  s=$(date +%s.%N); md5sum "$work/out/async.bin" >"$work/out/md5sum.txt"; e=$(date +%s.%N)
  awk -v s="$s" -v e="$e" 'BEGIN { print e - s }' >>"$work/md5sum.t"
done
t_md5=$(field seconds <"$work/md5.t" | best)
t_md5sum=$(best <"$work/md5sum.t")
m_md5=$(field seconds <"$work/md5.t" | median)
m_md5sum=$(median <"$work/md5sum.t")
ours=$(field md5 <"$work/md5.t" | head -n1)
ref=$(cut -c1-32 "$work/out/md5sum.txt" | tr a-f A-F)

echo "download of 200 MB from nginx on 127.0.0.1 ($runs runs each, best / median; load $(cut -d' ' -f1 /proc/loadavg)):"
echo "  curl             ${t_curl} / ${m_curl} s"
echo "  WinHTTP loop     ${t_sync} / ${m_sync} s"
echo "  ours (async)     ${t_async} / ${m_async} s   complete: ${complete}  identical to the source: ${same}"
echo "  ratio against curl:             $(ratio "$t_async" "$t_curl") / $(ratio "$m_async" "$m_curl")"
echo "  ratio against the WinHTTP loop: $(ratio "$t_async" "$t_sync") / $(ratio "$m_async" "$m_sync")"
echo "  longest wait of the UI thread during a download: ${wait200} ms (10 ms timer; ${wait_idle} ms with no download)"
echo "  peak memory of the download process: 20 MB file ${peak20} KB, 200 MB file ${peak200} KB"
echo "MD5 of the 200 MB file ($runs runs each, best / median):"
echo "  md5sum           ${t_md5sum} / ${m_md5sum} s"
echo "  CMD5Checksum     ${t_md5} / ${m_md5} s   digest matches md5sum: $([ "$ours" = "$ref" ] && echo yes || echo NO)"
echo "  ratio against md5sum:           $(ratio "$t_md5" "$t_md5sum") / $(ratio "$m_md5" "$m_md5sum")"
