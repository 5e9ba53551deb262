#!/usr/bin/env bash
# The folder that the embedded setup program is written to and run from: a
# new one for every run under %TEMP%\Tavi_Temp\, named by the time stamp and
# 32 random hexadecimal digits, whose access list (read back with the
# security API) lets nobody in but the user, Administrators and SYSTEM; gone
# once the setup has ended, whether it succeeded or failed, and after a run
# closed on the welcome page. A folder
# that cannot be made ends the one-key install with the extraction failure
# (101) instead of a progress text that never moves.
set -uo pipefail
. "$(dirname "$0")/app_lib.sh"

pack_installer inst "$src/tests/installer_app/app_config.json"
box_driver() { "$run" "$tools/msgbox_driver.exe" "X:\\$1.box" 30000 inst.exe & }
box_text() { tr -d '\r' 2>/dev/null <"$work/$1.box" | paste -sd '|'; } 2>/dev/null
temp=$("$run" winepath -u 'C:\users\root\Temp' 2>/dev/null | tr -d '\r')
temp=${temp%/}
tavi=$temp/Tavi_Temp
# The Windows folder of a setup program that wrote where it ran from.
folder_of() { tr -d '\r' <"$work/$1.where" | sed 's/\\[^\\]*$//'; }
# A run's own folders left under Tavi_Temp (the configuration check's empty
# time-stamp folders are not the run's own).
leftovers() { find "$tavi" -mindepth 1 -maxdepth 1 -name '*-*' 2>/dev/null | sed 's|.*/||' | paste -sd' '; }
user=$("$run" "$apptools/access_probe.exe" 'C:\' | tr -d '\r' | sed -n 's/^user //p')

# While the setup runs: the folder's name and its access list. Wine keeps
# no access list of a file: it turns the one asked for into Unix mode bits
# (the user's and everyone's) and answers a query from those. So what the
# list read back can show is that nobody but the user (and SYSTEM, which Wine
# always adds) may get in, and the mode bits, nothing for others, are what
# Linux enforces.
rm -f "$work/held.where" "$work/held.go"
timeout 60 "$run" 'X:\inst.exe' /verysilent /path 'X:\games\held' -fake_record 'X:\held.rec' \
  -fake_where 'X:\held.where' -fake_until 'X:\held.go' &
pid=$!
timeout 30 bash -c "until [ -s '$work/held.where' ]; do sleep 0.1; done" || fail "held: the setup did not start"
held=$(folder_of held)
if [[ ! $held =~ ^C:\\users\\root\\Temp\\Tavi_Temp\\[0-9]{11,17}-[0-9a-f]{32}$ ]]; then
  fail "held: setup ran from '$held'"
else
  pass "held: setup runs from a folder of its own, '${held##*\\}'"
fi
list=$("$run" "$apptools/access_probe.exe" "$held" | tr -d '\r' | grep -v '^user ' | LC_ALL=C sort)
others=$(echo "$list" | grep '^allow\|^deny\|^other' | grep -v -e "^allow $user " -e '^allow S-1-5-18 ' -e '^allow S-1-5-32-544 ')
mode=$(stat -c %a "$tavi/${held##*\\}" 2>/dev/null)
if [ -z "$user" ] || ! echo "$list" | grep -qx "allow $user 1f01ff 3"; then
  fail "held: the user may not use the folder: '$(echo "$list" | paste -sd';')'"
elif [ -n "$others" ]; then fail "held: others may get in: '$(echo "$others" | paste -sd';')'"
elif [[ ! $mode =~ ^7[0-7]0$ ]]; then fail "held: Unix mode $mode, others may get in"
else pass "held: only the user, Administrators and SYSTEM in the folder's access list, mode $mode"; fi
touch "$work/held.go"
wait $pid; rc=$?
[ $rc -eq 0 ] || fail "held: exit $rc"
settle 30
[ -z "$(leftovers)" ] && pass "held: nothing left after the install" || fail "held: left behind: $(leftovers)"

# Another run, another folder; a failed setup leaves nothing either.
box_driver failed; bd=$!
timeout 60 "$run" 'X:\inst.exe' /verysilent /path 'X:\games\failed' -fake_where 'X:\failed.where' -fake_exit 3
rc=$?; wait $bd
settle 30
if [ $rc -ne 103 ] || [ "$(box_text failed)" != '出错|安装失败，请检查安装包是否完整后重新安装。' ]; then
  fail "failed: exit $rc, box '$(box_text failed)'"
elif [ ! -s "$work/failed.where" ] || [ "$(folder_of failed)" = "$held" ]; then
  fail "failed: ran from '$(folder_of failed 2>/dev/null)', the first run from '$held'"
elif [ -n "$(leftovers)" ]; then fail "failed: left behind: $(leftovers)"
else pass "failed: 103 from a folder of its own, nothing left"; fi

# Closed on the welcome page once the setup program has been written.
"$run" 'X:\inst.exe' &
pid=$!
[ "$(driver wait 'Vormel安装' 30000)" = 'Vormel安装' ] || fail "closed: no window"
timeout 30 bash -c "until ls '$tavi'/*-*/SETUP.EXE >/dev/null 2>&1; do sleep 0.1; done" ||
  fail "closed: nothing was extracted"
driver close 'Vormel安装' 5000
timeout 60 tail --pid=$pid -f /dev/null
if kill -0 $pid 2>/dev/null; then fail "closed: the installer did not end"; wineserver -k; fi
wait $pid; rc=$?
settle 30
[ $rc -eq 0 ] && [ -z "$(leftovers)" ] && pass "closed: 0, nothing left" ||
  fail "closed: exit $rc, left behind: $(leftovers)"

# No folder can be made: a file stands where Tavi_Temp belongs. The one-key
# install ends with the extraction failure and its message.
rm -rf "$tavi" && touch "$tavi"
box_driver blocked; bd=$!
"$run" 'X:\inst.exe' /path 'X:\games\blocked' -fake_record 'X:\blocked.rec' &
pid=$!
[ "$(driver wait 'Vormel安装' 30000)" = 'Vormel安装' ] || fail "blocked: no window"
driver enter 'Vormel安装'
timeout 60 tail --pid=$pid -f /dev/null
if kill -0 $pid 2>/dev/null; then fail "blocked: the installer did not end"; wineserver -k; fi
wait $pid; rc=$?
wait $bd
[ $rc -eq 101 ] && [ "$(box_text blocked)" = '提示|无法提取安装包' ] && [ ! -e "$work/blocked.rec" ] &&
  pass "blocked: 101 with '无法提取安装包'" || fail "blocked: exit $rc, box '$(box_text blocked)'"
rm -f "$tavi"
exit $status
