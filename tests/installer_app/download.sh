#!/usr/bin/env bash
# The update road against nginx on 127.0.0.1: the script's answer names a
# package (fake_setup), which is downloaded into C:\troleninstall\setup.exe,
# checked and run; an answer whose MD5 does not match (upper case never
# does) deletes the file and its sidecar and ends with 1 after the damaged
# message; a failed download and an empty answer show their messages and
# restart the installer without arguments (exit 1).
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
probe="$apptools/updater_probe.exe"

case_run() { # name, notify spec, expected exit, expected box prefix ('' for none)
  local name=$1 spec=$2 want=$3 wantbox=$4
  rm -f "$work/$name.rec" "$work/$name.box" "$work/$name.mark"
  local driver=
  if [ -n "$wantbox" ]; then
    "$run" "$tools/msgbox_driver.exe" "X:\\$name.box" 60000 updater_probe.exe &
    driver=$!
  fi
  ONDREL_TEST_NOTIFY=$spec ONDREL_PROBE_RESTART_MARK="X:\\$name.mark" \
    timeout 120 "$run" "$probe" -fake_record "X:\\$name.rec" -installPath 'X:\games\dl' >"$work/$name.out"
  rc=$?
  [ -n "$driver" ] && wait "$driver"
  got=$(tr -d '\r' 2>/dev/null <"$work/$name.box" | paste -sd '|') 2>/dev/null
  settle 30
  if [ $rc -ne "$want" ]; then fail "$name: exit $rc, wanted $want ($(tr -d '\r' <"$work/$name.out"))"; return 1; fi
  if [ "${got:0:${#wantbox}}" != "$wantbox" ]; then fail "$name: box '$got', wanted '$wantbox...'"; return 1; fi
  return 0
}

if case_run match "$base/package.exe|$md5|$size" 0 ''; then
  if ! cmp -s "$folder/setup.exe" "$work/www/package.exe"; then fail "match: downloaded file differs"
  elif [ ! -s "$work/match.rec" ]; then fail "match: the downloaded setup did not run"
  elif ! grep -q "^state 5" "$work/match.out"; then fail "match: state $(cat "$work/match.out")"
  elif [ "$(cat "$folder/setup.exe.info")" != "$size$md5" ]; then fail "match: sidecar '$(cat "$folder/setup.exe.info")'"
  else pass "match: downloaded, checked, run"; fi
fi
rm -rf "$folder"

upper=$(echo "$md5" | tr a-f A-F)
if case_run damaged "$base/package.exe|$upper|$size" 1 '出错了|下载的文件损坏了！请重新打开安装程序，再试一次。'; then
  if [ -e "$folder/setup.exe" ] || [ -e "$folder/setup.exe.info" ]; then fail "damaged: files left behind"
  elif [ -e "$work/damaged.rec" ]; then fail "damaged: the package ran"
  elif ! grep -q "Hash expected = $upper" "$work/damaged.box" || ! grep -q "Hash caled    = $md5" "$work/damaged.box" ||
       ! grep -q "url = $base/package.exe" "$work/damaged.box"; then fail "damaged: box lines '$got'"
  elif [ -e "$work/damaged.mark" ]; then fail "damaged: the installer restarted"
  else pass "damaged: deleted, reported, exit 1, no restart"; fi
fi

for c in "missing|$base/missing.exe|$md5|$size|出错了|网络出现了问题！请再试一次。" \
         "no_package||$md5|$size|提示|服务器出错了！请稍后再试。"; do
  IFS='|' read -r name u m s cap text <<<"$c"
  if case_run "$name" "$u|$m|$s" 1 "$cap|$text"; then
    [ -e "$work/$name.mark" ] && pass "$name: '$text', restarted without arguments" ||
      fail "$name: no restart"
  fi
done
[ -e "$folder/setup.exe" ] && fail "missing: a file was kept from a 404"
exit $status
