#!/usr/bin/env bash
# Prepares a Wine prefix for the tests once: Chinese font replacements, no
# crash dialog, unmanaged X windows. A ready prefix is left alone.
set -euo pipefail
prefix=${1:?usage: wineprefix.sh PREFIX}
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$prefix/.ondrel-ready" ] && exit 0
export WINEPREFIX=$prefix
. "$here/wine-env.sh"
mkdir -p "$prefix"
# Every stream on /dev/null: the services that the first process starts
# inherit them and would keep a caller's pipe open.
wine wineboot -i </dev/null >/dev/null 2>&1 || true
wineserver -w || true
# A wine process started while the previous one's wineserver is going away
# can fail to connect: each value gets a few tries.
reg() {
  local try
  for try in 1 2 3 4 5; do
    wine reg add "$@" /f </dev/null >/dev/null 2>&1 && return 0
    wineserver -w || true
    sleep 1
  done
  echo "wineprefix: could not set $1 $3 in $prefix" >&2
  return 1
}
fonts='HKCU\Software\Wine\Fonts\Replacements'
for face in "微软雅黑" "Microsoft YaHei" "Microsoft YaHei UI" "宋体" "SimSun" "新宋体" "NSimSun" \
            "黑体" "SimHei" "Tahoma" "Arial" "Segoe UI" "MS Shell Dlg" "MS Shell Dlg 2"; do
  reg "$fonts" /v "$face" /t REG_SZ /d "WenQuanYi Micro Hei"
done
reg 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
reg 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N
reg 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N
wineserver -w || true
if [ ! -f "$prefix/system.reg" ] || ! grep -q ShowCrashDialog "$prefix/user.reg"; then
  echo "wineprefix: $prefix was not set up" >&2
  exit 1
fi
touch "$prefix/.ondrel-ready"
