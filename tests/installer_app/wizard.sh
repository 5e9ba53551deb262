#!/usr/bin/env bash
# The wizard of a packed installer with fake_setup embedded, driven with
# posted keys and clicks: Enter on the welcome page does nothing while the
# licence box is clear; once ticked it installs to the default path and
# reaches the finish page, whose button ends the installer with 0;
# the custom road (option page, Enter there) installs to the folder shown.
# While the setup runs the window's title is the install name, "安装" and
# digits only. Screenshots of every page are kept as artefacts.
set -uo pipefail
. "$(dirname "$0")/app_lib.sh"

pack_installer inst "$src/tests/installer_app/app_config.json"

wizard_case() { # name, path the setup must get, forward steps...
  local name=$1 path=$2; shift 2
  rm -f "$work/$name.rec"
  "$run" 'X:\inst.exe' /path 'X:\games\onekey' -fake_record "X:\\$name.rec" &
  local pid=$!
  if [ "$(driver wait 'Vormel安装' 30000)" != 'Vormel安装' ]; then fail "$name: no window"; return; fi
  pause; shot "${name}_welcome"
  for step in "$@"; do
    case $step in
      enter) driver enter 'Vormel安装' ;;
      # With the licence box cleared, Enter must not start the setup (which
      # would put digits into the title within a few hundred milliseconds).
      unticked_enter)
        driver click 'Vormel安装' 38 414
        driver enter 'Vormel安装'
        "$run" "$apptools/app_driver.exe" nolonger 'Vormel安装' 3000 >/dev/null ||
          fail "$name: Enter installed with the licence box clear"
        driver click 'Vormel安装' 38 414 ;;
      custom) driver click 'Vormel安装' 586 415 ;;
      path) driver settext 'Vormel安装' "$custom_path" || fail "$name: no path box"; pause; shot "${name}_options" ;;
    esac
  done
  # The title gets its digits when the setup starts.
  local title; title=$(driver longer 'Vormel安装' 30000)
  [[ $title =~ ^Vormel安装[0-9]+$ ]] || fail "$name: title during the setup '$title'"
  # fake_setup writes its record before it posts its progress and ends.
  timeout 30 bash -c "until [ -s '$work/$name.rec' ]; do sleep 0.1; done" || fail "$name: the setup did not run"
  grep -A1 -x -- -installPath "$work/$name.rec" | tr -d '\r' | tail -1 | grep -qxF "$path" ||
    fail "$name: setup got path '$(grep -A1 -x -- -installPath "$work/$name.rec")', wanted '$path'"
  [ "$(rec_value "$work/$name.rec" -silentInstall)" = false ] ||
    fail "$name: a windowed install told the setup -silentInstall '$(rec_value "$work/$name.rec" -silentInstall)'"
  pause; shot "${name}_finish"
  # "完成安装" at (241, 406), 177 x 43.
  local rc=1
  if ! click_finish $pid "$title"; then
    fail "$name: the finish button did not end the installer"
    WINEPREFIX=$prefix wineserver -k </dev/null >/dev/null 2>&1
  fi
  wait $pid; rc=$?
  [ $rc -eq 0 ] && pass "$name: installed to '$path', finish page ended with 0" || fail "$name: exit $rc"
  settle 30
}
# The default path is the one "/path" gave; the custom road installs where
# the path box says.
custom_path='X:\games\custom'
wizard_case one_key 'X:\games\onekey' unticked_enter enter
wizard_case custom "$custom_path" custom path enter
exit $status
