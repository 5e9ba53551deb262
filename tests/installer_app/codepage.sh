#!/usr/bin/env bash
# The wizard on a Western Windows: run once with the system code page 936
# and once with 1252, the welcome page's screenshots are the same picture
# (its drawn, measured and GDI+ texts, Chinese in the configuration too),
# the window's title and the exit confirmation's texts are the same Chinese.
# Each run has a prefix copy and wineserver of its own, started in its locale.
set -uo pipefail
if [ "${2:-}" != --capture ]; then
  artefacts=${1:?usage: codepage.sh ARTEFACT_DIR}
  mkdir -p "$artefacts"
  status=0
  for loc in zh_CN.UTF-8 en_US.UTF-8; do
    ONDREL_WINE_LOCALE=$loc bash "$0" "$artefacts" --capture "${loc%%_*}" || status=1
  done
  [ $status -eq 0 ] || exit 1
  pixels=$(compare -metric AE "$artefacts/codepage_zh_welcome.png" "$artefacts/codepage_en_welcome.png" \
    "$artefacts/codepage_difference.png" 2>&1)
  if [ "$pixels" = 0 ]; then
    echo "ok   the welcome page under 1252 is the picture it is under 936"
  else
    echo "FAIL the welcome page under 1252 differs from 936 in $pixels pixels (codepage_difference.png)"
    status=1
  fi
  exit $status
fi

tag=$3
. "$(dirname "$0")/app_lib.sh"
# The run must really have the system code page it is about.
acp=$("$run" "$apptools/app_driver.exe" codepage </dev/null 2>/dev/null | tr -dc 0-9)
case $tag:$acp in
  zh:936 | en:1252) pass "$tag: system code page $acp" ;;
  *) fail "$tag: system code page '$acp'"; exit 1 ;;
esac

cp "$bin/installer/Ondrel.exe" "$work/inst.exe"
iconv -f utf-8 -t gbk >"$work/config.json" <<'JSON'
{
    "installName": "Vormel",
    "installFolder": "vormelplay",
    "welcomeText": "欢迎来到沃梅尔世界",
    "userLicense": {"url": "https://example.com/license", "desc": "用户协议"},
    "installerInRes": true,
    "options": [],
    "neededSpace": 1
}
JSON
"$run" "$tools/update_resource.exe" 'X:\inst.exe' CONFIG.JSON 'X:\config.json' || { fail "$tag: pack config"; exit 1; }

"$run" 'X:\inst.exe' /path 'X:\games\cp' </dev/null &
pid=$!
title=$(driver wait 'Vormel' 30000)
if [ "$title" != 'Vormel安装' ]; then
  fail "$tag: window title '$title', wanted 'Vormel安装'"
else
  pause; shot "codepage_${tag}_welcome"
  # The close button asks first; the box is read and confirmed.
  "$run" "$tools/msgbox_driver.exe" 'X:\close.box' 30000 inst.exe &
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
exit $status
