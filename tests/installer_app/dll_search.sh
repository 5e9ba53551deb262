#!/usr/bin/env bash
# No planted DLL runs. A DLL that leaves a marker when it is loaded lies
# beside the packer in a publisher's folder and beside the packed installer
# in a downloads folder, under the name of every DLL they load by name that
# is not a known system DLL: the delay-loaded gdiplus, comctl32 and winhttp,
# and uxtheme, which comctl32 loads at run time. Wine is told to prefer a file
# beside the program for those names (native first), as Windows searches.
# The packer packs, the installer installs (embedded setup: windowed to the
# finish page and silent; downloaded over WinHTTP from nginx on 127.0.0.1,
# silent), and no marker appears. Every DLL the two programs import the
# ordinary way is a known system DLL, which Windows never takes from the
# program's folder (read with python3-pefile).
set -uo pipefail
. "$(dirname "$0")/app_lib.sh"
. "$src/tests/download/servers.sh"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy
trap 'stop_servers; cleanup' EXIT

# Not version, windowscodecs or propsys: Wine's own user32 imports version.dll,
# its gdiplus delay-loads windowscodecs.dll, which imports propsys.dll, and
# Wine's loader resolves its DLLs' imports with the program's folder first,
# whatever the program asked for (measured). On Windows user32 is a known
# DLL, and the search limited at start also holds for what system DLLs load.
names=(gdiplus comctl32 winhttp uxtheme)
overrides="mscoree,mshtml=;$(IFS=,; echo "${names[*]}")=n,b"
plant() { for n in "${names[@]}"; do cp "$apptools/planted.dll" "$1/$n.dll"; done; }
markers() { (cd "$1" && ls -- *.loaded 2>/dev/null | paste -sd' '); }
# Runs a program of the prefix with the planted names native first.
planted=(env "WINEDLLOVERRIDES=$overrides" wine)

# The static imports, against the DLLs that are known system DLLs on every
# Windows from 7 on.
known=" advapi32 clbcatq comdlg32 gdi32 imagehlp imm32 kernel32 msctf msvcrt normaliz nsi ole32 oleaut32 psapi
  rpcrt4 sechost setupapi shell32 shlwapi user32 wldap32 ws2_32 "
for exe in "$bin/packer/Ondrelpack.exe" "$bin/installer/Ondrel.exe"; do
  imports=$(/usr/bin/python3 -c '
import pefile, sys
pe = pefile.PE(sys.argv[1], fast_load=True)
pe.parse_data_directories([pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"]])
for e in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []):
    print(e.dll.decode().lower().removesuffix(".dll"))' "$exe")
  unknown=$(for i in $imports; do [[ $known == *" $i "* ]] || echo "$i"; done | paste -sd' ')
  [ -n "$imports" ] && [ -z "$unknown" ] && pass "${exe##*/}: imports only known system DLLs" ||
    fail "${exe##*/}: imports ${unknown:-nothing} the ordinary way"
done

# The packer in a publisher's folder.
pub=$work/pub
mkdir -p "$pub/data"
cp "$bin/packer/Ondrelpack.exe" "$pub/"
cp "$bin/installer/Ondrel.exe" "$tools/fake_setup.exe" "$pub/data/"
mv "$pub/data/fake_setup.exe" "$pub/data/setup.exe"
iconv -f utf-8 -t gbk "$src/tests/installer_app/app_config.json" >"$pub/data/config.json"
plant "$pub"
out=$(cd "$pub" && "${planted[@]}" "$support/msgbox_driver.exe" run 120000 'X:\pub\Ondrelpack.exe' 2>&1 </dev/null |
  tr -d '\r')
if [ -n "$(markers "$pub")" ]; then fail "packer: loaded $(markers "$pub")"
elif ! grep -qx $'EXIT\t0' <<<"$out" || grep -q '^BOX' <<<"$out" || [ ! -s "$pub/output/setup.exe" ]; then
  fail "packer: $(paste -sd' ' <<<"$out")"
else pass "packer: packed, no planted DLL loaded"; fi

# The packed installer in a downloads folder.
dl=$work/dl
mkdir -p "$dl"
cp "$pub/output/setup.exe" "$dl/Vormel.exe"
plant "$dl"
"${planted[@]}" 'X:\dl\Vormel.exe' /path 'X:\games\planted' -fake_record 'X:\windowed.rec' &
pid=$!
if [ "$(driver wait 'Vormel安装' 30000)" = 'Vormel安装' ]; then
  pause; shot planted_welcome
  driver enter 'Vormel安装'
  title=$(driver longer 'Vormel安装' 30000)
  click_finish $pid "$title"
fi
timeout 30 tail --pid=$pid -f /dev/null
if kill -0 $pid 2>/dev/null; then fail "windowed: the installer did not end"; wineserver -k; fi
wait $pid; rc=$?
settle 30
if [ -n "$(markers "$dl")" ]; then fail "windowed: loaded $(markers "$dl")"
elif [ $rc -ne 0 ] || [ ! -s "$work/windowed.rec" ]; then fail "windowed: exit $rc, setup ran: $(ls "$work/windowed.rec" 2>&1)"
else pass "windowed: installed to the finish page, no planted DLL loaded"; fi

timeout 60 "${planted[@]}" 'X:\dl\Vormel.exe' /verysilent /path 'X:\games\planted' -fake_record 'X:\silent.rec'
rc=$?
settle 30
if [ -n "$(markers "$dl")" ]; then fail "silent: loaded $(markers "$dl")"
elif [ $rc -ne 0 ] || [ ! -s "$work/silent.rec" ]; then fail "silent: exit $rc"
else pass "silent: installed, no planted DLL loaded"; fi

# The update road: WinHTTP is loaded for the download.
serve_test_package
pack_installer dl/Update "$src/tests/installer_app/download_config.json" without-setup \
  main="$src/tests/installer_app/notify_main.lua"
ONDREL_TEST_NOTIFY="http://127.0.0.1:$NGINX_PORT/package.exe|$md5|$size" timeout 120 \
  "${planted[@]}" 'X:\dl\Update.exe' /verysilent -fake_record 'X:\update.rec' -installPath 'X:\games\dl'
rc=$?
settle 30
if [ -n "$(markers "$dl")" ]; then fail "update: loaded $(markers "$dl")"
elif [ $rc -ne 0 ] || [ ! -s "$work/update.rec" ]; then fail "update: exit $rc"
elif ! grep -q '^/package.exe ' "$NGINX_LOG"; then fail "update: nothing was downloaded"
else pass "update: downloaded and installed, no planted DLL loaded"; fi
exit $status
