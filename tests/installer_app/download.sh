#!/usr/bin/env bash
# The update road against nginx on 127.0.0.1, in a packed installer whose
# MAIN.LUA answers at once with the package in ONDREL_TEST_NOTIFY: Enter on
# the welcome page starts the query; the package (fake_setup) is downloaded
# into X:\troleninstall\setup.exe, checked and run up to the finish page; an
# MD5 in upper case is the same digest; an answer whose MD5 does not match
# deletes the file and its sidecar and ends with 1 after the damaged message;
# a failed download and an empty answer show their messages and restart the
# installer without arguments (exit 1), and a server whose file has another
# size than announced leaves no partial file behind. A silent installer with
# nothing embedded takes the same road without a window; an announcement
# with an impossible size or MD5 ends on the server's error with nothing
# written; a server that
# resets the connection is continued while the window keeps answering.
# While a package of 2 GiB is checked the window keeps answering, and
# closing it ends the check.
# The package runs from a private folder beside it that nobody else can move
# or remove, held so that nobody else can write or delete it while the setup
# program, opening its own file in each of the usual ways, reads it; on a
# drive without access lists it runs from a copy under the temporary folder.
# With "large" as second argument: packages of 2 GiB and more (sparse on the
# server) download whole in one run instead.
set -uo pipefail
. "$(dirname "$0")/app_lib.sh"
. "$src/tests/download/servers.sh"
# What the prefix's Tavi_Temp held before these runs (other tests of the
# same build may have left entries in the prefix this one copies).
tavi=$("$run" winepath -u 'C:\users\root\Temp\Tavi_Temp' 2>/dev/null | tr -d '\r')
tavi=${tavi%/}
tavi_before=$(ls -A "$tavi" 2>/dev/null)
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy
trap 'stop_servers; cleanup' EXIT

serve_test_package
start_odd_server "$work/odd" "$work/www/package.exe" || exit 1
pack_installer inst "$src/tests/installer_app/download_config.json" without-setup \
  main="$src/tests/installer_app/notify_main.lua" with-seams

# PROBE=1: the window is sent a message every 10 ms from the Enter until the
# setup runs or the window goes (answers in $work/$name.probe). FINISH_MS: how
# long the road to the finish page may take. CASE_ARGS: more arguments. INST:
# the installer (inst, or inst-seams for the test build).
case_run() { # name, notify answer, expected exit, expected box prefix ('' for none)
  local name=$1 answer=$2 want=$3 wantbox=$4 prober=''
  probe_rc=0
  rm -f "$work/$name.rec" "$work/$name.box"
  restarted=
  local driver=
  if [ -n "$wantbox" ]; then
    "$run" "$support/msgbox_driver.exe" "X:\\$name.box" 60000 "${INST:-inst}.exe" &
    driver=$!
  fi
  ONDREL_TEST_NOTIFY=$answer "$run" "X:\\${INST:-inst}.exe" -fake_record "X:\\$name.rec" -installPath 'X:\games\dl' \
    ${CASE_ARGS:-} &
  local pid=$!
  if [ "$(driver wait 'Vormel安装' 60000)" != 'Vormel安装' ]; then fail "$name: no window"; fi
  if [ -n "${PROBE:-}" ]; then
    driver answers 'Vormel安装' 120000 >"$work/$name.probe" &
    prober=$!
  fi
  driver enter 'Vormel安装'
  if [ -z "$wantbox" ]; then
    # Through the setup to the finish page, whose button ends the installer.
    local title; title=$(driver longer 'Vormel安装' "${FINISH_MS:-60000}")
    click_finish $pid "$title"
  fi
  timeout 60 tail --pid=$pid -f /dev/null
  if kill -0 $pid 2>/dev/null; then fail "$name: the installer did not end"; wineserver -k; fi
  wait $pid; rc=$?
  [ -n "$driver" ] && wait "$driver"
  if [ -n "$prober" ]; then wait "$prober"; probe_rc=$?; fi
  got=$(tr -d '\r' 2>/dev/null <"$work/$name.box" | paste -sd '|') 2>/dev/null
  # A restarted installer shows its welcome page again.
  if [ "$(driver wait 'Vormel安装' 5000)" = 'Vormel安装' ]; then
    restarted=yes
    driver close 'Vormel安装' 5000
  fi
  settle 30
  if [ $rc -ne "$want" ]; then fail "$name: exit $rc, wanted $want"; return 1; fi
  if [ "${got:0:${#wantbox}}" != "$wantbox" ]; then fail "$name: box '$got', wanted '$wantbox...'"; return 1; fi
  return 0
}

if [ "${2:-}" = large ]; then
  # Wine's WinHTTP ends every body at 2^31 - 1 bytes: the rest comes by
  # continuation requests within the same run. The packages are the test
  # setup program with a sparse tail, so the verified file also runs.
  : >"$NGINX_LOG"
  hashes=()
  for n in 2147483647 2147483648 2147483649 4294967297; do
    cp "$tools/fake_setup.exe" "$work/www/p$n.exe"
    truncate -s "$n" "$work/www/p$n.exe"
    md5sum "$work/www/p$n.exe" >"$work/www/p$n.md5" &
    hashes+=($!)
  done
  wait "${hashes[@]}"
  for n in 2147483647 2147483648 2147483649 4294967297; do
    m=$(cut -d' ' -f1 "$work/www/p$n.md5")
    if FINISH_MS=400000 case_run "p$n" "$base/p$n.exe|$m|$n" 0 ''; then
      log=$(grep "^/p$n.exe " "$NGINX_LOG" | cut -d' ' -f2- | paste -sd ',')
      # 2^31 - 1 comes whole; each further 2^31 - 1 bytes take one more request.
      want='200 -'
      [ "$n" -gt 2147483647 ] && want="$want,206 bytes=2147483647-"
      [ "$n" -gt 4294967294 ] && want="$want,206 bytes=4294967294-"
      if [ ! -s "$work/p$n.rec" ]; then fail "p$n: the setup did not run"
      elif ! cmp -s "$folder/setup.exe" "$work/www/p$n.exe"; then fail "p$n: the downloaded file differs"
      elif [ "$log" != "$want" ]; then fail "p$n: requests '$log', wanted '$want'"
      else pass "p$n: whole in one run ($log), checked, run"; fi
    fi
    rm -rf "$folder" "$work/www/p$n.exe"
  done
  exit $status
fi

if case_run match "$base/package.exe|$md5|$size" 0 ''; then
  if ! cmp -s "$folder/setup.exe" "$work/www/package.exe"; then fail "match: downloaded file differs"
  elif [ ! -s "$work/match.rec" ]; then fail "match: the downloaded setup did not run"
  elif [ "$(cat "$folder/setup.exe.info")" != "$size$md5" ]; then fail "match: sidecar '$(cat "$folder/setup.exe.info")'"
  else pass "match: downloaded, checked, run"; fi
fi
rm -rf "$folder"

# The checked package runs from a folder of its own made beside it, new each
# run and gone afterwards, not from the download folder, where anybody may
# put a DLL beside it; what runs is byte for byte what was checked, and it is
# back in the download folder afterwards, so that the next run finds it
# complete and asks the server for nothing.
mkdir -p "$folder"
echo planted >"$folder/version.dll"
# While the setup program runs: what its folder holds; then it may end.
watch_setup() { # name
  timeout 60 bash -c "until [ -s '$work/$1.where' ]; do sleep 0.1; done" || return
  local dir; dir=$(tr -d '\r' <"$work/$1.where" | sed 's/\\[^\\]*$//; s/.*\\//')
  ls -A "$work/$dir" >"$work/$1.beside" 2>&1
  touch "$work/$1.go"
}
ran=
for name in own_folder own_folder_again; do
  rm -f "$work/$name".*
  : >"$NGINX_LOG"
  watch_setup $name &
  watcher=$!
  CASE_ARGS="-fake_where X:\\$name.where -fake_copy X:\\$name.copy -fake_until X:\\$name.go" \
    case_run $name "$base/package.exe|$md5|$size" 0 ''
  ok=$?
  wait $watcher
  [ $ok -eq 0 ] || continue
  where=$(tr -d '\r' <"$work/$name.where" 2>/dev/null)
  requests=$(grep -c '^/package.exe ' "$NGINX_LOG")
  [ $name = own_folder ] && want=1 || want=0
  if [[ ! $where =~ ^X:\\Tavi-[0-9a-f]{16}\\setup\.exe$ ]]; then
    fail "$name: the setup ran as '$where'"
  elif [ "$(cat "$work/$name.beside")" != setup.exe ]; then
    fail "$name: beside the setup program: $(paste -sd' ' "$work/$name.beside")"
  elif ! cmp -s "$work/$name.copy" "$work/www/package.exe"; then fail "$name: what ran is not the package"
  elif [ "$where" = "$ran" ]; then fail "$name: the same folder as the run before"
  elif [ -n "$(find "$folder" -mindepth 1 -type d)$(ls -d "$work"/Tavi-* 2>/dev/null)" ]; then
    fail "$name: left behind: $(find "$folder" -mindepth 1 -type d) $(ls -d "$work"/Tavi-* 2>/dev/null)"
  elif ! cmp -s "$folder/setup.exe" "$work/www/package.exe"; then fail "$name: the package is not back"
  elif [ "$requests" -ne $want ]; then fail "$name: $requests requests for the package, wanted $want"
  elif [ "$(cat "$folder/version.dll")" != planted ]; then fail "$name: the planted file was touched"
  else pass "$name: ran from ${where%\\*}, the package itself, folder gone, package back ($requests requests)"; fi
  ran=$where
done

# Self-extracting setup programs open their own file while they run: with
# FILE_SHARE_READ alone, sharing writing too, or with fopen. Each installs.
# While the setup runs nobody else can open the package for writing or with
# DELETE access, nor move or remove the folder it runs from, and the
# package has the private folder's access list, not the download folder's.
user=$("$run" "$apptools/access_probe.exe" 'C:\' | tr -d '\r' | sed -n 's/^user //p')
watch_held() { # name
  timeout 60 bash -c "until [ -s '$work/$1.where' ]; do sleep 0.1; done" || return
  local where; where=$(tr -d '\r' <"$work/$1.where")
  { "$run" "$apptools/tamper_probe.exe" file "$where"; "$run" "$apptools/tamper_probe.exe" folder "${where%\\*}"; } |
    tr -d '\r' | paste -sd' ' >"$work/$1.tamper"
  "$run" "$apptools/access_probe.exe" "$where" | tr -d '\r' | grep -v '^user ' >"$work/$1.list"
  stat -c %a "$("$run" winepath -u "$where" 2>/dev/null | tr -d '\r')" >"$work/$1.mode" 2>&1
  touch "$work/$1.go"
}
held_fault() { # name: what another process could do, or nothing
  local tamper others mode
  tamper=$(cat "$work/$1.tamper" 2>/dev/null)
  others=$(grep '^allow\|^deny\|^other' "$work/$1.list" 2>/dev/null |
    grep -v -e "^allow $user " -e '^allow S-1-5-18 ' -e '^allow S-1-5-32-544 ')
  mode=$(cat "$work/$1.mode" 2>/dev/null)
  if [ "$tamper" != 'write 32 delete 32 move 32 remove 32' ]; then echo "others could: '$tamper'"
  elif [ -z "$user" ] || ! grep -q "^allow $user 1f01ff " "$work/$1.list"; then
    echo "the user may not use the package: '$(paste -sd';' "$work/$1.list")'"
  elif [ -n "$others" ]; then echo "others in the package's access list: '$(echo "$others" | paste -sd';')'"
  elif [[ ! $mode =~ ^[0-7][0-7]0$ ]]; then echo "package's Unix mode '$mode'"
  fi
}
# Installs the package with the setup held until watch_held has looked at
# it; ARGS go to the installer before the test setup's own. 0 when installed.
held_run() { # name, args...
  local name=$1 ok watcher
  shift
  rm -f "$work/$name".*
  watch_held "$name" &
  watcher=$!
  CASE_ARGS="$* -fake_where X:\\$name.where -fake_copy X:\\$name.copy -fake_until X:\\$name.go" \
    case_run "$name" "$base/package.exe|$md5|$size" 0 ''
  ok=$?
  wait $watcher
  return $ok
}
for mode in read readwrite fopen; do
  name=open_$mode
  held_run $name -fake_open $mode || continue
  fault=$(held_fault $name)
  where=$(tr -d '\r' <"$work/$name.where" 2>/dev/null)
  if [[ ! $where =~ ^X:\\Tavi-[0-9a-f]{16}\\setup\.exe$ ]]; then
    fail "$name: the setup ran as '$where'"
  elif ! cmp -s "$work/$name.copy" "$work/www/package.exe"; then fail "$name: the setup did not read itself whole"
  elif [ -n "$fault" ]; then fail "$name: while it ran, $fault"
  elif ! cmp -s "$folder/setup.exe" "$work/www/package.exe"; then fail "$name: the package is not back"
  else pass "$name: installed; package and folder held ($(cat "$work/$name.tamper")), private list"; fi
done

# A download drive without access lists (as FAT32 or exFAT; the volume's
# flags say so through the test seam): the setup runs from a copy in a
# private folder under the system's temporary folder (the run is elevated),
# held as above; the copy and its folder are gone afterwards, the package
# stays where it was, and the seam reaches neither the setup nor its
# command line.
systemp=$("$run" winepath -u 'C:\windows\temp' 2>/dev/null | tr -d '\r')
systemp=${systemp%/}
name=no_acls
if INST=inst-seams held_run $name -ondrel_pretend_no_acls; then
  where=$(tr -d '\r' <"$work/$name.where" 2>/dev/null)
  tamper=$(cat "$work/$name.tamper" 2>/dev/null)
  left=$(find "$systemp" -mindepth 1 -maxdepth 1 -name 'Tavi-*' 2>/dev/null | paste -sd' ')
  if [[ ! $where =~ ^C:\\windows\\temp\\Tavi-[0-9a-f]{16}\\setup\.exe$ ]]; then
    fail "$name: the setup ran as '$where'"
  elif ! cmp -s "$work/$name.copy" "$work/www/package.exe"; then fail "$name: what ran is not the package"
  elif [ "$tamper" != 'write 32 delete 32 move 32 remove 32' ]; then fail "$name: while it ran, others could: '$tamper'"
  elif [ -n "$left" ]; then fail "$name: left behind: $left"
  elif ! cmp -s "$folder/setup.exe" "$work/www/package.exe"; then fail "$name: the package is not where it was"
  elif [ -n "$(find "$folder" -mindepth 1 -type d)" ]; then fail "$name: a folder in the download folder"
  elif grep -q ondrel "$work/$name.rec"; then fail "$name: the seam reached the setup: $(paste -sd' ' "$work/$name.rec")"
  else pass "$name: ran from a held copy in ${where%\\*}, copy gone, package in place"; fi
fi
# The template a publisher builds takes no test seam: the package moves.
name=published_seam
if held_run $name -ondrel_pretend_no_acls; then
  where=$(tr -d '\r' <"$work/$name.where" 2>/dev/null)
  [[ $where =~ ^X:\\Tavi-[0-9a-f]{16}\\setup\.exe$ ]] && pass "$name: the seam is ignored, ran from ${where%\\*}" ||
    fail "$name: the setup ran as '$where'"
fi
rm -rf "$folder"

# A download folder that others may change is neither followed nor written
# into, and what it holds is not used: one that everyone may write (Wine
# turns the mode bits into such a list) is moved aside untouched, and a
# folder is made in its place; a Unix link in its place (no reparse point
# under Wine, but its handle names its target) is left, and a folder of a
# name of its own is used beside it. Either way the package comes again and
# installs, and nothing behind the link changes.
for kind in world_writable linked; do
  name=untrusted_$kind
  rm -rf "$folder" "$folder"-* "$work/elsewhere"
  mkdir -p "$work/elsewhere"
  cp "$work/www/package.exe" "$work/elsewhere/setup.exe"
  printf '%s' "$size$md5" >"$work/elsewhere/setup.exe.info"
  if [ $kind = world_writable ]; then
    mv "$work/elsewhere" "$folder" && chmod 777 "$folder"
  else
    ln -s "$work/elsewhere" "$folder"
  fi
  : >"$NGINX_LOG"
  if case_run $name "$base/package.exe|$md5|$size" 0 ''; then
    requests=$(grep -c '^/package.exe ' "$NGINX_LOG")
    aside=$(ls -d "$folder"-* 2>/dev/null | head -1)
    if [ ! -s "$work/$name.rec" ]; then fail "$name: the setup did not run"
    elif [ "$requests" -ne 1 ]; then fail "$name: $requests requests, wanted 1 (the old package is not trusted)"
    elif [ -z "$aside" ]; then fail "$name: no folder beside '$folder': $(ls "$work" | paste -sd' ')"
    elif [ $kind = world_writable ] && { [ -L "$folder" ] || ! cmp -s "$aside/setup.exe" "$work/www/package.exe" ||
         ! cmp -s "$folder/setup.exe" "$work/www/package.exe"; }; then
      fail "$name: moved aside '$aside': $(ls "$aside" | paste -sd' '), new: $(ls "$folder" | paste -sd' ')"
    elif [ $kind = linked ] && { [ ! -L "$folder" ] || [ "$(ls "$work/elsewhere" | paste -sd' ')" != 'setup.exe setup.exe.info' ] ||
         ! cmp -s "$aside/setup.exe" "$work/www/package.exe"; }; then
      fail "$name: behind the link: $(ls "$work/elsewhere" | paste -sd' '), used: $(ls "$aside" | paste -sd' ')"
    else pass "$name: not used, $requests download into ${aside##*/} ($kind)"; fi
  fi
  rm -rf "$folder" "$folder"-* "$work/elsewhere"
done

# A link in the package's place, with a matching sidecar: a hard link (two
# names of one file) and a Unix symbolic link. The file it leads to is not
# changed, moved or deleted, and is never run.
for kind in hard symbolic; do
  name=package_$kind
  rm -rf "$folder" && mkdir -p "$folder"
  cp "$work/www/package.exe" "$work/victim.exe"
  if [ $kind = hard ]; then ln "$work/victim.exe" "$folder/setup.exe"; else ln -s "$work/victim.exe" "$folder/setup.exe"; fi
  printf '%s' "$size$md5" >"$folder/setup.exe.info"
  rm -f "$work/$name".*
  "$run" "$support/msgbox_driver.exe" "X:\\$name.box" 60000 inst.exe &
  bd=$!
  ONDREL_TEST_NOTIFY="$base/package.exe|$md5|$size" "$run" 'X:\inst.exe' -fake_record "X:\\$name.rec" \
    -fake_where "X:\\$name.where" -installPath 'X:\games\dl' &
  pid=$!
  [ "$(driver wait 'Vormel安装' 60000)" = 'Vormel安装' ] || fail "$name: no window"
  driver enter 'Vormel安装'
  # It installs (a fresh download) or ends on the box; either way it ends.
  title=$(driver longer 'Vormel安装' 20000) && click_finish $pid "$title"
  timeout 60 tail --pid=$pid -f /dev/null
  kill $bd 2>/dev/null; wait $bd 2>/dev/null
  wait $pid; rc=$?
  settle 30
  where=$(tr -d '\r' <"$work/$name.where" 2>/dev/null)
  if ! cmp -s "$work/victim.exe" "$work/www/package.exe"; then fail "$name: the linked file changed"
  elif [ "$(stat -c %h "$work/victim.exe")" -gt 2 ]; then fail "$name: more links to the file"
  elif [ -n "$(ls -d "$work"/Tavi-* 2>/dev/null)" ]; then fail "$name: left behind: $(ls -d "$work"/Tavi-*)"
  elif [ -n "$where" ] && [ "$(stat -c %i "$(host "$where" | sed 's/\r//')" 2>/dev/null)" = "$(stat -c %i "$work/victim.exe")" ]; then
    fail "$name: the linked file ran"
  else pass "$name: the linked file stays as it was (exit $rc)"; fi
  rm -f "$work/victim.exe"
done
rm -rf "$folder"

# While the start waits behind the exit box (✕ during the download, then
# 取消), nobody can rename the download folder or the setup's own folder
# (both held); from Linux, which Wine cannot stop, both are renamed and
# replaced by folders holding another program of the same name. That
# program never runs: the setup is created suspended, its image is not the
# held file, and it is ended unstarted; the run ends with the launch box.
name=swapped
rm -rf "$folder" "$work/$name".*
"$run" "$support/msgbox_driver.exe" "X:\\$name.box" 90000 inst.exe '无法启动' &
bd=$!
ONDREL_TEST_NOTIFY="$base/package.exe|$md5|$size" "$run" 'X:\inst.exe' -fake_record "X:\\$name.rec" \
  -installPath 'X:\games\dl' &
pid=$!
[ "$(driver wait 'Vormel安装' 60000)" = 'Vormel安装' ] || fail "$name: no window"
driver enter 'Vormel安装' 637 15
timeout 60 bash -c "until ls '$work'/Tavi-*/setup.exe >/dev/null 2>&1; do sleep 0.1; done" ||
  fail "$name: the package did not reach its folder"
own=$(ls -d "$work"/Tavi-* | head -1)
held=$({ "$run" "$apptools/tamper_probe.exe" folder 'X:\troleninstall'
         "$run" "$apptools/tamper_probe.exe" folder "X:\\${own##*/}"; } | tr -d '\r' | paste -sd' ')
mv "$folder" "$folder.old" && mkdir "$folder" && cp "$tools/fake_setup.exe" "$folder/setup.exe"
mv "$own" "$own.old" && mkdir "$own" && cp "$tools/fake_setup.exe" "$own/setup.exe"
"$run" "$support/dialog_driver.exe" keys 30000 te >/dev/null || fail "$name: the exit box did not close on 取消"
timeout 60 tail --pid=$pid -f /dev/null
if kill -0 $pid 2>/dev/null; then fail "$name: the installer did not end"; wineserver -k; fi
wait $pid; rc=$?
wait $bd
settle 30
box=$(tr -d '\r' 2>/dev/null <"$work/$name.box" | paste -sd '|')
if [ "$held" != 'move 32 remove 32 move 32 remove 32' ]; then fail "$name: the folders were not held: '$held'"
elif [ -e "$work/$name.rec" ]; then fail "$name: the planted program ran: $(paste -sd' ' "$work/$name.rec")"
elif [ $rc -ne 102 ] || [[ $box != 提示\|无法启动安装程序* ]]; then fail "$name: exit $rc, box '$box'"
else pass "$name: folders held ($held); swapped from Linux, the planted program never ran, 102 with '$box'"; fi
rm -rf "$folder" "$folder.old" "$work"/Tavi-*

# A run ended while the setup runs (every process of the prefix, as by a
# power cut) leaves the package in its own folder; the next run brings it
# back, asks the server for nothing, installs, and nothing of either run is
# left.
name=ended
rm -rf "$folder" "$work/$name".*
ONDREL_TEST_NOTIFY="$base/package.exe|$md5|$size" "$run" 'X:\inst.exe' -fake_where "X:\\$name.where" \
  -fake_until "X:\\$name.go" -installPath 'X:\games\dl' &
pid=$!
[ "$(driver wait 'Vormel安装' 60000)" = 'Vormel安装' ] || fail "$name: no window"
driver enter 'Vormel安装'
timeout 60 bash -c "until [ -s '$work/$name.where' ]; do sleep 0.1; done" || fail "$name: the setup did not start"
wineserver -k </dev/null >/dev/null 2>&1
wait $pid
settle 30
left=$(ls -d "$work"/Tavi-* 2>/dev/null | head -1)
if [ -z "$left" ] || ! cmp -s "$left/setup.exe" "$work/www/package.exe"; then
  fail "$name: the ended run left no package in its folder: '$left'"
else
  : >"$NGINX_LOG"
  if case_run ended_next "$base/package.exe|$md5|$size" 0 ''; then
    requests=$(grep -c '^/package.exe ' "$NGINX_LOG")
    if [ ! -s "$work/ended_next.rec" ]; then fail "ended_next: the setup did not run"
    elif [ "$requests" -ne 0 ]; then fail "ended_next: $requests requests for the package, wanted 0"
    elif [ -n "$(ls -d "$work"/Tavi-* 2>/dev/null)" ]; then fail "ended_next: left behind: $(ls -d "$work"/Tavi-*)"
    elif ! cmp -s "$folder/setup.exe" "$work/www/package.exe"; then fail "ended_next: the package is not back"
    else pass "ended_next: the ended run's package came back, no request, installed, nothing left"; fi
  fi
fi
rm -rf "$folder"

# Silent, with nothing embedded: the update road runs unseen and ends with 0.
"$run" "$apptools/app_driver.exe" absent 'Vormel' 8000 >"$work/silent.seen" &
watcher=$!
ONDREL_TEST_NOTIFY="$base/package.exe|$md5|$size" timeout 120 "$run" 'X:\inst.exe' /verysilent \
  -fake_record 'X:\silent.rec' -installPath 'X:\games\dl'
rc=$?
wait $watcher; seen=$?
settle 30
if [ $rc -ne 0 ]; then fail "silent: exit $rc"
elif [ $seen -ne 0 ]; then fail "silent: a window showed: $(cat "$work/silent.seen")"
elif [ ! -s "$work/silent.rec" ]; then fail "silent: the setup did not run"
elif ! cmp -s "$folder/setup.exe" "$work/www/package.exe"; then fail "silent: downloaded file differs"
else pass "silent: downloaded, checked, run, exit 0 without a window"; fi
rm -rf "$folder"

# A server that resets the connection after each third of the package: the
# window keeps answering through the continuations and their pauses, and
# the package installs in one run.
if PROBE=1 case_run reset_window "http://127.0.0.1:$ODD_PORT/reset/$((size / 3))|$md5|$size" 0 ''; then
  if [ $probe_rc -ne 0 ]; then fail "reset_window: the window did not answer: $(cat "$work/reset_window.probe")"
  elif [ ! -s "$work/reset_window.rec" ]; then fail "reset_window: the setup did not run"
  elif ! cmp -s "$folder/setup.exe" "$work/www/package.exe"; then fail "reset_window: downloaded file differs"
  elif [ "$(grep -c "^/reset/" "$ODD_LOG")" -lt 2 ]; then fail "reset_window: requests '$(cat "$ODD_LOG")'"
  else pass "reset_window: continued after each reset, window answering ($(cat "$work/reset_window.probe")), installed"; fi
fi
rm -rf "$folder"

upper=$(echo "$md5" | tr a-f A-F)
if case_run upper "$base/package.exe|$upper|$size" 0 ''; then
  [ -s "$work/upper.rec" ] && pass "upper: an upper-case MD5 is the same digest, installed" ||
    fail "upper: the downloaded setup did not run"
fi
rm -rf "$folder"

wrong=$(echo -n other | md5sum | cut -d' ' -f1)
if case_run damaged "$base/package.exe|$wrong|$size" 1 '出错了|下载的文件损坏了！请重新打开安装程序，再试一次。'; then
  if [ -e "$folder/setup.exe" ] || [ -e "$folder/setup.exe.info" ]; then fail "damaged: files left behind"
  elif [ -e "$work/damaged.rec" ]; then fail "damaged: the package ran"
  elif ! grep -q "Hash expected = $wrong" "$work/damaged.box" || ! grep -q "Hash caled    = $md5" "$work/damaged.box" ||
       ! grep -q "url = $base/package.exe" "$work/damaged.box"; then fail "damaged: box lines '$got'"
  elif [ -n "$restarted" ]; then fail "damaged: the installer restarted"
  else pass "damaged: deleted, reported, exit 1, no restart"; fi
fi

for c in "missing|$base/missing.exe|$md5|$size|出错了|网络出现了问题！请再试一次。" \
         "no_package||$md5|$size|提示|服务器出错了！请稍后再试。"; do
  IFS='|' read -r name u m s cap text <<<"$c"
  if case_run "$name" "$u|$m|$s" 1 "$cap|$text"; then
    [ -n "$restarted" ] && pass "$name: '$text', restarted without arguments" ||
      fail "$name: no restart"
  fi
done

# An impossible announcement is the server's error: nothing is asked for and
# nothing (not even the download folder) is left on disk.
for c in "size_zero|$md5|0" "size_float|$md5|1e6" "md5_short|${md5:0:31}|$size" "md5_not_hex|${md5:0:31}g|$size"; do
  IFS='|' read -r name m s <<<"$c"
  rm -rf "$folder"
  : >"$NGINX_LOG"
  if case_run "$name" "$base/package.exe|$m|$s" 1 '提示|服务器出错了！请稍后再试。'; then
    if [ -e "$folder" ]; then fail "$name: left on disk: $(find "$folder" | paste -sd' ')"
    elif grep -q '^/package.exe ' "$NGINX_LOG"; then fail "$name: the package was asked for"
    else pass "$name: the server's error, nothing asked for or written"; fi
  fi
done

# The HTTP server holds another size than announced: a resume that gets 416
# and a body longer than announced both end with the network message, and
# nothing of the file stays for the next run to trip on.
net='出错了|网络出现了问题！请再试一次。'
for c in "range416|$((size + 1000))|$size| 416 bytes=$size-" "longer|$((size - 1000))|| 200 -"; do
  IFS='|' read -r name announced partial answer <<<"$c"
  rm -rf "$folder"; mkdir -p "$folder"
  if [ -n "$partial" ]; then
    cp "$work/www/package.exe" "$folder/setup.exe"
    printf '%s' "$announced$md5" >"$folder/setup.exe.info"
  fi
  : >"$NGINX_LOG"
  if case_run "$name" "$base/package.exe|$md5|$announced" 1 "$net"; then
    if [ -e "$folder/setup.exe" ] || [ -e "$folder/setup.exe.info" ]; then fail "$name: files left behind"
    elif ! grep -q "^/package.exe$answer" "$NGINX_LOG"; then fail "$name: nginx log '$(cat "$NGINX_LOG")'"
    elif [ -z "$restarted" ]; then fail "$name: no restart"
    else pass "$name: network message, partial file and sidecar gone"; fi
  fi
done

# A complete package of 2 GiB from an earlier run (sparse here): no request,
# the check starts at once. The window answers throughout the check, and a
# mismatch still ends in the damaged message; closed during the check, the
# installer ends without starting the setup.
big=$((2 << 30))
place_big() {
  rm -rf "$folder"; mkdir -p "$folder"
  cp "$tools/fake_setup.exe" "$folder/setup.exe"
  truncate -s $big "$folder/setup.exe"
  printf '%s' "$big$1" >"$folder/setup.exe.info"
}
place_big x
bigmd5=$(md5sum "$folder/setup.exe" | cut -d' ' -f1)
place_big "$bigmd5"
if PROBE=1 case_run checking "$base/package.exe|$bigmd5|$big" 0 ''; then
  if [ $probe_rc -ne 0 ]; then fail "checking: the window did not answer: $(cat "$work/checking.probe")"
  elif [ ! -s "$work/checking.rec" ]; then fail "checking: the setup did not run"
  else pass "checking: 2 GiB checked, window answering ($(cat "$work/checking.probe")), installed"; fi
fi
# A download drive without access lists (the test build's seam): the 2 GiB
# are copied on a worker thread while the window answers, and the copy
# installs and goes.
place_big "$bigmd5"
systemp=$("$run" winepath -u 'C:\windows\temp' 2>/dev/null | tr -d '\r')
systemp=${systemp%/}
if INST=inst-seams PROBE=1 FINISH_MS=300000 CASE_ARGS=-ondrel_pretend_no_acls \
  case_run copying "$base/package.exe|$bigmd5|$big" 0 ''; then
  if [ $probe_rc -ne 0 ]; then fail "copying: the window did not answer: $(cat "$work/copying.probe")"
  elif [ ! -s "$work/copying.rec" ]; then fail "copying: the setup did not run"
  elif [ -n "$(ls -d "$systemp"/Tavi-* 2>/dev/null)" ]; then fail "copying: left behind: $(ls -d "$systemp"/Tavi-*)"
  else pass "copying: 2 GiB copied, window answering ($(cat "$work/copying.probe")), installed, copy gone"; fi
fi
place_big "$wrong"
if PROBE=1 case_run checking_damaged "$base/package.exe|$wrong|$big" 1 '出错了|下载的文件损坏了！请重新打开安装程序，再试一次。'; then
  if [ $probe_rc -ne 0 ]; then fail "checking_damaged: the window did not answer: $(cat "$work/checking_damaged.probe")"
  elif [ -e "$folder/setup.exe" ]; then fail "checking_damaged: the file stayed"
  elif [ -e "$work/checking_damaged.rec" ]; then fail "checking_damaged: the package ran"
  else pass "checking_damaged: window answering, damaged message, file gone"; fi
fi
place_big "$bigmd5"
rm -f "$work/closed.rec"
ONDREL_TEST_NOTIFY="$base/package.exe|$bigmd5|$big" "$run" 'X:\inst.exe' -fake_record 'X:\closed.rec' \
  -installPath 'X:\games\dl' 2>"$work/closed.err" &
pid=$!
if [ "$(driver wait 'Vormel安装' 30000)" = 'Vormel安装' ]; then
  driver enter 'Vormel安装'
  sleep 1 # the check of 2 GiB takes seconds
  driver close 'Vormel安装'
else
  fail "closed: no window"
fi
timeout 30 tail --pid=$pid -f /dev/null
if kill -0 $pid 2>/dev/null; then fail "closed: the installer did not end"; wineserver -k; fi
wait $pid; rc=$?
settle 30
if [ $rc -ne 0 ]; then fail "closed: exit $rc: $(head -c 400 "$work/closed.err")"
elif grep -q 'Unhandled\|backtrace' "$work/closed.err"; then fail "closed: crashed: $(head -c 400 "$work/closed.err")"
elif [ -e "$work/closed.rec" ]; then fail "closed: the setup ran"
else pass "closed during the check: ended with 0, no setup"; fi
# No run of the download road makes anything under the user's temporary
# folder.
added=$(comm -13 <(printf '%s\n' "$tavi_before" | sort) <(ls -A "$tavi" 2>/dev/null | sort) | paste -sd' ')
[ -z "$added" ] && pass "temp: nothing new under Tavi_Temp after all these runs" ||
  fail "temp: new under Tavi_Temp: $added"
exit $status
