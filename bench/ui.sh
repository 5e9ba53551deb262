#!/usr/bin/env bash
# How the packed installer's window answers and what CPU it costs, on the
# update road (the real update query against the test update server, the
# package from nginx on 127.0.0.1) and on the embedded road:
#   - the longest time the UI thread did not answer a message sent every
#     10 ms, from the Enter through the query, the download of a 2 GiB
#     package (sparse on the server), its MD5 check and the setup's start;
#     the same through the extraction of a 1.5 GB embedded setup program;
#     the reference is the time one thread takes to hash the 2 GiB file (what
#     the window froze for while the check ran on it);
#   - the installer process's CPU share (of one core) during a download at
#     full speed and at 4 MB/s, against our bare download under Wine on the
#     same URL (the reference); and at 4 MB/s with carousel pictures.
# Usage: bench/ui.sh [BUILD_DIR]   (the build must be up to date)
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
[ -f "$build/installer/Ondrel.exe" ] || { echo "build first: $build/installer/Ondrel.exe is missing" >&2; exit 1; }
. "$here/tools/session.sh"
session_start "$build/wineprefix"
export ONDREL_BINARY_DIR=$build ONDREL_SOURCE_DIR=$here
. "$here/tests/installer_app/app_lib.sh" "$build/bench-ui"
. "$here/tests/download/servers.sh"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy
uq_pid=
# app_lib moved WINEPREFIX to its copy: the session's own server is ended by name.
trap 'stop_servers; [ -n "$uq_pid" ] && kill $uq_pid 2>/dev/null; cleanup; WINEPREFIX=$build/wineprefix session_stop' EXIT
driver() { "$run" "$apptools/app_driver.exe" "$@" | tr -d '\r'; }
bench_tool=$build/tests/download/download_bench_tool.exe

mkdir -p "$work/www"
big=$((2 << 30))
cp "$tools/fake_setup.exe" "$work/www/big.exe"
truncate -s $big "$work/www/big.exe"
bigmd5=$(md5sum "$work/www/big.exe" | cut -d' ' -f1)
/usr/bin/python3 -c '
import random, sys
random.seed(4)
sys.stdout.buffer.write(random.randbytes(100 * 1000 * 1000))' >"$work/www/p100.bin"
cat "$tools/fake_setup.exe" "$work/www/p100.bin" >"$work/www/mid.exe"
midsize=$(stat -c %s "$work/www/mid.exe")
midmd5=$(md5sum "$work/www/mid.exe" | cut -d' ' -f1)
NGINX_MAX_SECONDS=1200 start_nginx "$work/nginx" "$work/www" || exit 1
base=http://127.0.0.1:$NGINX_PORT

# The loopback template asks the test update server on this build's port.
loopback=$build/tests/installer_app/OndrelLoopback.exe
uq_port=$(sed -n 's/^ONDREL_TEST_UPDATE_PORT:STRING=//p' "$build/CMakeCache.txt")
[ -f "$loopback" ] && [ -n "$uq_port" ] || { echo "build first: $loopback is missing" >&2; exit 1; }
start_update_server() { # url|md5|size
  [ -n "$uq_pid" ] && { kill $uq_pid 2>/dev/null; wait $uq_pid 2>/dev/null; }
  rm -f "$work/uq.ports"
  /usr/bin/python3 "$src/tests/update_query/update_server.py" --port-file "$work/uq.ports" \
    --log "$work/uq.log" --max-seconds 1200 --package "$1" --only "package=$uq_port" </dev/null >"$work/uq.out" 2>&1 &
  uq_pid=$!
  for _ in $(seq 300); do grep -qx ready "$work/uq.ports" 2>/dev/null && return 0; sleep 0.1; done
  echo "update server did not start: $(cat "$work/uq.out")" >&2
  return 1
}

# With "pics": the demo's three carousel pictures, 6 s each, as the sample
# publisher has them.
pack_update_road() { # name [pics]
  local i
  cp "$loopback" "$work/$1.exe"
  /usr/bin/python3 -c '
import json, sys
c = json.load(open(sys.argv[1], encoding="utf-8"))
if sys.argv[2] == "pics":
    c["carouselPics"] = ["data/pics/pic%d.jpg" % i for i in (1, 2, 3)]
    c["carouselTime"] = 6000
sys.stdout.buffer.write(json.dumps(c, ensure_ascii=False).encode("gbk"))' \
    "$src/tests/installer_app/download_config.json" "${2:-}" >"$work/$1.json"
  "$run" "$tools/update_resource.exe" "X:\\$1.exe" CONFIG.JSON "X:\\$1.json" >/dev/null || return 1
  [ "${2:-}" = pics ] || return 0
  for i in 0 1 2; do
    cp "$src/samples/data/pics/pic$((i + 1)).jpg" "$work/pic$i.jpg"
    "$run" "$tools/update_resource.exe" "X:\\$1.exe" "CAROUSELPIC$i" "X:\\pic$i.jpg" >/dev/null || return 1
  done
}

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
size_of() { local f; for f in "$@"; do [ -f "$f" ] && { stat -c %s "$f"; return; }; done; echo 0; }
# CPU share of one core of the Linux process named comm (Wine names it after
# the program, cut to 15 characters) while one of the files grows: sampled
# every 0.5 s from its first byte to the last sample in which it grew.
cpu_while_growing() { # comm file...
  local comm=$1 pid now t s last=-1 t0= c0= t1= c1=
  shift
  for _ in $(seq 200); do pid=$(pgrep -x "$comm" | head -n1); [ -n "$pid" ] && break; sleep 0.05; done
  [ -z "$pid" ] && { echo "?"; return; }
  for _ in $(seq 2400); do
    s=$(size_of "$@"); now=$(date +%s.%N); t=$(ticks "$pid")
    if [ "$s" -gt 0 ] && [ "$s" != "$last" ]; then
      if [ -z "$t0" ]; then t0=$now; c0=$t; else t1=$now; c1=$t; fi
    elif [ -n "$t1" ] || ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    last=$s
    sleep 0.5
  done
  [ -z "$t1" ] && { echo "?"; return; }
  awk -v a="$c0" -v b="$c1" -v s="$t0" -v e="$t1" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%.1f", 100 * (b - a) / hz / (e - s) }'
}
cfolder=$("$run" winepath -u 'C:\troleninstall' 2>/dev/null | tr -d '\r')
cfolder=${cfolder%/}

# Runs one installer to its finish page. Prints "longest_ms=..." of the probe
# and, with measure=1, the CPU share while the package downloads.
run_installer() { # name measure
  local name=$1 measure=${2:-} pid prober cpu=-
  rm -rf "$work/troleninstall" "$cfolder" "$work/$name.rec"
  "$run" "X:\\$name.exe" -fake_record "X:\\$name.rec" -installPath 'X:\games\bench' >"$work/$name.out" 2>&1 &
  pid=$!
  if [ "$(driver wait 'Vormel安装' 60000)" != 'Vormel安装' ]; then
    echo "no window"; wineserver -k; wait $pid; return 1
  fi
  driver answers 'Vormel安装' 900000 >"$work/$name.probe" &
  prober=$!
  driver enter 'Vormel安装'
  [ -n "$measure" ] && cpu=$(cpu_while_growing "$name.exe" "$cfolder/setup.exe" "$work/troleninstall/setup.exe")
  wait $prober
  local title; title=$(driver longer 'Vormel安装' 900000)
  for _ in $(seq 20); do
    driver click "$title" 329 427
    timeout 3 tail --pid=$pid -f /dev/null && break
    # No game is there: its box is confirmed.
    "$run" "$support/msgbox_driver.exe" answer 启动游戏 ok 'X:\finish.box' 1000 </dev/null >/dev/null 2>&1
  done
  timeout 60 tail --pid=$pid -f /dev/null
  kill -0 $pid 2>/dev/null && { echo "the installer did not end"; wineserver -k; }
  wait $pid
  settle 30
  [ -s "$work/$name.rec" ] && ran=yes || ran=NO
  rm -rf "$work/troleninstall" "$cfolder"
  echo "$(cat "$work/$name.probe") cpu=$cpu setup_ran=$ran"
}
field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p" | tr -d '\r'; }

start_update_server "$base/big.exe|$bigmd5|$big" || exit 1
pack_update_road big || exit 1
r_big=$(run_installer big 1)
start_update_server "$base/limited/mid.exe|$midmd5|$midsize" || exit 1
pack_update_road slow || exit 1
r_slow=$(run_installer slow 1)
pack_update_road slowpics pics || exit 1
r_pics=$(run_installer slowpics 1)

# The bare download on the same URLs: the CPU reference.
c_bare=$("$run" "$bench_tool" async "$base/big.exe" 'X:\bare.bin' $big | field cpu_percent)
rm -f "$work/bare.bin"
c_bare4=$("$run" "$bench_tool" async "$base/limited/mid.exe" 'X:\bare.bin' "$midsize" | field cpu_percent)
rm -f "$work/bare.bin"
# The check's reference: the same hash on one thread.
cp "$work/www/big.exe" "$work/hash.bin"
t_hash=$("$run" "$bench_tool" md5 'X:\hash.bin' | field seconds)
rm -f "$work/hash.bin"

# The embedded road: 1.5 GB packed as SETUP.EXE.
cp "$bin/installer/Ondrel.exe" "$work/emb.exe"
iconv -f utf-8 -t gbk "$src/tests/installer_app/app_config.json" >"$work/emb.json"
cp "$tools/fake_setup.exe" "$work/emb_setup.exe"
truncate -s 1500000000 "$work/emb_setup.exe"
"$run" "$tools/update_resource.exe" 'X:\emb.exe' CONFIG.JSON 'X:\emb.json' >/dev/null &&
  "$run" "$tools/update_resource.exe" 'X:\emb.exe' SETUP.EXE 'X:\emb_setup.exe' >/dev/null
rm -f "$work/emb_setup.exe"
r_emb=$(run_installer emb)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a + 0 > 0) printf "%.3f", b / a; else print "-" }'; }
hash_ms=$(awk -v s="$t_hash" 'BEGIN { printf "%.0f", s * 1000 }')
w_big=$(echo "$r_big" | field longest_ms)
w_emb=$(echo "$r_emb" | field longest_ms)
echo "window answers (a message every 10 ms; load $(cut -d' ' -f1 /proc/loadavg)):"
echo "  update road, 2 GiB: query, download, check, setup start: longest wait ${w_big} ms  ($r_big)"
echo "  embedded road, 1.5 GB: extraction, setup start:         longest wait ${w_emb} ms  ($r_emb)"
echo "  reference: hashing the 2 GiB file on one thread:         ${hash_ms} ms"
echo "  ratio longest wait / reference: update road $(ratio "$hash_ms" "$w_big"), embedded road $(ratio "$hash_ms" "$w_emb")"
echo "CPU share of one core during the download (installer / bare download under Wine):"
echo "  full speed: $(echo "$r_big" | field cpu) % / ${c_bare} %   ratio $(ratio "$c_bare" "$(echo "$r_big" | field cpu)")"
echo "  4 MB/s:     $(echo "$r_slow" | field cpu) % / ${c_bare4} %   ratio $(ratio "$c_bare4" "$(echo "$r_slow" | field cpu)")"
echo "  4 MB/s, three carousel pictures crossfading every 6 s: $(echo "$r_pics" | field cpu) %   ($r_pics)"
exit $status
