#!/usr/bin/env bash
# The installer from its entry: a packed copy with fake_setup embedded runs a
# silent install to exit 0 without ever showing a window (switch in any
# case), reports a failed extraction (101) and a failed setup (103), keeps a
# second windowed instance out with 104 (but not a silent one), and, told it
# is not elevated, asks for the relaunch once, ends with 0 and the relaunched
# instance, still not elevated, goes on with exactly the original arguments.
# Another game's installer shows its wizard beside a running one: the guard
# is the game's own.
set -uo pipefail
. "$(dirname "$0")/app_lib.sh"

pack_installer inst "$src/tests/installer_app/app_config.json" with-seams
pack_installer bare "$src/tests/installer_app/app_config.json" without-setup
sed 's/"installName": "Vormel"/"installName": "星湖在线"/' "$src/tests/installer_app/app_config.json" >"$work/other.utf8"
pack_installer other "$work/other.utf8"
# Records the box a run shows ("caption|text"), bounded.
box_driver() { "$run" "$support/msgbox_driver.exe" "X:\\$1.box" "${2:-30000}" "$3" & }
box_text() { tr -d '\r' 2>/dev/null <"$work/$1.box" | paste -sd '|'; } 2>/dev/null

# Silent installs: exit code, the box if any, what the setup program got.
silent_case() { # name, exe, expected exit, expected box ('' for none), switch, extra args...
  local name=$1 exe=$2 want=$3 wantbox=$4 switch=$5; shift 5
  rm -f "$work/$name.rec"
  local driver=
  if [ -n "$wantbox" ]; then box_driver "$name" 30000 "$exe.exe"; driver=$!; fi
  "$run" "$apptools/app_driver.exe" absent 'Vormel' 8000 >"$work/$name.seen" &
  local watcher=$!
  timeout 60 "$run" "X:\\$exe.exe" "$switch" /path 'X:\games\vm' -fake_record "X:\\$name.rec" "$@"
  local rc=$?
  wait $watcher; local seen=$?
  [ -n "$driver" ] && wait "$driver"
  local got; got=$(box_text "$name")
  if [ $rc -ne "$want" ]; then fail "$name: exit $rc, wanted $want"
  elif [ $seen -ne 0 ]; then fail "$name: a window showed: $(cat "$work/$name.seen")"
  elif [ "$got" != "$wantbox" ]; then fail "$name: box '$got', wanted '$wantbox'"
  else pass "$name: exit $rc${got:+, box '$got'}"; fi
}
silent_case silent inst 0 '' /verysilent
[ "$(rec_value "$work/silent.rec" -installPath)" = 'X:\games\vm' ] &&
  ! grep -qx -- '/verysilent' <(sed 1d "$work/silent.rec") && [ "$(rec_value "$work/silent.rec" -silentInstall)" = true ] ||
  fail "silent: setup arguments: $(paste -sd' ' "$work/silent.rec" 2>/dev/null)"
# Written in capitals it is silent too, and handed on as written.
silent_case silent_caps inst 0 '' /VERYSILENT
grep -qx -- '/VERYSILENT' "$work/silent_caps.rec" || fail "silent_caps: '/VERYSILENT' not handed on"
silent_case setup_failed inst 103 '出错|安装失败，请检查安装包是否完整后重新安装。' /verysilent -fake_exit 3
silent_case no_setup bare 101 '提示|无法提取安装包' /verysilent
[ ! -e "$work/no_setup.rec" ] || fail "no_setup: a setup program ran"

# A second windowed copy of exe is refused: 104 and the box. Echoes what it got.
second_refused() { # name, exe
  box_driver "$1" 30000 "$2.exe"; local driver=$!
  timeout 60 "$run" "X:\\$2.exe"
  local rc=$?; wait $driver
  local got; got=$(box_text "$1")
  echo "exit $rc, box '$got'"
  [ $rc -eq 104 ] && [ "$got" = '提示|游戏已经启动了！' ]
}
# Closes the wizard titled title and waits for pid, bounded: one that does
# not end is stopped with the prefix.
close_wizard() { # title, pid, name
  "$run" "$apptools/app_driver.exe" close "$1" 5000 || fail "$3: close not posted"
  timeout 60 tail --pid="$2" -f /dev/null
  if kill -0 "$2" 2>/dev/null; then
    fail "$3: still running after its close"
    WINEPREFIX=$prefix wineserver -k </dev/null >/dev/null 2>&1
  fi
  wait "$2"
}

# One windowed instance; a second is refused with 104, a silent one is not.
"$run" 'X:\inst.exe' -fake_record 'X:\first.rec' &
first=$!
title=$("$run" "$apptools/app_driver.exe" wait 'Vormel安装' 30000 | tr -d '\r')
if [ "$title" != "Vormel安装" ]; then
  fail "first instance: no window (title '$title')"
else
  pause; shot entry_first_instance
  got=$(second_refused second inst) && pass "second instance: $got" || fail "second instance: $got"
  timeout 60 "$run" 'X:\inst.exe' /verysilent /path 'X:\games\third' -fake_record 'X:\third.rec'
  rc=$?
  [ $rc -eq 0 ] && [ -s "$work/third.rec" ] && pass "silent beside a running instance: 0" ||
    fail "silent beside a running instance: exit $rc"
  # Another game: both wizards show; its own second copy is refused.
  "$run" 'X:\other.exe' &
  other=$!
  title=$(driver wait '星湖在线' 30000)
  if [ "$title" != '星湖在线安装' ]; then
    fail "another game beside a running one: no wizard (title '$title')"
  elif [ "$(driver wait 'Vormel' 5000)" != 'Vormel安装' ]; then
    fail "another game beside a running one: the first wizard went"
  else
    pause; shot entry_two_games
    got=$(second_refused other_second other) &&
      pass "another game beside a running one: both wizards show, its second copy: $got" ||
      fail "another game's second copy: $got"
  fi
  close_wizard '星湖在线安装' $other 'other game'
fi
close_wizard 'Vormel安装' $first 'first instance'; rc=$?
[ $rc -eq 0 ] && pass "first instance closed: 0" || fail "first instance: exit $rc after close"

# Not elevated: the relaunch gets the same argument strings; the first
# process ends with 0 at once. The relaunched copy is told it is not elevated
# either (as a standard user with the elevation prompt turned off is
# started): it goes on without relaunching again, so there is exactly one
# relaunch, and neither the mark of the relaunch nor the test switch reaches
# the setup program. A "/path" at the end stays without a value: the mark
# is nobody's value.
settle
tricky='a "b" c\'
rm -f "$work/rel.log"
ONDREL_LOG_FILE='X:\rel.log' timeout 60 "$run" 'X:\inst-seams.exe' -ondrel_pretend_unelevated /verysilent /path 'X:\games\rel' \
  -fake_record 'X:\rel.rec' -tricky "$tricky" -cn '中文 路径\' /path
rc=$?
settle 60
asked=$(grep -c 'Not runningAsAdmin. Elevating' "$work/rel.log" 2>/dev/null)
went_on=$(grep -c 'Not runningAsAdmin after the relaunch' "$work/rel.log" 2>/dev/null)
if [ $rc -ne 0 ]; then fail "relaunch: first process exit $rc"
elif [ "$asked" != 1 ] || [ "$went_on" != 1 ]; then
  fail "relaunch: $asked relaunches asked for, $went_on copies went on, wanted 1 and 1"
elif [ ! -s "$work/rel.rec" ]; then fail "relaunch: the relaunched installer ran no setup"
else
  want=$(printf '%s\n' -cn '中文 路径\' -tricky "$tricky")
  got=$(tr -d '\r' <"$work/rel.rec" | grep --no-group-separator -A1 -x -e -tricky -e -cn)
  if grep -q ondrel "$work/rel.rec"; then fail "relaunch: a mark was handed on: $(paste -sd' ' "$work/rel.rec")"
  elif [ "$(rec_value "$work/rel.rec" -installPath)" != 'X:\games\rel' ]; then
    fail "relaunch: install path '$(rec_value "$work/rel.rec" -installPath)'"
  elif [ "$got" != "$want" ]; then fail "relaunch: arguments '$got', wanted '$want'"
  else pass "relaunch: exit 0, one relaunch, arguments intact, no mark handed on"; fi
fi

# The template a publisher builds takes no test seam: told it is not
# elevated, it asks for no relaunch and installs.
settle
rm -f "$work/norel.log"
ONDREL_LOG_FILE='X:\norel.log' timeout 60 "$run" 'X:\inst.exe' -ondrel_pretend_unelevated /verysilent \
  /path 'X:\games\norel' -fake_record 'X:\norel.rec'
rc=$?
settle 60
if [ $rc -ne 0 ] || [ ! -s "$work/norel.rec" ]; then fail "published: exit $rc, setup record: $(ls "$work/norel.rec" 2>&1)"
elif grep -q 'Elevating' "$work/norel.log" 2>/dev/null; then fail "published: the seam made it relaunch"
elif grep -q ondrel "$work/norel.rec"; then fail "published: the seam reached the setup"
else pass "published: the seam is ignored, installed without a relaunch"; fi
exit $status
