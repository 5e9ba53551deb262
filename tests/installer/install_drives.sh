#!/usr/bin/env bash
# The drive choice on real drives: a copy of the test prefix gets fixed drives
# made of tmpfs mounts of chosen sizes, an optical drive and a network Z:
# larger than any of them; the install path is the one the rules give. Needs
# root for the mounts. The checks run in a child bounded well below the
# suite's time-out (which kills without a trap), so that the mounts and the
# prefix copy are always undone here.
set -uo pipefail
bin=${ONDREL_BINARY_DIR:?}
tools="$bin/tests/installer"

if [ "${1:-}" != --checks ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: the tmpfs drives need root"
    exit 77
  fi
  work=$(mktemp -d)
  cleanup() {
    WINEPREFIX="$work/prefix" timeout 30 wineserver -k </dev/null >/dev/null 2>&1
    for m in "$work"/mnt/*; do mountpoint -q "$m" && umount -l "$m"; done
    rm -rf "$work"
  }
  trap cleanup EXIT
  limit=200
  timeout $limit bash "$0" --checks "$work"
  rc=$?
  [ $rc -eq 124 ] && echo "FAIL: the checks took longer than $limit s"
  exit $rc
fi

work=$2
prefix="$work/prefix"
cp -a "${ONDREL_PREFIX_SNAPSHOT:-$bin/wineprefix}" "$prefix" || exit 1
export WINEPREFIX=$prefix ONDREL_WINEPREFIX=$prefix
. "${ONDREL_SOURCE_DIR:?}/tools/wine-env.sh"

drive() { # letter, tmpfs size in GB
  mkdir -p "$work/mnt/$1"
  mount -t tmpfs -o "size=${2}g" tmpfs "$work/mnt/$1" || exit 1
  ln -sfn "$work/mnt/$1" "$prefix/dosdevices/$1:"
}
# C: is the host's disk under the prefix copy: every other drive is larger.
c=$(df --output=avail -BG "$prefix" | tail -1 | tr -dc 0-9)
drive d $((c + 100))
drive e $((c + 200))
drive f $((c + 200))   # ties with E:, which comes first
drive g $((c + 400))   # optical
drive z $((c + 900))   # network, the largest of all
# The programs and the work folder are reached through drives of their own.
ln -sfn "$tools" "$prefix/dosdevices/y:"
ln -sfn "$work" "$prefix/dosdevices/x:"

q() { "$@" </dev/null >/dev/null 2>&1; }
regdrives='HKLM\Software\Wine\Drives'
q timeout 60 wine reg add "$regdrives" /v g: /d cdrom /f
for l in x y z; do q timeout 60 wine reg add "$regdrives" /v $l: /d network /f; done
q timeout 60 wineserver -k
# Services of the copy start with every stream on /dev/null (see PLATFORM.md).
q wineserver -p
q timeout 60 wine cmd /c exit

status=0
expect() { # name, expected default path, program
  local name=$1 want=$2 prog=$3 out
  out=$(cd "$tools" && timeout 60 "$bin/wine-run" "$prog" </dev/null 2>/dev/null | tr -d '\r')
  local want_out; want_out=$(printf 'default=%s\ninstall=%s' "$want" "$want")
  if [ "$out" != "$want_out" ]; then
    echo "FAIL $name: got '$out', wanted '$want_out'"
    status=1
  else
    echo "ok   $name: $want"
  fi
}

# The template needs 1000 MB, so twice that in GB.
expect most_free 'E:\Program Files\vormelplay' 'Y:\install_path_probe.exe'

printf '{"neededSpace": 1e9, "options": null}' >"$work/big.json"
cp "$tools/install_path_probe.exe" "$work/probe_big.exe"
q timeout 60 "$bin/wine-run" "$bin/tests/support/put_resource.exe" 'X:\probe_big.exe' CONFIG.JSON 'X:\big.json'
expect nothing_large_enough 'C:\Program Files\vormelplay' 'X:\probe_big.exe'

q timeout 60 wine reg add 'HKCU\Software//tavitrolen//install' /v installPath /d 'D:\Games\vormelplay' /f
expect stored_path 'D:\Games\vormelplay' 'Y:\install_path_probe.exe'
q timeout 60 wine reg add 'HKCU\Software//tavitrolen//install' /v installPath /d '' /f
expect empty_stored_path 'E:\Program Files\vormelplay' 'Y:\install_path_probe.exe'
q timeout 60 wine reg delete 'HKCU\Software//tavitrolen//install' /f

# Ondrel.exe itself reads its embedded configuration and measures the drives
# from the Program Files drive on; it then waits in its loop, so it is ended
# with the copy's wineserver.
log="$work/ondrel.log"
(cd "$tools" && ONDREL_LOG_FILE='X:\ondrel.log' timeout 60 "$bin/wine-run" "$bin/installer/Ondrel.exe" </dev/null >/dev/null 2>&1) &
runner=$!
# F: is the last fixed drive, so its line ends the scan's log.
for _ in $(seq 150); do
  grep -q '磁盘空间：F' "$log" 2>/dev/null && break
  sleep 0.2
done
q wineserver -k
wait $runner
if grep -q '^reading config' "$log" && grep -q '^系统PF 目录：C:\\Program Files$' "$log" &&
   grep -q "^磁盘空间：E: $((c + 200)).00\$" "$log" && ! grep -q '磁盘空间：[GZ]' "$log"; then
  echo "ok   Ondrel.exe: configuration read, fixed drives measured"
else
  echo "FAIL Ondrel.exe log:"; cat "$log" 2>/dev/null
  status=1
fi
exit $status
