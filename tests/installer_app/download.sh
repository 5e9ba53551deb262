#!/usr/bin/env bash
# The update road against nginx on 127.0.0.1, in a packed installer whose
# MAIN.LUA answers at once with the package in ONDREL_TEST_NOTIFY: Enter on
# the welcome page starts the query; the package (fake_setup) is downloaded
# into C:\troleninstall\setup.exe, checked and run up to the finish page; an answer whose MD5 does not match (upper case never
# does) deletes the file and its sidecar and ends with 1 after the damaged
# message; a failed download and an empty answer show their messages and
# restart the installer without arguments (exit 1). A silent installer with
# nothing embedded takes the same road without a window.
set -uo pipefail
. "$(dirname "$0")/app_lib.sh"
. "$src/tests/download/servers.sh"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy
trap 'stop_servers; cleanup' EXIT

mkdir -p "$work/www"
cp "$tools/fake_setup.exe" "$work/www/package.exe"
start_nginx "$work/nginx" "$work/www" || exit 1
base="http://127.0.0.1:$NGINX_PORT"
md5=$(md5sum "$work/www/package.exe" | cut -d' ' -f1)
size=$(stat -c %s "$work/www/package.exe")
folder=$("$run" winepath -u 'C:\troleninstall' 2>/dev/null | tr -d '\r')
folder=${folder%/}
cp "$bin/installer/Ondrel.exe" "$work/inst.exe"
iconv -f utf-8 -t gbk "$src/tests/installer_app/download_config.json" >"$work/config.json"
cp "$src/tests/installer_app/notify_main.lua" "$work/main.lua"
"$run" "$tools/update_resource.exe" 'X:\inst.exe' CONFIG.JSON 'X:\config.json' || fail "pack config"
"$run" "$apptools/put_resource.exe" 'X:\inst.exe' 1057 MAIN.LUA 'X:\main.lua' || fail "pack script"
driver() { "$run" "$apptools/app_driver.exe" "$@" | tr -d '\r'; }

case_run() { # name, notify answer, expected exit, expected box prefix ('' for none)
  local name=$1 answer=$2 want=$3 wantbox=$4
  rm -f "$work/$name.rec" "$work/$name.box"
  restarted=
  local driver=
  if [ -n "$wantbox" ]; then
    "$run" "$tools/msgbox_driver.exe" "X:\\$name.box" 60000 inst.exe &
    driver=$!
  fi
  ONDREL_TEST_NOTIFY=$answer "$run" 'X:\inst.exe' -fake_record "X:\\$name.rec" -installPath 'X:\games\dl' &
  local pid=$!
  if [ "$(driver wait 'Vormel安装' 30000)" != 'Vormel安装' ]; then fail "$name: no window"; fi
  driver enter 'Vormel安装'
  if [ -z "$wantbox" ]; then
    # Through the setup to the finish page, whose button ends the installer.
    local title; title=$(driver longer 'Vormel安装' 60000)
    for _ in $(seq 20); do
      driver click "$title" 329 427
      timeout 3 tail --pid=$pid -f /dev/null && break
    done
  fi
  timeout 60 tail --pid=$pid -f /dev/null
  if kill -0 $pid 2>/dev/null; then fail "$name: the installer did not end"; wineserver -k; fi
  wait $pid; rc=$?
  [ -n "$driver" ] && wait "$driver"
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

if case_run match "$base/package.exe|$md5|$size" 0 ''; then
  if ! cmp -s "$folder/setup.exe" "$work/www/package.exe"; then fail "match: downloaded file differs"
  elif [ ! -s "$work/match.rec" ]; then fail "match: the downloaded setup did not run"
  elif [ "$(cat "$folder/setup.exe.info")" != "$size$md5" ]; then fail "match: sidecar '$(cat "$folder/setup.exe.info")'"
  else pass "match: downloaded, checked, run"; fi
fi
rm -rf "$folder"
# The install wrote X:\games\dl as the install path: from now on the default
# path, and so the download folder, is on drive X:.
folder=$work/troleninstall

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

upper=$(echo "$md5" | tr a-f A-F)
if case_run damaged "$base/package.exe|$upper|$size" 1 '出错了|下载的文件损坏了！请重新打开安装程序，再试一次。'; then
  if [ -e "$folder/setup.exe" ] || [ -e "$folder/setup.exe.info" ]; then fail "damaged: files left behind"
  elif [ -e "$work/damaged.rec" ]; then fail "damaged: the package ran"
  elif ! grep -q "Hash expected = $upper" "$work/damaged.box" || ! grep -q "Hash caled    = $md5" "$work/damaged.box" ||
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
exit $status
