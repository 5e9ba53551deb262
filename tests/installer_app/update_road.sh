#!/usr/bin/env bash
# The update road of installers packed with Ondrelpack, with their real
# embedded MAIN.LUA, against the test update server and nginx on 127.0.0.1.
# The loopback template was built with the update server set to 127.0.0.1
# and a port of this build tree's own. Enter on the welcome page starts the
# query; an answer with the package (fake_setup) leads through the download,
# the check and the setup to the finish page, and the query has let go of the
# server before the finish page is left; an answer without a package shows
# its message and restarts the installer; a server that keeps sending after
# its answer loses the connection and the installer's memory stays flat. The
# template built with the default setting asks the default host and port.
# Usage: update_road.sh ARTEFACT_DIR LOOPBACK_TEMPLATE PORT HOST_SETTING PORT_SETTING
set -uo pipefail
. "$(dirname "$0")/app_lib.sh"
. "$src/tests/download/servers.sh"
loopback=${2:?} port=${3:?} setting_host=${4:?} setting_port=${5:?}
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy
trap 'stop_update_server; stop_servers; cleanup' EXIT

# update_server MODE: the one behaviour on the loopback template's port.
update_server() { start_update_server "$port" "$1" "$base/package.exe|$md5|$size" 240; }
# Until an install has recorded X:\games\road, the package goes to drive C:.
serve_test_package
memory() { "$run" "$apptools/memory_probe.exe" 'Vormel安装' | tr -d '\r'; }

# run_case NAME [box]: starts X:\NAME.exe and waits for its welcome page;
# with "box", the message box that is to come is answered and kept in
# NAME.box. Sets pid.
run_case() {
  local name=$1
  rm -f "$work/$name.rec" "$work/$name.box"
  boxdriver=
  if [ "${2:-}" = box ]; then
    "$run" "$support/msgbox_driver.exe" "X:\\$name.box" 60000 "$name.exe" >/dev/null &
    boxdriver=$!
  fi
  ONDREL_LOG_FILE="X:\\$name.log" "$run" "X:\\$name.exe" -fake_record "X:\\$name.rec" \
    -installPath 'X:\games\road' &
  pid=$!
  [ "$(driver wait 'Vormel安装' 30000)" = 'Vormel安装' ] || fail "$name: no window"
}

# finish_case NAME WANT_EXIT: waits (bounded) for the installer's end; a
# restarted installer's window is closed. Sets rc and restarted.
finish_case() {
  local name=$1 want=$2
  timeout 60 tail --pid="$pid" -f /dev/null
  if kill -0 "$pid" 2>/dev/null; then fail "$name: the installer did not end"; wineserver -k; fi
  wait "$pid"; rc=$?
  restarted=
  if [ "$(driver wait 'Vormel安装' 5000)" = 'Vormel安装' ]; then
    restarted=yes
    driver close 'Vormel安装' 5000
  fi
  [ -n "$boxdriver" ] && wait "$boxdriver"
  settle 30
  [ "$rc" -eq "$want" ] || { fail "$name: exit $rc, wanted $want"; return 1; }
}


# The query has let go of the server: it logged the hang-up (bounded wait).
server_saw_close() {
  for _ in $(seq 50); do
    grep -q "^$1 closed" "$work/us.log" && return 0
    sleep 0.1
  done
  return 1
}

pack_with_packer road "$loopback" || { fail "packing the loopback template: $(cat "$work/pack-road/pack.out")"; exit 1; }

# One key, the package from the update server, to the finish page.
if update_server package; then
  run_case road
  driver enter 'Vormel安装'
  title=$(driver longer 'Vormel安装' 60000)
  # The setup has started: the answer is in, so the connection must be gone
  # while the installer still runs.
  server_saw_close package; kept=$?
  click_finish "$pid" "$title"
  if finish_case road 0; then
    wanted="package heartbeat session=1 bytes=15020604
package get_update_info session=2 phone_plat=2 client_version=1.0.0.1 res_version=1.0.0.1 login_channel=test
package closed"
    if [ $kept -ne 0 ]; then fail "road: the installer kept its connection to the update server"
    elif [ "$(cat "$work/us.log")" != "$wanted" ]; then fail "road: server log '$(cat "$work/us.log")'"
    elif ! grep -q '^/package.exe 200' "$NGINX_LOG"; then fail "road: nginx log '$(cat "$NGINX_LOG")'"
    elif ! cmp -s "$folder/setup.exe" "$work/www/package.exe"; then fail "road: downloaded file differs"
    elif [ ! -s "$work/road.rec" ]; then fail "road: the downloaded setup did not run"
    elif [ -n "$restarted" ]; then fail "road: the installer restarted"
    else pass "road: query, download, check, setup, finish page, connection closed"; fi
  fi
fi
rm -rf "$folder"

# The server's answer names no package.
if update_server noattach; then
  run_case road box
  driver enter 'Vormel安装'
  if finish_case road 1; then
    got=$(tr -d '\r' <"$work/road.box" 2>/dev/null | paste -sd '|')
    if [ "$got" != '提示|服务器出错了！请稍后再试。' ]; then fail "no package: box '$got'"
    elif [ -z "$restarted" ]; then fail "no package: no restart"
    elif ! grep -q '^noattach get_update_info session=2' "$work/us.log"; then fail "no package: server log '$(cat "$work/us.log")'"
    elif [ -e "$folder/setup.exe" ]; then fail "no package: something was downloaded"
    else pass "no package: message, restart"; fi
  fi
fi

# A server that answers and then sends on as fast as it can.
if update_server flood; then
  run_case road
  before=$(memory)
  driver enter 'Vormel安装'
  title=$(driver longer 'Vormel安装' 60000)
  pause; pause
  early=$(memory)
  pause; pause
  late=$(memory)
  server_saw_close flood; kept=$?
  click_finish "$pid" "$title"
  if finish_case road 0; then
    sent=$(sed -n 's/^flood closed after \([0-9]*\) bytes$/\1/p' "$work/us.log")
    echo "flood: working set KiB before $before, after the answer $early and $late; server sent ${sent:-?} bytes"
    if [ $kept -ne 0 ]; then fail "flood: the installer kept its connection to the update server"
    elif [ -z "$before" ] || [ -z "$early" ] || [ -z "$late" ]; then fail "flood: no memory reading"
    elif [ $((late - before)) -gt 65536 ] || [ $((late - early)) -gt 8192 ]; then fail "flood: memory grew"
    elif [ -z "$sent" ] || [ "$sent" -gt $((64 << 20)) ]; then fail "flood: the server sent ${sent:-?} bytes"
    elif [ ! -s "$work/road.rec" ]; then fail "flood: the downloaded setup did not run"
    else pass "flood: connection lost after its answer, memory flat"; fi
  fi
fi
rm -rf "$folder"
stop_update_server

# The template as built with the update-server setting: its query asks that
# host and port. Only the default placeholder is asked here (it resolves to
# nothing), so that no test goes past this machine.
if [ "$setting_host" = update.example.com ]; then
  if pack_with_packer default "$bin/installer/Ondrel.exe"; then
    run_case default box
    driver enter 'Vormel安装'
    if finish_case default 1; then
      log=$(tr -d '\r' <"$work/default.log" 2>/dev/null)
      got=$(tr -d '\r' <"$work/default.box" 2>/dev/null | paste -sd '|')
      if ! grep -qF "[lua] connecting...	$setting_host	$setting_port" <<<"$log"; then fail "default: log '$log'"
      elif ! grep -qF '[lua] connect failed!' <<<"$log"; then fail "default: no failed connect in '$log'"
      elif [ "$got" != '提示|服务器出错了！请稍后再试。' ]; then fail "default: box '$got'"
      else pass "default: asks $setting_host:$setting_port, no package"; fi
    fi
  else
    fail "packing the template: $(cat "$work/pack-default/pack.out")"
  fi
else
  echo "skip default: the build asks $setting_host, not a loopback test server"
fi
exit $status
