#!/usr/bin/env bash
# Roads where something goes wrong, on packed installers: each row gives the
# exit code, the message boxes seen (in order), whether the test setup
# program ran, whether the update query ran and whether a second installer
# (a restarted wizard) came up afterwards.
#   - a configuration error starts nothing, silent or not, embedded or not;
#   - a silent update road that fails shows its box and ends with 1 instead
#     of restarting into a visible wizard (an interactive one restarts);
#   - a "main.lua" that cannot run ends the update road as no package does;
#   - the Enter that answers a dialog (the exit box, the folder browser)
#     does not start an install in the wizard behind it;
#   - a failure code posted while the exit box is open is the exit code,
#     also when the frame is closed afterwards;
#   - the finish page can be closed: exit 0 and the game is not started;
#     its button starts the game and ends with 0;
#   - typed folders that are not on a drive do not let the install start;
#   - the elevated relaunch works from a folder outside the code page;
#   - an Enter held from elsewhere (repeated presses, then the release)
#     presses nothing on the welcome and the option page; a fresh one does;
#   - while the exit box is open the end of a large extraction, or of the
#     downloaded package's check, starts nothing: "确定" ends without the
#     setup program, "取消" goes on with it;
#   - a configuration that "/path" found broken ends with 100 and no other
#     box, also while another installer runs;
#   - a failed download restarts a windowed installer, which ends with 1.
set -uo pipefail
. "$(dirname "$0")/app_lib.sh"
. "$src/tests/download/servers.sh"
trap 'stop_servers; cleanup' EXIT
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy

good='"installName": "Vormel", "installFolder": "vormelplay", "options": [], "pics": [], "neededSpace": 1,
  "userLicense": {"url": "https://example.com/license", "desc": "licence"}'
broken='"installName": "Vormel", "options": []' # no "neededSpace"
fault_main=$src/tests/installer_app/fault_main.lua
printf 'this is not lua (\n' >"$work/broken_main.lua"
pack_installer cfg_emb "{$broken, \"installerInRes\": true}"
pack_installer cfg_emb_fs "{$broken, \"installerInRes\": true, \"silentInstall\": true}"
pack_installer cfg_bare "{$broken, \"installerInRes\": false}" without-setup main="$fault_main"
pack_installer cfg_bare_fs "{$broken, \"installerInRes\": false, \"silentInstall\": true}" without-setup main="$fault_main"
pack_installer upd "{$good, \"installerInRes\": false}" without-setup main="$fault_main"
pack_installer upd_broken "{$good, \"installerInRes\": false}" without-setup main="$work/broken_main.lua"
pack_installer emb "{$good, \"installerInRes\": true}" with-seams
pack_installer emb_nosetup "{$good, \"installerInRes\": true}" without-setup
# The test setup program with a sparse tail: its extraction takes a while.
big_size=$((256 << 20))
cp "$tools/fake_setup.exe" "$work/big_setup.exe"
truncate -s $big_size "$work/big_setup.exe"
pack_installer emb_large "{$good, \"installerInRes\": true}" setup="$work/big_setup.exe"
rm -f "$work/big_setup.exe"
tavi=$("$run" winepath -u 'C:\users\root\Temp\Tavi_Temp' 2>/dev/null | tr -d '\r')
tavi=${tavi%/}
mkdir -p "$work/한글"
# The relaunch's seam is read by the test build only.
cp "$work/emb-seams.exe" "$work/한글/emb.exe"

# Confirms every box of the run (program file EXE) in order, until the run
# has ended and no further box came; at most eight (an installer that
# keeps restarting shows one each time) and for at most a minute (one that
# waits for ever shows none).
collect_boxes() { # name, exe, pid, [index of the first]
  local i=${4:-0} end=$((SECONDS + 60))
  while [ "$i" -lt 8 ] && [ $SECONDS -lt $end ]; do
    if "$run" "$support/msgbox_driver.exe" "X:\\$1.box$i" 1500 "$2"; then i=$((i + 1)); continue; fi
    kill -0 "$3" 2>/dev/null || break
  done
}
boxes_seen() {
  local f
  for f in $(ls "$work/$1".box* 2>/dev/null | sort -V); do tr -d '\r' <"$f" | paste -sd '|'; done | paste -sd ';'
}
# Answers a dialog with real key presses; a message box is recorded.
answer_dialog() { # name, keys, record (yes/no)
  local said; said=$("$run" "$support/dialog_driver.exe" keys 30000 "$2" | tr -d '\r') || fail "$1: the dialog did not close on its keys"
  [ "$3" = yes ] && echo "$said" >"$work/$1.box$(ls "$work/$1".box* 2>/dev/null | wc -l)"
}
# The setup program did not start within MS (its start puts digits into
# the window's title).
no_setup_for() { # name, ms
  "$run" "$apptools/app_driver.exe" nolonger 'Vormel安装' "$2" >/dev/null || fail "$1: an install started"
}
window() { [ "$(driver wait 'Vormel安装' 30000)" = 'Vormel安装' ] || { fail "$1: no window"; return 1; }; }
close_button() { driver click "$@" 637 15; }

drive_none() { collect_boxes "$1" "$2" "$3"; }
drive_onekey() { window "$1" && driver enter 'Vormel安装'; collect_boxes "$1" "$2" "$3"; }
drive_exit_box_cancel() { # Tab to "取消" and Enter in the exit box
  window "$1" || return
  pause; close_button 'Vormel安装'
  answer_dialog "$1" te yes
  no_setup_for "$1" 3000
  driver close 'Vormel安装' 5000
}
drive_browser_enter() { # Enter in the folder browser of the option page
  window "$1" || return
  driver click 'Vormel安装' 586 415; pause
  driver click 'Vormel安装' 493 202 # "浏览"
  answer_dialog "$1" e no
  no_setup_for "$1" 3000
  driver close 'Vormel安装' 5000
}
drive_pending_code() { # the extraction fails while the exit box is open
  window "$1" || return
  driver enter 'Vormel安装' 637 15
  "$run" "$support/msgbox_driver.exe" "X:\\$1.box0" 20000 "$2" '无法提取安装包' || fail "$1: no extraction box"
  # The quit message ends the exit box's loop: the frame closes from there.
  collect_boxes "$1" "$2" "$3" 1
}
drive_finish_close() { # the close button of the finish page, confirmed
  window "$1" || return
  driver enter 'Vormel安装'
  driver longer 'Vormel安装' 30000 >/dev/null
  local i
  for i in $(seq 20); do
    close_button 'Vormel安装'
    "$run" "$support/msgbox_driver.exe" "X:\\$1.box0" 1500 "$2" && break
  done
}
# Clicks "完成安装" (241, 406, 177 x 43) once the setup has started, until
# the run has ended.
finish_by_button() { # name, pid
  driver longer 'Vormel安装' 60000 >/dev/null || { fail "$1: the setup did not start"; return; }
  click_finish "$2" 'Vormel安装'
}
drive_finish_button() { window "$1" && driver enter 'Vormel安装' && finish_by_button "$1" "$3"; }
held_enter() { # name, pid: the held Enter presses nothing, a fresh one installs
  driver heldenter 'Vormel安装'
  no_setup_for "$1" 3000
  driver enter 'Vormel安装'
  finish_by_button "$1" "$2"
}
drive_held_welcome() { window "$1" && held_enter "$1" "$3"; }
drive_held_options() { window "$1" && driver click 'Vormel安装' 586 415 && pause && held_enter "$1" "$3"; }
# The one-key install and the exit box at once; the box is answered with
# KEYS once the whole setup program is written and the start did not come.
exit_during_extraction() { # name, pid, keys
  window "$1" || return
  driver enter 'Vormel安装' 637 15
  timeout 60 bash -c "until find '$tavi' -mindepth 2 -maxdepth 2 -name SETUP.EXE -size ${big_size}c \
    -newer '$work/$1.start' | grep -q .; do sleep 0.1; done" || fail "$1: the extraction did not end"
  no_setup_for "$1" 3000
  answer_dialog "$1" "$3" yes
}
drive_exit_ok() { exit_during_extraction "$1" "$3" e && collect_boxes "$1" "$2" "$3" 1; }
drive_exit_cancel() { exit_during_extraction "$1" "$3" te && finish_by_button "$1" "$3"; }
# The same on the update road: the small package's download and check end
# while the box is open.
exit_during_check() { # name, keys
  window "$1" || return
  driver enter 'Vormel安装' 637 15
  no_setup_for "$1" 5000
  answer_dialog "$1" "$2" yes
}
drive_checked_ok() { exit_during_check "$1" e && collect_boxes "$1" "$2" "$3" 1; }
drive_checked_cancel() { exit_during_check "$1" te && finish_by_button "$1" "$3"; }
# Another installer of the game, its window up: it holds the mutex.
start_holder() {
  "$run" 'X:\emb.exe' /path 'X:\games\holder' &
  holder=$!
  window holder
}
drive_beside_holder() {
  collect_boxes "$1" "$2" "$3"
  driver close 'Vormel安装' 5000
  timeout 30 tail --pid=$holder -f /dev/null || fail "$1: the other installer did not end"
}
drive_typed() { # folders not on a drive, then Enter on the option page
  window "$1" || return
  driver click 'Vormel安装' 586 415; pause
  local text
  for text in 'games\x' '\games' '\\server\share\x' 'X:\games\aX:\b'; do
    driver settext 'Vormel安装' "$text" || fail "$1: no path box"
    driver enter 'Vormel安装'
    no_setup_for "$1: '$text'" 1500
  done
  shot fault_typed_folder
  driver close 'Vormel安装' 5000
}

# One road: the installer runs with ARGS and is driven by drive_DRIVE.
# ONDREL_FAULT_ROADS (a regular expression) picks rows by name.
road() { # name, exe, drive, exit code, boxes, setup, query, restart, args...
  local name=$1 exe=$2 drive=$3 want=$4 wantboxes=$5 wantsetup=$6 wantquery=$7 wantrestart=$8
  shift 8
  [[ $name =~ ${ONDREL_FAULT_ROADS:-.} ]] || return 0
  rm -f "$work/$name".*
  touch "$work/$name.start"
  [ -z "${before:-}" ] || "$before"
  ONDREL_TEST_MARK="X:\\$name.mark" ONDREL_TEST_NOTIFY=${notify-} \
    "$run" "X:\\$exe.exe" -fake_record "X:\\$name.rec" "$@" &
  local pid=$!
  "drive_$drive" "$name" "${exe##*\\}.exe" $pid
  timeout 30 tail --pid=$pid -f /dev/null
  if kill -0 $pid 2>/dev/null; then
    fail "$name: the installer did not end"
    wineserver -k </dev/null >/dev/null 2>&1
  fi
  wait $pid
  local rc=$? restart=no setup=none query=none
  if [ "$(driver wait 'Vormel安装' 4000)" = 'Vormel安装' ]; then
    restart=yes
    driver close 'Vormel安装' 5000
  fi
  if ! settle 60; then
    restart=yes # it went on restarting unseen
    wineserver -k </dev/null >/dev/null 2>&1
  fi
  [ -e "$work/$name.rec" ] && setup=ran
  [ -e "$work/$name.mark" ] && query=ran
  local boxes; boxes=$(boxes_seen "$name")
  local got="exit $rc, boxes '$boxes', setup $setup, query $query, restart $restart"
  local wanted="exit $want, boxes '$wantboxes', setup $wantsetup, query $wantquery, restart $wantrestart"
  [ "$got" = "$wanted" ] && pass "$name: $got" || fail "$name: $got; wanted $wanted"
}

config_box='错误|读取neededSpace出错。'
no_package='提示|服务器出错了！请稍后再试。'
network='出错了|网络出现了问题！请再试一次。'
exit_box='提示|真的要退出安装吗？'
closed_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

notify=
#    name                  exe          drive          exit boxes        setup query restart args
road cfg_emb_switch        cfg_emb      none           100 "$config_box" none none  no      /verysilent
road cfg_emb_file          cfg_emb_fs   none           100 "$config_box" none none  no
road cfg_emb_windowed      cfg_emb      none           100 "$config_box" none none  no
road cfg_bare_switch       cfg_bare     none           100 "$config_box" none none  no      /verysilent
road cfg_bare_file         cfg_bare_fs  none           100 "$config_box" none none  no
road cfg_bare_windowed     cfg_bare     none           100 "$config_box" none none  no
road silent_no_package     upd          none           1   "$no_package" none ran   no      /verysilent
road silent_main_broken    upd_broken   none           1   "$no_package" none none  no      /verysilent
road onekey_main_broken    upd_broken   onekey         1   "$no_package" none none  yes
notify="http://127.0.0.1:$closed_port/package.exe|00000000000000000000000000000000|1000"
road silent_server_down    upd          none           1   "$network"    none ran   no      /verysilent
road onekey_server_down    upd          onekey         1   "$network"    none ran   yes
notify=
before=start_holder \
road cfg_path_beside_other cfg_emb      beside_holder  100 "$config_box" none none  no      /path 'X:\games\cfg'
before=start_holder \
road cfg_beside_other      cfg_emb      beside_holder  100 "$config_box" none none  no
road enter_after_exit_box  emb          exit_box_cancel 0  "$exit_box"   none none  no      /path 'X:\games\fr'
road enter_after_browser   emb          browser_enter  0   ''            none none  no      /path 'X:\games\fr'
road pending_code_closed   emb_nosetup  pending_code   101 '提示|无法提取安装包' none none no
mkdir -p "$work/games/fin"
cp "$bin/tests/installer_pages/page_probe.exe" "$work/games/fin/Trolen.exe"
road finish_page_closed    emb          finish_close   0   "$exit_box"   ran  none  no      /path 'X:\games\fin'
[ ! -e "$work/games/fin/Trolen.exe.txt" ] || fail "finish_page_closed: the game was started"
mkdir -p "$work/games/fin2"
cp "$bin/tests/installer_pages/page_probe.exe" "$work/games/fin2/Trolen.exe"
road finish_page_button    emb          finish_button  0   ''            ran  none  no      /path 'X:\games\fin2'
if [[ finish_page_button =~ ${ONDREL_FAULT_ROADS:-.} ]]; then
  timeout 30 bash -c "until [ -e '$work/games/fin2/Trolen.exe.txt' ]; do sleep 0.1; done" ||
    fail "finish_page_button: the game was not started"
fi
road typed_not_on_drive    emb          typed          0   ''            none none  no      /path 'X:\games\fr'
road held_enter_welcome    emb          held_welcome   0   ''            ran  none  no      /path 'X:\games\hw'
road held_enter_options    emb          held_options   0   ''            ran  none  no      /path 'X:\games\ho'
road exit_box_extracted_ok emb_large    exit_ok        0   "$exit_box"   none none  no      /path 'X:\games\xo'
road exit_box_extracted_cancel emb_large exit_cancel   0   "$exit_box"   ran  none  no      /path 'X:\games\xc'
serve_test_package
notify="$base/package.exe|$md5|$size"
road exit_box_checked_ok   upd          checked_ok     0   "$exit_box"   none ran   no      /path 'X:\games\co'
road exit_box_checked_cancel upd        checked_cancel 0   "$exit_box"   ran  ran   no      /path 'X:\games\cc'
notify=
road relaunch_hangul       '한글\emb'   none           0   ''            ran  none  no      \
  -ondrel_pretend_unelevated /verysilent /path 'X:\games\rel'
exit $status
