#!/usr/bin/env bash
# The silent update road of an installer packed with Ondrelpack from the
# loopback template, whose package comes from an HTTP server that misbehaves
# the way real ones do (tests/download/misbehaving_server.py). Each serves
# the first part of the package and then: hangs up and answers ranges in
# pieces; hangs up and answers a range with a 206 from before the offset;
# resets the connection after each part; redirects (302, and the 308 that
# Wine leaves to us) to a CDN host that hangs up after each part; is busy
# once (503). Each installs in one run (exit 0, the setup program ran, the
# file is the package). One that accepts and never answers, and one that
# drips its headers, end the run with 1 and the network message after three
# attempts that the 30 s watchdog ends. A package whose size on nginx is
# larger or smaller than announced, and a chunked body of another size, end
# alike with nothing left of the download; a login page answering the
# resume keeps the part, and the next run only resumes it. A drive too small
# for the package, one that fills up during the download and a folder that
# cannot be written end with a message naming the drive and the space
# needed, exit 1, and leave the drive as it was. Closing the window while
# the package drips in ends the process within 2 s. Of two silent installs
# at once, the second ends with 1 and a message, and leaves the first's
# download as it is.
# Usage: download_faults.sh ARTEFACT_DIR LOOPBACK_TEMPLATE PORT
set -uo pipefail
. "$(dirname "$0")/app_lib.sh"
. "$src/tests/download/servers.sh"
loopback=${2:?} port=${3:?}
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy
unmount() { local m; for m in "$work"/mnt/*; do mountpoint -q "$m" && umount -l "$m"; done; }
trap 'stop_update_server; stop_servers; unmount; cleanup' EXIT

serve_test_package
start_odd_server "$work/odd" "$work/www/package.exe" || exit 1
odd="http://127.0.0.1:$ODD_PORT"
# Where a run may leave its download; a drive of its own joins later.
folders=("$folder")

pack_with_packer faults "$loopback" || { fail "packing: $(cat "$work/pack-faults/pack.out")"; exit 1; }

# silent_run NAME URL SIZE [BOUND]: one silent run whose update server
# names URL with SIZE. A message box it shows is recorded in NAME.box and
# confirmed. Waits at most BOUND seconds (default 120) for the run's end.
# Sets rc (124 when it did not end) and got (the box's lines joined by |).
silent_run() {
  local name=$1 end=$((SECONDS + ${4:-120}))
  rm -f "$work/$name.rec" "$work/$name.box"
  start_update_server "$port" package "$2|$md5|$3" 300 || { rc=125; return; }
  "$run" 'X:\faults.exe' /verysilent -fake_record "X:\\$name.rec" -installPath 'X:\games\faults' ${RUN_ARGS:-} &
  local pid=$!
  while kill -0 $pid 2>/dev/null && [ $SECONDS -lt $end ]; do
    if [ -e "$work/$name.box" ]; then timeout 1 tail --pid=$pid -f /dev/null
    else "$run" "$support/msgbox_driver.exe" "X:\\$name.box" 1500 faults.exe >/dev/null; fi
  done
  if kill -0 $pid 2>/dev/null; then
    rc=124
    wineserver -k
  else
    wait $pid; rc=$?
  fi
  settle 30
  got=$(tr -d '\r' 2>/dev/null <"$work/$name.box" | paste -sd '|')
  stop_update_server
}
# Where the run left the download (either folder), or nothing.
downloaded() {
  local f
  for f in "${folders[@]}"; do [ -e "$f/setup.exe" ] && { echo "$f/setup.exe"; return; }; done
}
leftovers() {
  local f
  for f in "${folders[@]}"; do ls "$f"/setup.exe* 2>/dev/null; done
}
clear_download() { local f; for f in "${folders[@]}"; do rm -rf "$f"; done; }
odd_requests() { grep "^/$1[ ?]" "$ODD_LOG" | cut -d' ' -f2 | paste -sd ','; }

third=$((size / 3))
for c in "pieces|pieces/$third" "before|before/$third/$((third / 2))" "reset|reset/$third"; do
  IFS='|' read -r name route <<<"$c"
  clear_download
  silent_run "$name" "$odd/$route" "$size"
  file=$(downloaded)
  asked=$(odd_requests "$route")
  if [ "$rc" -ne 0 ] || [ -n "$got" ]; then fail "$name: exit $rc, box '$got', requests $asked"
  elif [ ! -s "$work/$name.rec" ]; then fail "$name: the setup program did not run"
  elif [ -z "$file" ] || ! cmp -s "$file" "$work/www/package.exe"; then fail "$name: the downloaded file differs"
  elif [ "${asked%%,*}" != - ] || [ "$asked" = - ]; then fail "$name: requests '$asked'"
  else pass "$name: installed in one run (requests $asked)"; fi
done
# Ranges in pieces: each piece asked for from the end of the one before.
want=-
for ((at = third; at < size; at += third)); do want="$want,bytes=$at-"; done
pieces_want=$want
[ "$(odd_requests "pieces/$third")" = "$want" ] || fail "pieces: requests '$(odd_requests "pieces/$third")', wanted '$want'"

net='出错了|网络出现了问题！请再试一次。'
clear_download
silent_run silent "$odd/silent" "$size" 120
asked=$(odd_requests silent)
if [ "$rc" -eq 124 ]; then fail "silent: no end within two minutes"
elif [ "$rc" -ne 1 ]; then fail "silent: exit $rc"
elif [ "$got" != "$net" ]; then fail "silent: box '$got'"
elif [ "$asked" != '-,-,-' ]; then fail "silent: requests '$asked'"
elif [ -e "$work/silent.rec" ]; then fail "silent: the setup program ran"
else pass "silent: three attempts, the network message and exit 1 within two minutes"; fi

# The file on nginx is shorter or longer than announced: two runs in a row.
for c in "larger|$((size + 1000))" "smaller|$((size - 1000))"; do
  IFS='|' read -r name announced <<<"$c"
  clear_download
  ends=()
  for n in 1 2; do
    : >"$NGINX_LOG"
    silent_run "$name$n" "$base/package.exe" "$announced"
    left=$(leftovers)
    ends+=("exit $rc, box '$got', left '${left}', nginx '$(cut -d' ' -f2- "$NGINX_LOG" | paste -sd ',')'")
  done
  want="exit 1, box '$net', left '', nginx '200 -'"
  if [ "${ends[0]}" != "$want" ] || [ "${ends[1]}" != "$want" ]; then
    fail "$name: runs ended '${ends[0]}' and '${ends[1]}', wanted '$want' twice"
  else pass "$name announced: both runs end with the network message, nothing left"; fi
done

# From here on the install path, and so the download folder, is set by hand.
install_path 'X:\games\faults'
xfolder=$work/troleninstall
requests_at() { grep " @$1 " "$ODD_LOG" | grep "^/$2[ ?]" | cut -d' ' -f2 | paste -sd ','; }

# Redirected to the CDN host, which hangs up after each third: every
# continuation asks the CDN host for its own path.
for code in 302 308; do
  clear_download
  : >"$ODD_LOG"
  silent_run "redirect$code" "$odd/to-cdn/$code/cut/$third" "$size"
  cdn=$(requests_at 127.0.0.2 "cut/$third")
  if [ "$rc" -ne 0 ] || [ -n "$got" ]; then fail "redirect$code: exit $rc, box '$got', CDN requests '$cdn'"
  elif ! cmp -s "$(downloaded)" "$work/www/package.exe"; then fail "redirect$code: the downloaded file differs"
  elif [ "$cdn" != "$pieces_want" ]; then fail "redirect$code: CDN requests '$cdn', wanted '$pieces_want'"
  elif grep -q "^/to-cdn/.* @127.0.0.2 " "$ODD_LOG"; then fail "redirect$code: the CDN host was asked for the first path"
  else pass "redirect$code: installed in one run, continued at the CDN host ($cdn)"; fi
done

# Busy once, then the package.
clear_download
silent_run busy "$odd/busy/503/1/ignore-range" "$size"
asked=$(odd_requests busy/503/1/ignore-range)
if [ "$rc" -ne 0 ] || [ -n "$got" ] || [ ! -s "$work/busy.rec" ]; then fail "busy: exit $rc, box '$got', requests '$asked'"
elif [ "$asked" != -,- ]; then fail "busy: requests '$asked'"
else pass "busy: asked again after the 503, installed"; fi

# Two silent installs of the same game at once: the second finds the first's
# download in use, says so, ends with 1 and changes nothing there; the first,
# ended mid-way, leaves its part with its sidecar, which the next run resumes.
clear_download
: >"$ODD_LOG"
steady="steady/$size/8192/1"
if start_update_server "$port" package "$odd/$steady|$md5|$size" 300; then
  "$run" 'X:\faults.exe' /verysilent -fake_record 'X:\first.rec' -installPath 'X:\games\faults' &
  first=$!
  timeout 60 bash -c "until [ \"\$(stat -c %s '$xfolder/setup.exe' 2>/dev/null || echo 0)\" -gt 16384 ]; do sleep 0.2; done"
  rm -f "$work/second.box"
  "$run" "$support/msgbox_driver.exe" 'X:\second.box' 60000 faults.exe >/dev/null &
  boxer=$!
  timeout 60 "$run" 'X:\faults.exe' /verysilent -fake_record 'X:\second.rec' -installPath 'X:\games\faults'
  second=$?
  wait $boxer
  got=$(tr -d '\r' 2>/dev/null <"$work/second.box" | paste -sd '|')
  sidecar=$(cat "$xfolder/setup.exe.info" 2>/dev/null)
  "$run" taskkill /F /IM faults.exe >/dev/null 2>&1
  timeout 30 tail --pid=$first -f /dev/null
  kill -0 $first 2>/dev/null && wineserver -k
  wait $first 2>/dev/null
  settle 30
  stop_update_server
  part=$(stat -c %s "$xfolder/setup.exe" 2>/dev/null || echo 0)
  if [ "$second" -ne 1 ] || [ "$got" != '提示|另一个安装程序正在下载游戏，请等它完成后再试一次。' ]; then
    fail "two at once: the second ended $second with box '$got'"
  elif [ "$sidecar" != "$size$md5" ] || [ "$(cat "$xfolder/setup.exe.info" 2>/dev/null)" != "$size$md5" ]; then
    fail "two at once: the sidecar is '$(cat "$xfolder/setup.exe.info" 2>/dev/null)'"
  elif [ "$part" -le 16384 ] || ! cmp -s "$xfolder/setup.exe" <(head -c "$part" "$work/www/package.exe"); then
    fail "two at once: the first's part ($part bytes) is not the package's start"
  elif [ "$(odd_requests "$steady")" != - ]; then fail "two at once: requests '$(odd_requests "$steady")'"
  else
    silent_run after_two "$odd/cut/$size" "$size"
    if [ "$rc" -ne 0 ] || [ "$(odd_requests "cut/$size")" != "bytes=$part-" ]; then
      fail "two at once: the next run ended $rc, box '$got', requests '$(odd_requests "cut/$size")', wanted bytes=$part-"
    else pass "two at once: the second said so and touched nothing; the next run resumed at $part"; fi
  fi
else fail "two at once: no update server"; fi

# A chunked body of another size: one request, nothing left.
clear_download
silent_run chunked "$odd/chunked/$((size - 1000))" "$size"
asked=$(odd_requests "chunked/$((size - 1000))")
if [ "$rc" -ne 1 ] || [ "$got" != "$net" ]; then fail "chunked: exit $rc, box '$got'"
elif [ "$asked" != - ]; then fail "chunked: requests '$asked'"
elif [ -n "$(leftovers)" ]; then fail "chunked: left '$(leftovers)'"
else pass "chunked body of another size: one request, network message, nothing left"; fi

# A hotel network's login page answers the resume of a third of the package:
# the part stays as it was, and the next run only asks for the rest.
clear_download
mkdir -p "$xfolder"
head -c "$third" "$work/www/package.exe" >"$xfolder/setup.exe"
printf '%s' "$size$md5" >"$xfolder/setup.exe.info"
cp "$xfolder/setup.exe" "$work/part.copy"
silent_run login "$odd/login" "$size"
if [ "$rc" -ne 1 ] || [ "$got" != "$net" ]; then fail "login: exit $rc, box '$got'"
elif ! cmp -s "$xfolder/setup.exe" "$work/part.copy" || [ "$(cat "$xfolder/setup.exe.info")" != "$size$md5" ]; then
  fail "login: the part did not stay as it was"
else
  : >"$NGINX_LOG"
  silent_run resumed "$base/package.exe" "$size"
  log=$(cut -d' ' -f2- "$NGINX_LOG" | paste -sd ',')
  if [ "$rc" -ne 0 ] || [ ! -s "$work/resumed.rec" ]; then fail "login: the next run: exit $rc, box '$got'"
  elif [ "$log" != "206 bytes=$third-" ]; then fail "login: the next run asked '$log'"
  elif ! cmp -s "$xfolder/setup.exe" "$work/www/package.exe"; then fail "login: the resumed file differs"
  else pass "login page: the part kept, the next run resumed it ($log)"; fi
fi

# A server that sends its headers one byte every 10 s: the watchdog ends
# each of three attempts.
clear_download
silent_run drip_headers "$odd/drip-headers/10" "$size" 150
asked=$(odd_requests drip-headers/10)
if [ "$rc" -eq 124 ]; then fail "drip_headers: no end within 150 s"
elif [ "$rc" -ne 1 ] || [ "$got" != "$net" ]; then fail "drip_headers: exit $rc, box '$got'"
elif [ "$asked" != '-,-,-' ]; then fail "drip_headers: requests '$asked'"
else pass "drip_headers: three attempts ended by the watchdog, the network message"; fi

# Closing the window while the package drips in, one byte every 5 s: after
# "✕" and "确定" the process is gone within 2 s, and a new start shows the
# wizard.
clear_download
: >"$ODD_LOG"
start_update_server "$port" package "$odd/drip/5|$md5|$size" 300 || fail "drip: no update server"
"$run" 'X:\faults.exe' -fake_record 'X:\drip.rec' &
pid=$!
if [ "$(driver wait 'Vormel安装' 30000)" != 'Vormel安装' ]; then fail "drip: no window"
else
  driver enter 'Vormel安装'
  timeout 30 bash -c "until grep -q '^/drip/5' '$ODD_LOG'; do sleep 0.2; done"
  sleep 8 # a byte or two have dripped in: a read of WinHTTP's waits for more
  "$run" "$support/msgbox_driver.exe" 'X:\drip.box' 15000 faults.exe >/dev/null &
  boxer=$!
  driver click 'Vormel安装' 637 15
  wait $boxer
  boxed=$?
  timeout 2 tail --pid=$pid -f /dev/null
  if kill -0 $pid 2>/dev/null; then
    fail "drip: the process was still there 2 s after the close (box confirmed: $boxed)"
    wineserver -k
  else
    wait $pid; rc=$?
    "$run" 'X:\faults.exe' -fake_record 'X:\drip2.rec' &
    again=$!
    seen=$(driver wait 'Vormel安装' 20000)
    driver close 'Vormel安装'
    timeout 20 tail --pid=$again -f /dev/null
    kill -0 $again 2>/dev/null && wineserver -k
    wait $again; rc2=$?
    if [ "$rc" -ne 0 ]; then fail "drip: exit $rc after the close"
    elif [ "$seen" != 'Vormel安装' ]; then fail "drip: the new start showed no wizard (exit $rc2)"
    else pass "drip: closed from the window, gone within 2 s, a new start shows the wizard"; fi
  fi
fi
settle 30
stop_update_server

# Drives of our own: tmpfs mounts as Y: (20 MB) and W: (read-only).
mkdir -p "$work/mnt/y" "$work/mnt/w"
if ! mount -t tmpfs -o size=20m tmpfs "$work/mnt/y" || ! mount -t tmpfs -o ro,size=1m tmpfs "$work/mnt/w"; then
  fail "the test drives need tmpfs mounts (root)"
  exit $status
fi
ln -sfn "$work/mnt/y" "$prefix/dosdevices/y:"
ln -sfn "$work/mnt/w" "$prefix/dosdevices/w:"
folders+=("$work/mnt/y/troleninstall")
files_on() { (cd "$1" && find . -type f | sort | paste -sd ' '); }
# Packages that are only downloaded, never run: the test setup program and zeros.
for n in 30000000 15000000; do
  cp "$work/www/package.exe" "$work/www/p$n.exe"
  truncate -s $n "$work/www/p$n.exe"
done
md5_of() { md5sum "$work/www/p$1.exe" | cut -d' ' -f1; }

# 30 MB for a drive of 20 MB: refused before any request, nothing written.
install_path 'Y:\games\faults'
: >"$NGINX_LOG"
silent_run small "$base/p30000000.exe" 30000000
want='出错了|Y: 盘的空间不够！下载安装包还需要 28.7 MB 的可用空间，请清理后再试一次。'
if [ "$rc" -ne 1 ] || [ "$got" != "$want" ]; then fail "small drive: exit $rc, box '$got'"
elif [ -s "$NGINX_LOG" ]; then fail "small drive: asked nginx '$(cat "$NGINX_LOG")'"
elif [ -n "$(files_on "$work/mnt/y")" ]; then fail "small drive: left '$(files_on "$work/mnt/y")'"
else pass "small drive: the message names Y: and 28.7 MB, exit 1, nothing written"; fi

# 15 MB fit, but the drive fills up during the download: the same message,
# and the drive gets back what the download took.
: >"$NGINX_LOG"
rm -f "$work/mnt/y/filler"
(
  timeout 60 bash -c "until [ -s '$work/mnt/y/troleninstall/setup.exe' ]; do sleep 0.05; done" &&
    head -c 12m /dev/zero >"$work/mnt/y/filler" 2>/dev/null
) &
filler=$!
silent_run filled "$base/limited/p15000000.exe" 15000000
wait $filler
want='出错了|Y: 盘的空间不够！下载安装包还需要 14.4 MB 的可用空间，请清理后再试一次。'
if [ "$rc" -ne 1 ] || [ "$got" != "$want" ]; then fail "filled drive: exit $rc, box '$got'"
elif [ "$(files_on "$work/mnt/y")" != ./filler ]; then fail "filled drive: left '$(files_on "$work/mnt/y")'"
else pass "filled drive: the message, exit 1, only the other file stays"; fi
rm -f "$work/mnt/y/filler"

# A download folder that cannot be written.
install_path 'W:\games\faults'
: >"$NGINX_LOG"
silent_run readonly "$base/package.exe" "$size"
want="出错了|无法写入下载文件夹 W:\\troleninstall！下载安装包需要 W: 盘上有 $(awk -v b="$size" 'BEGIN { t = int((b * 10 + 1048575) / 1048576); printf "%d.%d", t / 10, t % 10 }') MB 的可用空间，请检查该磁盘后再试一次。"
if [ "$rc" -ne 1 ] || [ "$got" != "$want" ]; then fail "read-only folder: exit $rc, box '$got', wanted '$want'"
elif [ -s "$NGINX_LOG" ]; then fail "read-only folder: asked nginx '$(cat "$NGINX_LOG")'"
else pass "read-only folder: the message names W:, exit 1"; fi
install_path 'X:\games\faults'

# The copy road (the download drive looks as if it kept no access lists,
# by the seam of this test build) with the system's temporary folder on a
# drive of 20 MB: a complete package of 30 MB is not copied; a box like the
# download's names that drive and the space needed, exit 1, nothing filled,
# the package stays.
mkdir -p "$work/mnt/t"
systemp="$prefix/drive_c/windows/temp"
if ! mount -t tmpfs -o size=20m tmpfs "$work/mnt/t" || ! mv "$systemp" "$systemp.real" || ! ln -s "$work/mnt/t" "$systemp"; then
  fail "copy road: the small temporary drive could not be made"
else
  rm -rf "$folder" && mkdir -p "$folder"
  cp "$work/www/p30000000.exe" "$folder/setup.exe"
  printf '%s' "30000000$(md5_of 30000000)" >"$folder/setup.exe.info"
  : >"$NGINX_LOG"
  md5=$(md5_of 30000000) RUN_ARGS=-ondrel_pretend_no_acls silent_run copy_small "$base/p30000000.exe" 30000000
  want='出错了|C: 盘的空间不够！复制安装包还需要 28.7 MB 的可用空间，请清理后再试一次。'
  if [ "$rc" -ne 1 ] || [ "$got" != "$want" ]; then fail "copy road: exit $rc, box '$got'"
  elif [ -e "$work/copy_small.rec" ]; then fail "copy road: the setup ran"
  elif [ -n "$(ls -A "$work/mnt/t")" ]; then fail "copy road: left '$(ls -A "$work/mnt/t" | paste -sd' ')'"
  elif ! cmp -s "$folder/setup.exe" "$work/www/p30000000.exe"; then fail "copy road: the package is gone"
  else pass "copy road: the message names C: and 28.7 MB, exit 1, nothing filled"; fi
  rm -f "$systemp" && mv "$systemp.real" "$systemp"
fi
exit $status
