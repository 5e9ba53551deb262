#!/usr/bin/env bash
# The silent update road of an installer packed with Ondrelpack from the
# loopback template, whose package comes from an HTTP server that misbehaves
# the way real ones do (tests/download/misbehaving_server.py). Each serves
# the first part of the package and then: hangs up and answers ranges in
# pieces; hangs up and answers a range with a 206 from before the offset;
# resets the connection after each part. Each installs in one run (exit 0,
# the setup program ran, the file is the package). One that accepts and
# never answers ends the run with 1 and the network message within two
# minutes: three attempts of the 30 s time-out. A package whose size on
# nginx is larger or smaller than announced ends two runs in a row alike:
# the network message, exit 1, nothing left of the download.
# Usage: download_faults.sh ARTEFACT_DIR LOOPBACK_TEMPLATE PORT
set -uo pipefail
. "$(dirname "$0")/app_lib.sh"
. "$src/tests/download/servers.sh"
loopback=${2:?} port=${3:?}
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy
trap 'stop_update_server; stop_servers; cleanup' EXIT

serve_test_package
start_odd_server "$work/odd" "$work/www/package.exe" || exit 1
odd="http://127.0.0.1:$ODD_PORT"
# The download folder is on C: until an install records X:\games\faults.
folders=("$folder" "$work/troleninstall")

pack_with_packer faults "$loopback" || { fail "packing: $(cat "$work/pack-faults/pack.out")"; exit 1; }

# silent_run NAME URL SIZE [BOUND]: one silent run whose update server
# names URL with SIZE. A message box it shows is recorded in NAME.box and
# confirmed. Waits at most BOUND seconds (default 120) for the run's end.
# Sets rc (124 when it did not end) and got (the box's lines joined by |).
silent_run() {
  local name=$1 end=$((SECONDS + ${4:-120}))
  rm -f "$work/$name.rec" "$work/$name.box"
  start_update_server "$port" package "$2|$md5|$3" 300 || { rc=125; return; }
  "$run" 'X:\faults.exe' /verysilent -fake_record "X:\\$name.rec" -installPath 'X:\games\faults' &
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
exit $status
