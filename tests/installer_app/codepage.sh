#!/usr/bin/env bash
# The installer on three systems, one table of cases run on each: code page
# 936 (a Chinese Windows), 1252 (a Western one) and 936 with English formats
# (a Chinese system whose user locale is English). Each run has a prefix
# copy and wineserver of its own, started in its locale, and first confirms
# the system code page and the user's locale it is about.
#   title and boxes: the window's title and the exit confirmation are the
#     same Chinese; the welcome page's screenshot is the same picture; the
#     licence link opens the configured address, a program in a Chinese folder;
#   progress: the Unicode test setup program finds the progress window by
#     its Chinese title and its progress reaches the install page, which
#     forwards it to the parent window named (in Chinese) by -notify_wnd; the
#     configuration's Chinese option and task names reach the setup intact;
#   relaunch: a start that is not elevated hands a local "/path" through
#     the elevated relaunch to the setup program unchanged;
#   shown path: the custom road shows the local "/path" in the path box, and
#     one more typed character keeps it a valid folder;
#   typed path: a local folder typed into the box is where the setup goes,
#     and "完成安装" starts the game there.
# A local path is Chinese where the system code page is 936 and Western
# European under 1252. A far path holds characters that the system's code
# page lacks (Korean under 936, Chinese under 1252); it is as much a path:
#   folder: a Chinese "installFolder" is the default folder's name (shown,
#     given to the setup, the game's folder), and the channel files, the
#     registry value (read wide) and the game's start are there;
#   far path: a far "/path" reaches the setup, the channel files and the
#     registry value unchanged, and the next run proposes it;
#   far install path: so does a far "-installPath" passed on to the setup;
#   far typed, far browsed: so does a far folder typed into the path box or
#     chosen in the folder browser (the Desktop, moved to a far folder);
#   far temp: with a far temporary folder the embedded setup is extracted,
#     installs, and its private folder is removed.
# What enters from outside is checked where it enters:
#   refused paths: a relative, a UNC, a quote-swallowing or a too long
#     "/path", and a relative "-installPath", each end with a box naming it
#     and exit 100, nothing installed or kept; the longest path is taken;
#   registry: a REG_DWORD and a relative value are passed over for the
#     default, a REG_EXPAND_SZ is expanded;
#   gbk trail backslash: a configuration with 0x5C second bytes installs.
set -uo pipefail
if [ "${2:-}" != --capture ]; then
  artefacts=${1:?usage: codepage.sh ARTEFACT_DIR}
  mkdir -p "$artefacts"
  status=0
  ONDREL_WINE_LOCALE=zh_CN.UTF-8 bash "$0" "$artefacts" --capture zh || status=1
  ONDREL_WINE_LOCALE=en_US.UTF-8 bash "$0" "$artefacts" --capture en || status=1
  ONDREL_WINE_LOCALE=en_US.UTF-8 ONDREL_WINE_CTYPE=zh_CN.UTF-8 bash "$0" "$artefacts" --capture zhen || status=1
  for other in en zhen; do
    pixels=$(compare -metric AE "$artefacts/codepage_zh_welcome.png" "$artefacts/codepage_${other}_welcome.png" \
      "$artefacts/codepage_${other}_difference.png" 2>&1)
    if [ "$pixels" = 0 ]; then
      echo "ok   the welcome page under $other is the picture it is under zh"
    else
      echo "FAIL the welcome page under $other differs from zh in $pixels pixels (codepage_${other}_difference.png)"
      status=1
    fi
  done
  exit $status
fi

tag=$3
. "$(dirname "$0")/app_lib.sh"
# The run must really have the system it is about.
got_locale=$("$run" "$apptools/app_driver.exe" locale </dev/null 2>/dev/null | tr -d '\r')
case $tag in
  zh) want_locale='936 0804' game='X:\游戏\沃梅尔' typed='X:\游戏\自选' far='한글' desk='바탕' ;;
  en) want_locale='1252 0409' game='X:\Spiele\Vörmel' typed='X:\Spiele\Wählen' far='游戏' desk='桌面' ;;
  zhen) want_locale='936 0409' game='X:\游戏\沃梅尔' typed='X:\游戏\自选' far='한글' desk='바탕' ;;
esac
if [ "$got_locale" = "$want_locale" ]; then
  pass "$tag: system code page and user locale $got_locale"
else
  fail "$tag: system code page and user locale '$got_locale', wanted '$want_locale'"
  exit 1
fi

pack_installer inst "$(cat <<'JSON'
{
    "installName": "Vormel",
    "installFolder": "vormelplay",
    "welcomeText": "欢迎来到沃梅尔世界",
    "userLicense": {"url": "X:\\协议\\打开.exe", "desc": "用户协议"},
    "installerInRes": true,
    "options": [
        {"name": "高清", "desc": "高清画质", "type": "option", "checked": true},
        {"name": "桌面", "desc": "桌面快捷方式", "type": "task", "checked": true}
    ],
    "neededSpace": 1
}
JSON
)" with-seams
mkdir -p "$work/协议"
cp "$apptools/app_driver.exe" "$work/协议/打开.exe"

# Presses "完成安装" until the installer ends (bounded); its exit code.
finish() { # name, pid, title
  if ! click_finish "$2" "$3"; then
    fail "$1: the finish button did not end the installer"
    WINEPREFIX=$prefix wineserver -k </dev/null >/dev/null 2>&1
  fi
  wait "$2"
}
# Waits (bounded, for a loaded machine) for the setup program's record; 1 if
# it never came.
record_of() { timeout 90 bash -c "until [ -s '$work/$1.rec' ]; do sleep 0.1; done"; }

# Title and boxes.
"$run" 'X:\inst.exe' /path 'X:\games\cp' </dev/null &
pid=$!
title=$(driver wait 'Vormel' 30000)
if [ "$title" != 'Vormel安装' ]; then
  fail "$tag: window title '$title', wanted 'Vormel安装'"
else
  pause; shot "codepage_${tag}_welcome"
  driver click 'Vormel安装' 145 414
  if timeout 15 bash -c "until [ -s '$work/协议/打开.exe.txt' ]; do sleep 0.1; done"; then
    pass "$tag: the licence link opened '$(cat "$work/协议/打开.exe.txt")'"
  else
    fail "$tag: the licence link opened nothing"
  fi
  # The close button asks first; the box is read and confirmed.
  "$run" "$support/msgbox_driver.exe" 'X:\close.box' 30000 inst.exe &
  boxer=$!
  driver click 'Vormel安装' 637 15
  wait $boxer
  got=$(tr -d '\r' <"$work/close.box" 2>/dev/null | paste -sd '|')
  [ "$got" = '提示|真的要退出安装吗？' ] && pass "$tag: title and box '$got'" ||
    fail "$tag: exit box '$got', wanted '提示|真的要退出安装吗？'"
fi
timeout 30 tail --pid=$pid -f /dev/null
if kill -0 $pid 2>/dev/null; then
  fail "$tag: the installer did not end after the confirmation"
  WINEPREFIX=$prefix wineserver -k </dev/null >/dev/null 2>&1
fi
wait $pid
settle 30

# Progress, through a parent installer's window.
parent='父安装器'
"$run" "$apptools/app_driver.exe" parent "$parent" 60000 'X:\parent.txt' </dev/null &
parent_pid=$!
if [ "$(driver wait "$parent" 30000)" != "$parent" ]; then
  fail "$tag progress: the parent window did not show"
else
  "$run" 'X:\inst.exe' /path "$game" -notify_wnd "$parent" -fake_record 'X:\progress.rec' </dev/null &
  pid=$!
  if [ "$(driver wait 'Vormel安装' 60000)" != 'Vormel安装' ]; then
    fail "$tag progress: no window"
  else
    driver enter 'Vormel安装'
    title=$(driver longer 'Vormel安装' 30000)
    record_of progress || fail "$tag progress: the setup did not run"
    timeout 30 tail --pid=$parent_pid -f /dev/null
    got=$(tr -d '\r' <"$work/parent.txt" 2>/dev/null | paste -sd ',')
    if [ "$got" = '50 100,100 100' ]; then
      pass "$tag progress: the setup's progress came through the install page to the parent"
    else
      fail "$tag progress: the parent got '$got', wanted '50 100,100 100' (setup told -notify_wnd '$(rec_value "$work/progress.rec" -notify_wnd)', window '$title')"
    fi
    [ "$(rec_value "$work/progress.rec" -installPath)" = "$game" ] ||
      fail "$tag progress: setup got path '$(rec_value "$work/progress.rec" -installPath)', wanted '$game'"
    [ "$(rec_value "$work/progress.rec" -高清)" = true ] && grep -qxF '/MERGETASKS=桌面,runafterinstall' \
      <(tr -d '\r' <"$work/progress.rec") && pass "$tag progress: option and task names intact" ||
      fail "$tag progress: option and task switches: $(tr -d '\r' <"$work/progress.rec" | paste -sd ' ')"
    finish "$tag progress" $pid "$title"
    rc=$?
    [ $rc -eq 0 ] || fail "$tag progress: exit $rc"
  fi
fi
kill $parent_pid 2>/dev/null
wait $parent_pid 2>/dev/null
settle 30

# The elevated relaunch.
timeout 60 "$run" 'X:\inst-seams.exe' -ondrel_pretend_unelevated /verysilent /path "$game" -fake_record 'X:\relaunch.rec' \
  </dev/null
rc=$?
settle 60
got=$(rec_value "$work/relaunch.rec" -installPath)
if [ $rc -ne 0 ]; then fail "$tag relaunch: first process exit $rc"
elif [ "$got" != "$game" ]; then fail "$tag relaunch: setup got path '$got', wanted '$game'"
else pass "$tag relaunch: setup got '$got'"; fi

# The custom road: the path box shows the path and takes typing; a typed
# folder is where the setup goes.
custom_case() { # name, typed folder ('' types one character after the shown path), wanted path
  local name=$1 typed=$2 want=$3 game_exe
  game_exe="$(host "$want")/Trolen.exe"
  mkdir -p "$(dirname "$game_exe")"
  cp "$apptools/app_driver.exe" "$game_exe"
  "$run" 'X:\inst.exe' /path "$game" -fake_record "X:\\$name.rec" </dev/null &
  local pid=$!
  if [ "$(driver wait 'Vormel安装' 60000)" != 'Vormel安装' ]; then fail "$tag $name: no window"; return; fi
  driver click 'Vormel安装' 586 415
  local shown
  for _ in $(seq 50); do
    shown=$(driver edittext 'Vormel安装')
    [ -n "$shown" ] && break
    sleep 0.1
  done
  if [ -z "$typed" ]; then
    [ "$shown" = "$game" ] && pass "$tag $name: the box shows '$shown'" ||
      fail "$tag $name: the box shows '$shown', wanted '$game'"
    driver type 'Vormel安装' 2
  else
    driver settext 'Vormel安装' "$typed"
  fi
  pause; shot "codepage_${tag}_${name}"
  driver enter 'Vormel安装'
  local title; title=$(driver longer 'Vormel安装' 15000)
  if [[ ! $title =~ ^Vormel安装[0-9]+$ ]]; then
    fail "$tag $name: the setup did not start (box '$(driver edittext 'Vormel安装')')"
    WINEPREFIX=$prefix wineserver -k </dev/null >/dev/null 2>&1
    wait $pid
    return
  fi
  record_of "$name" || fail "$tag $name: the setup did not run"
  local got; got=$(rec_value "$work/$name.rec" -installPath)
  [ "$got" = "$want" ] && pass "$tag $name: setup got '$got'" || fail "$tag $name: setup got '$got', wanted '$want'"
  finish "$tag $name" $pid "$title"
  local rc=$?
  [ $rc -eq 0 ] || fail "$tag $name: exit $rc"
  settle 30
  local started; started=$(cat "$game_exe.txt" 2>/dev/null)
  [ "$started" = "$want\Trolen.exe" ] && pass "$tag $name: the finish page started '$started'" ||
    fail "$tag $name: the finish page started '$started', wanted '$want\Trolen.exe'"
}
custom_case shown_path '' "${game}2"
custom_case typed_path "$typed" "$typed"
settle 30

# What comes in from outside is checked where it enters. A "/path" or
# "-installPath" that cannot be the install path (relative, UNC, what the
# quoting rules leave of a parent's "X:\games\My Game\" -lang zh, too long
# for the game's files) ends the run with a box that names it and exit code
# 100: no setup runs and the registry keeps nothing.
refused_path() { # name, box text before the value, value, args...
  local name=$1 text=$2 value=$3 out boxes code
  shift 3
  driver regclear
  out=$("$run" "$support/msgbox_driver.exe" run 60000 'X:\inst.exe' "$@" -fake_record "X:\\$name.rec" </dev/null \
    2>/dev/null | tr -d '\r')
  boxes=$(grep '^BOX' <<<"$out" | cut -f2- | tr '\t' '|' | paste -sd ';')
  code=$(sed -n 's/^EXIT\t//p' <<<"$out")
  if [ "$boxes" != "错误|$text$value|error" ]; then fail "$tag $name: boxes '$boxes', wanted '错误|$text$value|error'"
  elif [ "$code" != 100 ]; then fail "$tag $name: exit '$code', wanted 100"
  elif [ -e "$work/$name.rec" ]; then fail "$tag $name: the setup ran"
  elif driver regvalue >/dev/null; then fail "$tag $name: the registry keeps '$(driver regvalue)'"
  else pass "$tag $name: refused with a box naming '$value', exit 100"; fi
  settle 30
}
invalid='安装路径无效，请使用以盘符开头的完整路径（例如D:\Games\MyGame），且不含 / * ? < > | "：'
too_long=$(printf 'X:\\%s' "$(printf 'a%.0s' $(seq 215))")
refused_path relative_path "$invalid" 'games\rel' /verysilent /path 'games\rel'
refused_path unc_path "$invalid" '\\server\share\games' /path '\\server\share\games'
refused_path quote_swallowed "$invalid" 'X:\games\My Game" -lang zh' /verysilent /path 'X:\games\My Game" -lang zh'
refused_path relative_install_path "$invalid" "games\\$far" -installPath "games\\$far"
refused_path long_path '安装路径过长，最多218个字符：' "${too_long}b" /verysilent /path "${too_long}b"
# The longest path that is taken: the setup gets it.
mkdir -p "$(host "$too_long")"
timeout 90 "$run" 'X:\inst.exe' /verysilent /path "$too_long" -fake_record 'X:\longest.rec' </dev/null
rc=$?
got=$(rec_value "$work/longest.rec" -installPath)
[ $rc -eq 0 ] && [ "$got" = "$too_long" ] && pass "$tag longest_path: ${#too_long} characters installed" ||
  fail "$tag longest_path: exit $rc, setup got '$got'"
settle 30

# The registry value is a folder only as a drive-absolute REG_SZ, or a
# REG_EXPAND_SZ once expanded; a REG_DWORD is passed over for the default.
driver regdword 0x3A58 || fail "$tag registry: the REG_DWORD was not written"
timeout 90 "$run" 'X:\inst.exe' /verysilent -fake_record 'X:\reg_dword.rec' </dev/null
got=$(rec_value "$work/reg_dword.rec" -installPath)
[[ $got =~ ^[A-Z]:\\Program\ Files\\vormelplay$ ]] && pass "$tag reg_dword: passed over, the setup got '$got'" ||
  fail "$tag reg_dword: the setup got '$got', wanted the default folder"
settle 30
driver regexpand "%SystemDrive%\\expanded\\$far" || fail "$tag registry: the REG_EXPAND_SZ was not written"
timeout 90 "$run" 'X:\inst.exe' /verysilent -fake_record 'X:\reg_expand.rec' </dev/null
got=$(rec_value "$work/reg_expand.rec" -installPath)
[ "$got" = "C:\\expanded\\$far" ] && pass "$tag reg_expand: expanded to '$got'" ||
  fail "$tag reg_expand: the setup got '$got', wanted 'C:\\expanded\\$far'"
settle 30
driver regexpand 'games\rel' || fail "$tag registry: the REG_EXPAND_SZ was not written"
timeout 90 "$run" 'X:\inst.exe' /verysilent -fake_record 'X:\reg_relative.rec' </dev/null
got=$(rec_value "$work/reg_relative.rec" -installPath)
[[ $got =~ ^[A-Z]:\\Program\ Files\\vormelplay$ ]] && pass "$tag reg_relative: passed over, the setup got '$got'" ||
  fail "$tag reg_relative: the setup got '$got', wanted the default folder"
settle 30
driver regclear

# A GBK character whose second byte is 0x5C (誠 D5 5C, 運 DF 5C) is one
# character of the configuration: its folder and option names arrive whole.
pack_installer gbk "$(cat <<'JSON'
{
    "installName": "Vormel",
    "installFolder": "誠",
    "welcomeText": "運",
    "installerInRes": true,
    "options": [{"name": "運", "desc": "錦", "type": "option", "checked": true}],
    "neededSpace": 1
}
JSON
)"
timeout 90 "$run" 'X:\gbk.exe' /verysilent -fake_record 'X:\gbk.rec' </dev/null
rc=$?
got=$(rec_value "$work/gbk.rec" -installPath)
if [ $rc -ne 0 ]; then fail "$tag gbk_trail_backslash: exit $rc"
elif [[ ! $got =~ ^[A-Z]:\\Program\ Files\\誠$ ]]; then fail "$tag gbk_trail_backslash: the setup got '$got'"
elif [ "$(rec_value "$work/gbk.rec" -運)" != true ]; then fail "$tag gbk_trail_backslash: option: $(tr -d '\r' <"$work/gbk.rec" | paste -sd ' ')"
else pass "$tag gbk_trail_backslash: installed into '$got' with the option -運"; fi
settle 30
driver regclear

# Far paths. One installer whose name carries a spreader code, with a
# Chinese folder name and channel.
pack_installer chan.77.dl2 "$(cat <<'JSON'
{
    "installName": "Vormel",
    "installFolder": "我的游戏",
    "promoteChannel": "渠道7",
    "installerInRes": true,
    "options": [],
    "neededSpace": 1
}
JSON
)"
# The Linux path of any Windows path of the prefix.
win_host() { echo "$(readlink -f "$prefix/dosdevices/$(echo "${1:0:1}" | tr A-Z a-z):")/$(echo "${1:3}" | tr '\\' /)"; }
# The game where the finish page will start it.
place_game() { mkdir -p "$(win_host "$1")" && cp "$apptools/app_driver.exe" "$(win_host "$1")/Trolen.exe"; }
# After a run that installed into PATH: the setup was told it, the channel
# files are there with their bytes, the registry value reads back as it and
# the finish page started the game there.
installed_into() { # name, path
  local name=$1 path=$2 data got
  data="$(win_host "$2")/Trolen_Data/StreamingAssets"
  got=$(rec_value "$work/$name.rec" -installPath)
  [ "$got" = "$path" ] && pass "$tag $name: setup got '$got'" || fail "$tag $name: setup got '$got', wanted '$path'"
  if cmp -s "$data/channel.txt" <(printf '渠道7' | iconv -f utf-8 -t gbk) && [ "$(cat "$data/spreader.txt" 2>/dev/null)" = 77 ]; then
    pass "$tag $name: channel files written there"
  else
    fail "$tag $name: channel files in '$data': $(ls "$data" 2>&1 | paste -sd ' ')"
  fi
  got=$(driver regvalue)
  [ "$got" = "$path" ] && pass "$tag $name: registry value '$got'" || fail "$tag $name: registry value '$got', wanted '$path'"
  got=$(cat "$(win_host "$path")/Trolen.exe.txt" 2>/dev/null)
  [ "$got" = "$path\Trolen.exe" ] && pass "$tag $name: the finish page started '$got'" ||
    fail "$tag $name: the finish page started '$got', wanted '$path\Trolen.exe'"
}
# Runs X:\chan.77.dl2.exe with ARGS to its end: ROAD is "one-key" (Enter on
# the welcome page), "custom" (the path box as proposed), "browse" (the
# folder the browser proposes, taken with Enter) or a folder typed into the
# box. Keeps what the box showed in NAME.shown.
run_chan() { # name, road, args...
  local name=$1 road=$2 pid title shown=
  shift 2
  "$run" 'X:\chan.77.dl2.exe' "$@" -fake_record "X:\\$name.rec" </dev/null &
  pid=$!
  if [ "$(driver wait 'Vormel安装' 60000)" != 'Vormel安装' ]; then
    fail "$tag $name: no window"; WINEPREFIX=$prefix wineserver -k </dev/null >/dev/null 2>&1; wait $pid; return
  fi
  if [ "$road" != one-key ]; then
    driver click 'Vormel安装' 586 415
    for _ in $(seq 50); do
      shown=$(driver edittext 'Vormel安装')
      [ -n "$shown" ] && break
      sleep 0.1
    done
    if [ "$road" = browse ]; then
      driver click 'Vormel安装' 493 202 # "浏览"
      "$run" "$support/dialog_driver.exe" keys 30000 e >/dev/null || fail "$tag $name: the browser did not close"
      for _ in $(seq 50); do
        [ "$(driver edittext 'Vormel安装')" != "$shown" ] && break
        sleep 0.1
      done
      shown=$(driver edittext 'Vormel安装')
    fi
    echo "$shown" >"$work/$name.shown"
    case $road in
      custom | browse) place_game "$shown" ;;
      *) driver settext 'Vormel安装' "$road" ;;
    esac
  fi
  driver enter 'Vormel安装'
  title=$(driver longer 'Vormel安装' 30000)
  if [[ ! $title =~ ^Vormel安装[0-9]+$ ]]; then
    fail "$tag $name: the setup did not start (box '$(driver edittext 'Vormel安装')')"
    WINEPREFIX=$prefix wineserver -k </dev/null >/dev/null 2>&1; wait $pid; return
  fi
  record_of "$name" || fail "$tag $name: the setup did not run"
  finish "$tag $name" $pid "$title" || fail "$tag $name: exit $?"
  settle 30
}

driver regclear
run_chan folder custom
shown=$(cat "$work/folder.shown" 2>/dev/null)
if [[ $shown =~ ^[A-Z]:\\Program\ Files\\我的游戏$ ]]; then
  pass "$tag folder: the box shows '$shown'"
  installed_into folder "$shown"
  [ -d "$(win_host "$shown")" ] && [ "$(basename "$(win_host "$shown")")" = 我的游戏 ] ||
    fail "$tag folder: no game folder named 我的游戏"
else
  fail "$tag folder: the box shows '$shown', wanted the Program Files folder and 我的游戏"
fi

place_game "X:\\games\\$far"
run_chan far_path one-key /path "X:\\games\\$far"
installed_into far_path "X:\\games\\$far"
run_chan far_next custom
got=$(cat "$work/far_next.shown" 2>/dev/null)
[ "$got" = "X:\\games\\$far" ] && pass "$tag far_next: the next run proposes '$got'" ||
  fail "$tag far_next: the next run proposes '$got', wanted 'X:\\games\\$far'"

place_game "X:\\passed\\$far"
run_chan far_install_path one-key /path 'X:\games\cp' -installPath "X:\\passed\\$far"
installed_into far_install_path "X:\\passed\\$far"

place_game "X:\\typed\\$far"
run_chan far_typed "X:\\typed\\$far"
installed_into far_typed "X:\\typed\\$far"

# The folder browser starts on the Desktop, here a far folder; Enter takes it.
desk_win="C:\\users\\root\\$desk"
mkdir -p "$(win_host "$desk_win")"
shell_folders() { # the Desktop's folder
  "$run" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' /v Desktop \
    /t REG_EXPAND_SZ /d "$1" /f </dev/null >/dev/null 2>&1 &&
    "$run" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' /v Desktop /d "$1" /f \
      </dev/null >/dev/null 2>&1 && settle 30
}
shell_folders "$desk_win" || fail "$tag far_browsed: the Desktop was not moved"
run_chan far_browsed browse
got=$(cat "$work/far_browsed.shown" 2>/dev/null)
if [ "$got" = "$desk_win\\我的游戏" ]; then
  pass "$tag far_browsed: the browser's folder shows as '$got'"
  installed_into far_browsed "$got"
else
  fail "$tag far_browsed: the box shows '$got' after the browser, wanted '$desk_win\\我的游戏'"
fi
shell_folders 'C:\users\root\Desktop'

# The temporary folder is the user's, from the registry, read when the
# wineserver starts; put back afterwards.
temp_win="C:\\users\\root\\Temp\\$far"
mkdir -p "$(win_host "$temp_win")"
driver settemp "$temp_win" && settle 30
place_game "X:\\temp\\$far"
run_chan far_temp one-key /path "X:\\temp\\$far"
installed_into far_temp "X:\\temp\\$far"
left=$(find "$(win_host "$temp_win")" -mindepth 2 -maxdepth 2 -regextype egrep -regex '.*/Tavi-[0-9a-f]{16}' | head -3)
if [ ! -s "$work/far_temp.rec" ]; then fail "$tag far_temp: the embedded setup did not run"
elif [ ! -d "$(win_host "$temp_win")/Tavi_Temp" ]; then fail "$tag far_temp: nothing was made in '$temp_win'"
elif [ -n "$left" ]; then fail "$tag far_temp: the private folder stayed: $left"
else pass "$tag far_temp: the setup ran from '$temp_win' and its folder is gone"; fi
driver settemp 'C:\users\root\Temp' && settle 30
exit $status
