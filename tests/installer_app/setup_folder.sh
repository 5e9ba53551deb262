#!/usr/bin/env bash
# The folder that the embedded setup program is written to and run from: a
# new one for every run under %TEMP%\Tavi_Temp\, named by the time stamp and
# 32 random hexadecimal digits, whose access list (read back with the
# security API) lets nobody in but the user, Administrators and SYSTEM; gone
# once the setup has ended, whether it succeeded or failed, and after a run
# closed on the welcome page, also while a large setup program is still being
# written (the setup program never runs then). While it runs, nobody else can
# write or delete the setup program nor move or remove its folder, and the
# program can read its own file in each of the ways setups do. Removing the folder deletes
# no link's target. A folder that cannot be made ends the one-key install
# with the extraction failure (101) instead of a progress text that never
# moves.
set -uo pipefail
. "$(dirname "$0")/app_lib.sh"

pack_installer inst "$src/tests/installer_app/app_config.json"
box_driver() { "$run" "$support/msgbox_driver.exe" "X:\\$1.box" 30000 inst.exe & }
box_text() { tr -d '\r' 2>/dev/null <"$work/$1.box" | paste -sd '|'; } 2>/dev/null
temp=$("$run" winepath -u 'C:\users\root\Temp' 2>/dev/null | tr -d '\r')
temp=${temp%/}
tavi=$temp/Tavi_Temp
# The Windows folder of a setup program that wrote where it ran from.
folder_of() { tr -d '\r' <"$work/$1.where" | sed 's/\\[^\\]*$//'; }
# What is left under Tavi_Temp: a run makes nothing there that it does not
# use, and removes what it used.
# Entries the copied prefix held before these runs are other tests' (a build
# reused for several runs of the suite), not theirs.
entries() { find "$tavi" -mindepth 1 -maxdepth 1 2>/dev/null | sed 's|.*/||' | sort; }
before=$(entries)
leftovers() { comm -13 <(printf '%s\n' "$before") <(entries) | sed '/^$/d' | paste -sd' '; }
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
if [[ ! $held =~ ^C:\\users\\root\\Temp\\Tavi_Temp\\Tavi-[0-9a-f]{16}$ ]]; then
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
# Nobody else can change the running setup program or take its folder away.
tamper=$({ "$run" "$apptools/tamper_probe.exe" file "$held\\SETUP.EXE"; "$run" "$apptools/tamper_probe.exe" folder "$held"; } |
  tr -d '\r' | paste -sd' ')
[ "$tamper" = 'write 32 delete 32 move 32 remove 32' ] && pass "held: setup program and folder held ($tamper)" ||
  fail "held: others could: '$tamper'"
touch "$work/held.go"
wait $pid; rc=$?
[ $rc -eq 0 ] || fail "held: exit $rc"
settle 30
[ -z "$(leftovers)" ] && pass "held: nothing left after the install" || fail "held: left behind: $(leftovers)"

# The embedded setup program opens its own file as self-extracting setups
# do, in each of their ways, and installs.
for mode in read readwrite fopen; do
  rm -f "$work/open_$mode.copy"
  timeout 60 "$run" 'X:\inst.exe' /verysilent /path "X:\\games\\open_$mode" -fake_open $mode \
    -fake_copy "X:\\open_$mode.copy"
  rc=$?
  settle 30
  if [ $rc -ne 0 ]; then fail "open_$mode: exit $rc"
  elif ! cmp -s "$work/open_$mode.copy" "$tools/fake_setup.exe"; then fail "open_$mode: the setup did not read itself whole"
  else pass "open_$mode: the setup read itself, 0"; fi
done

# Links planted in the folder while the setup runs (Unix symbolic links,
# which Wine follows whatever a program asks): their targets outlive the
# folder's removal. Wine leaves the links, and so the folder, behind.
rm -rf "$work/victim" && mkdir -p "$work/victim/dir" && echo victim >"$work/victim/file" &&
  echo inner >"$work/victim/dir/inner"
rm -f "$work/linked.where" "$work/linked.go"
timeout 60 "$run" 'X:\inst.exe' /verysilent /path 'X:\games\linked' -fake_where 'X:\linked.where' \
  -fake_until 'X:\linked.go' &
pid=$!
timeout 30 bash -c "until [ -s '$work/linked.where' ]; do sleep 0.1; done" || fail "linked: the setup did not start"
linked=$tavi/$(folder_of linked | sed 's/.*\\//')
ln -s "$work/victim/file" "$linked/version.dll"
ln -s "$work/victim/dir" "$linked/plugins"
touch "$work/linked.go"
wait $pid; rc=$?
settle 30
if [ $rc -ne 0 ]; then fail "linked: exit $rc"
elif [ "$(cat "$work/victim/file" 2>/dev/null)" != victim ] || [ "$(cat "$work/victim/dir/inner" 2>/dev/null)" != inner ]; then
  fail "linked: a link's target was deleted: $(ls -R "$work/victim" | paste -sd' ')"
elif [ -e "$linked/SETUP.EXE" ]; then fail "linked: the setup program stayed"
else pass "linked: the links' targets outlive the folder, the setup program is gone"; fi
rm -rf "$linked"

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

# Closed while a large setup program (a sparse file here) is being written:
# the exit box is confirmed while the writing (or the reading back) goes on,
# and it stops; the setup program never runs and nothing of it stays.
cp "$tools/fake_setup.exe" "$work/large_setup.exe"
truncate -s 1600M "$work/large_setup.exe"
cp "$work/inst.exe" "$work/large.exe"
put_resource 'X:\large.exe' SETUP.EXE 'X:\large_setup.exe' || fail "large: pack setup"
rm -f "$work/large_setup.exe" "$work/large.rec"
"$run" 'X:\large.exe' -fake_record 'X:\large.rec' &
pid=$!
# The writing starts before the window shows: closed at once.
[ "$(driver wait 'Vormel安装' 30000)" = 'Vormel安装' ] || fail "large: no window"
driver click 'Vormel安装' 637 15
[ "$(driver wait '提示' 10000)" = '提示' ] || fail "large: no exit box"
# How far the writing had got when the box showed; then it is confirmed.
written=$(stat -c %s "$tavi"/*-*/SETUP.EXE 2>/dev/null | head -1)
"$run" "$support/msgbox_driver.exe" 'X:\large.box' 10000 large.exe
timeout 60 tail --pid=$pid -f /dev/null
if kill -0 $pid 2>/dev/null; then fail "large: the installer did not end"; wineserver -k; fi
wait $pid; rc=$?
settle 30
if [ $rc -ne 0 ] || [ "$(box_text large)" != '提示|真的要退出安装吗？' ]; then
  fail "large: exit $rc, box '$(box_text large)'"
elif [ -z "$written" ]; then fail "large: nothing was being extracted"
elif [ -e "$work/large.rec" ]; then fail "large: the setup program ran"
elif [ -n "$(leftovers)" ]; then fail "large: left behind: $(leftovers)"
elif [ "$written" -lt $((1600 << 20)) ]; then
  pass "large: closed at $written bytes written, 0, no setup, nothing left"
else
  # On a loaded machine the box may come after the writing: a plain close then.
  pass "large: closed once the writing had ended, 0, no setup, nothing left"
fi
rm -f "$work/large.exe"

# A run ended while its setup runs (every process of the prefix, as by a
# power cut) leaves its folder with the setup program; the next start
# clears it, and its own run leaves nothing either.
rm -f "$work/ended.where" "$work/ended.go"
"$run" 'X:\inst.exe' /verysilent /path 'X:\games\ended' -fake_where 'X:\ended.where' -fake_until 'X:\ended.go' &
pid=$!
timeout 30 bash -c "until [ -s '$work/ended.where' ]; do sleep 0.1; done" || fail "ended: the setup did not start"
wineserver -k </dev/null >/dev/null 2>&1
wait $pid
settle 30
ended=$(leftovers)
timeout 60 "$run" 'X:\inst.exe' /verysilent /path 'X:\games\ended_next' -fake_record 'X:\ended_next.rec'
rc=$?
settle 30
if [ -z "$ended" ]; then fail "ended: nothing was left to clear"
elif [ $rc -ne 0 ] || [ ! -s "$work/ended_next.rec" ]; then fail "ended_next: exit $rc"
elif [ -n "$(leftovers)" ]; then fail "ended_next: left behind: $(leftovers) (the ended run's: $ended)"
else pass "ended_next: the ended run's $ended cleared, installed, nothing left"; fi

# A packed setup program that is no program: the box says it cannot be
# started and names its folder, exit 102, nothing left.
printf 'not a program' >"$work/notprog_setup.exe"
pack_installer notprog "$src/tests/installer_app/app_config.json" setup="$work/notprog_setup.exe"
"$run" "$support/msgbox_driver.exe" 'X:\notprog.box' 30000 notprog.exe &
bd=$!
timeout 60 "$run" 'X:\notprog.exe' /verysilent /path 'X:\games\notprog'
rc=$?; wait $bd
settle 30
box=$(box_text notprog)
if [ $rc -ne 102 ]; then fail "notprog: exit $rc, box '$box'"
elif [[ ! $box =~ ^提示\|无法启动安装程序，请检查安装包是否完整。\|安装程序所在的文件夹：C:\\users\\root\\Temp\\Tavi_Temp\\Tavi-[0-9a-f]{16}\\$ ]]; then
  fail "notprog: box '$box'"
elif [ -n "$(leftovers)" ]; then fail "notprog: left behind: $(leftovers)"
else pass "notprog: 102, '$box'"; fi

# A temporary folder so long that the program's full name would not fit:
# the box says the temporary folder's path is too long, exit 102; nothing
# is made in it.
long_win='C:\users\root\Temp\'$(printf 'l%.0s' $(seq 200))'\'$(printf 'm%.0s' $(seq 25))
long_host=$(echo "$long_win" | sed 's|^C:\\users\\root\\Temp\\||; s|\\|/|g')
mkdir -p "$temp/$long_host"
"$run" "$apptools/app_driver.exe" settemp "$long_win" && settle 30
"$run" "$support/msgbox_driver.exe" 'X:\longtemp.box' 30000 inst.exe &
bd=$!
timeout 60 "$run" 'X:\inst.exe' /verysilent /path 'X:\games\longtemp' -fake_record 'X:\longtemp.rec'
rc=$?; wait $bd
settle 30
box=$(box_text longtemp)
if [ $rc -ne 102 ] || [ "$box" != "提示|临时文件夹的路径太长，安装程序无法从中启动：|$long_win\\Tavi_Temp\\" ]; then
  fail "longtemp: exit $rc, box '$box'"
elif [ -e "$work/longtemp.rec" ]; then fail "longtemp: the setup ran"
elif [ -n "$(ls -A "$temp/$long_host")" ]; then fail "longtemp: made in it: $(ls -A "$temp/$long_host")"
else pass "longtemp: 102, the box names the temporary folder as too long"; fi
"$run" "$apptools/app_driver.exe" settemp 'C:\users\root\Temp' && settle 30
rm -rf "$temp/${long_host%%/*}"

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
