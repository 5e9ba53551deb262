#!/usr/bin/env bash
# Packs fixture data folders under Wine and checks the packed installer with
# an independent reader (python3-pefile) and with the installer's own kind
# of lookup (FindResource by type and name).
. "$(dirname "$0")/pack_lib.sh"

echo "== full data folder, setup program named on the command line"
d=$work/full
new_folder "$d"
/usr/bin/python3 "$here/make_fixture.py" "$d/data" game_setup.exe >"$d/manifest.json"
# The template's own copies (language 2052) must lose to the packed ones.
for name in CONFIG.JSON SETUP.EXE LOGO; do
  echo "template's $name" >"$work/decoy"
  wrun "$put_resource" "$(winpath "$d/data/Ondrel.exe")" "$name" "$(winpath "$work/decoy")" 1056 2052
done
pack "$d" 'data\game_setup.exe' -outputdir out2
[ "$(cat "$d.run/code")" = 0 ] || fail "exit code $(cat "$d.run/code"), boxes: $(cat "$d.run/boxes")"
[ ! -s "$d.run/boxes" ] || fail "message boxes on success: $(cat "$d.run/boxes")"
[ ! -s "$d.run/stderr" ] || fail "standard error on success: $(cat "$d.run/stderr")"
[ "$(listing "$d/out2")" = game_setup.exe ] || fail "out2 holds: $(listing "$d/out2")"
out=$d/out2/game_setup.exe
/usr/bin/python3 "$here/check_pack.py" "$out" "$d/data/Ondrel.exe" "$d/manifest.json" \
  --version 1.0.0.52 --group || fail "independent reader"
checks=(CONFIG.JSON="$(winpath "$d/data/config.json")" SETUP.EXE="$(winpath "$d/data/game_setup.exe")"
  LOGO="$(winpath "$d/data/pics/logo.png")" logo="$(winpath "$d/data/pics/logo.png")")
for i in 0 1 2 3 4; do checks+=(CAROUSELPIC$i="$(winpath "$d/data/pics/pic$i.jpg")"); done
wrun "$lookup" check "$(winpath "$out")" "${checks[@]}" >"$d/lookup" || fail "lookup: $(cat "$d/lookup")"
wrun "$lookup" icons "$(winpath "$out")" >"$d/icons" || fail "icons: $(cat "$d/icons")"
[ "$(head -n1 "$d/icons" | tr -d '\r')" = "GROUP 3" ] || fail "icon group: $(cat "$d/icons")"
# Both programs carry their application manifest, the packed copy too.
/usr/bin/python3 "$here/check_manifest.py" "$out" "$d/Ondrelpack.exe" || fail "application manifest"

echo "== defaults: data/setup.exe into output, no version, the template's own icon"
d=$work/defaults
new_folder "$d"
head -c 100000 /dev/urandom >"$d/data/setup.exe"
cp "$ONDREL_SOURCE_DIR/installer/res/ondrel.ico" "$d/data/same.ico"
printf '{"neededSpace": 1, "options": [], "pics": [{"name": "icon", "path": "data/same.ico"}]}' \
  >"$d/data/config.json"
/usr/bin/python3 - "$d" >"$d/manifest.json" <<'PY'
import json, sys
d = sys.argv[1]
ico = open(f"{d}/data/same.ico", "rb").read()
out = []
for i in range(int.from_bytes(ico[4:6], "little")):
    e = ico[6 + 16 * i: 22 + 16 * i]
    size, offset = int.from_bytes(e[8:12], "little"), int.from_bytes(e[12:16], "little")
    open(f"{d}/img{i + 1}", "wb").write(ico[offset:offset + size])
    out.append([3, i + 1, f"{d}/img{i + 1}"])
out += [[1056, "CONFIG.JSON", f"{d}/data/config.json"], [1056, "SETUP.EXE", f"{d}/data/setup.exe"]]
json.dump(out, sys.stdout)
PY
pack "$d"
[ "$(cat "$d.run/code")" = 0 ] || fail "exit code $(cat "$d.run/code"), boxes: $(cat "$d.run/boxes")"
[ "$(listing "$d/output")" = setup.exe ] || fail "output holds: $(listing "$d/output")"
# Same images as the template: its group still names them, none is added.
/usr/bin/python3 "$here/check_pack.py" "$d/output/setup.exe" "$d/data/Ondrel.exe" "$d/manifest.json" \
  || fail "independent reader"
wrun "$lookup" icons "$(winpath "$d/output/setup.exe")" >"$d/icons" || fail "icons: $(cat "$d/icons")"

echo "== packing again replaces the earlier output; version parts of other kinds"
# Parts convert like the installer's integers and are cut to 16 bits; a
# missing fourth part is 0.
echo '{"neededSpace": 2, "options": null, "version": [65538, 5.7, true]}' >"$d/data/config.json"
printf '[[1056, "CONFIG.JSON", "%s"], [1056, "SETUP.EXE", "%s"]]' "$d/data/config.json" \
  "$d/data/setup.exe" >"$d/manifest2.json"
pack "$d"
[ "$(cat "$d.run/code")" = 0 ] || fail "second pack: exit code $(cat "$d.run/code")"
/usr/bin/python3 "$here/check_pack.py" "$d/output/setup.exe" "$d/data/Ondrel.exe" "$d/manifest2.json" \
  --version 2.5.1.0 || fail "independent reader, second pack"
[ "$(listing "$d/output")" = setup.exe ] || fail "output holds: $(listing "$d/output")"

echo "== a Chinese setup name, an icon without images; the packed installer reads its own configuration"
d=$work/named
new_folder "$d"
# "昞" is one GBK character whose trail byte is a backslash.
head -c 100000 /dev/urandom >"$d/data/昞.exe"
printf '\0\0\1\0\0\0' >"$d/data/empty.ico"
# A game of its own: the packed installer's title is its name, not the template's.
printf '{"installName": "星湖在线", "neededSpace": 1, "options": null,
  "pics": [{"name": "icon", "path": "data/empty.ico"}]}' | iconv -f utf-8 -t gbk >"$d/data/config.json"
printf '[[1056, "CONFIG.JSON", "%s"], [1056, "SETUP.EXE", "%s"]]' "$d/data/config.json" \
  "$d/data/昞.exe" >"$d/manifest.json"
pack "$d" 'data\昞.exe'
[ "$(cat "$d.run/code")" = 0 ] || fail "exit code $(cat "$d.run/code"), boxes: $(cat "$d.run/boxes")"
[ "$(listing "$d/output")" = 昞.exe ] || fail "output holds: $(listing "$d/output")"
out=$d/output/昞.exe
/usr/bin/python3 "$here/check_pack.py" "$out" "$d/data/Ondrel.exe" "$d/manifest.json" \
  || fail "independent reader"
# The template's group and images still make the icon.
wrun "$lookup" icons "$(winpath "$out")" >"$d/icons" || fail "icons: $(cat "$d/icons")"
app_driver=$ONDREL_BINARY_DIR/tests/installer_app/app_driver.exe
wrun "$driver" run 60000 "$(winpath "$out")" >"$d/installer.out" </dev/null 2>/dev/null &
installer=$!
title=$(wrun "$app_driver" wait '星湖在线' 30000 </dev/null | tr -d '\r') || true
[ "$title" = '星湖在线安装' ] || fail "packed installer: window title '$title', wanted '星湖在线安装'"
wrun "$app_driver" close '星湖在线安装' 5000 </dev/null || true
wait $installer || true
[ "$(tr -d '\r' <"$d/installer.out" | tr '\t' '|')" = 'EXIT|0' ] \
  || fail "packed installer: $(cat "$d/installer.out")"

echo "== the template's own configuration packs"
d=$work/template_config
new_folder "$d"
mkdir -p "$d/data/pics"
head -c 100000 /dev/urandom >"$d/data/setup.exe"
cp "$ONDREL_SOURCE_DIR/installer/res/config.json" "$d/data/config.json"
cp "$ONDREL_SOURCE_DIR/installer/res/ondrel.ico" "$d/data/pics/icon.ico"
for f in logo.png TaviCharacter.png logoText pic1.jpg pic2.jpg; do head -c 2000 /dev/urandom >"$d/data/pics/$f"; done
pack "$d"
[ "$(cat "$d.run/code")" = 0 ] || fail "template's configuration: exit code $(cat "$d.run/code"), boxes: $(cat "$d.run/boxes")"
[ "$(listing "$d/output")" = setup.exe ] || fail "template's configuration: output holds: $(listing "$d/output")"

echo "== names outside the system's code page: wide arguments, picture paths read from code page 936"
# Under 936 (Korean arguments) and under 1252 (Chinese picture paths too),
# in a prefix copy of its own with its own wineserver. 誠 is D5 5C in GBK.
names_case() { # tag
  local tag=$1 d=$work/names_$1
  new_folder "$d"
  head -c 100000 /dev/urandom >"$d/data/한글_setup.exe"
  head -c 3000 /dev/urandom >"$d/data/誠.png"
  head -c 3000 /dev/urandom >"$d/data/游戏.jpg"
  printf '{"neededSpace": 1, "options": null, "installFolder": "\xd5\x5c",
    "pics": [{"name": "logo", "path": "data/\xd5\x5c.png"}], "carouselPics": ["data/\xd3\xce\xcf\xb7.jpg"]}' \
    >"$d/data/config.json"
  pack "$d" 'data\한글_setup.exe' -outputdir '출력'
  if [ "$(cat "$d.run/code")" != 0 ] || [ -s "$d.run/boxes" ]; then
    fail "$tag names: exit code $(cat "$d.run/code"), boxes: $(cat "$d.run/boxes")"
    return
  fi
  [ "$(listing "$d/출력")" = 한글_setup.exe ] || fail "$tag names: 출력 holds: $(listing "$d/출력")"
  printf '[[1056, "CONFIG.JSON", "%s"], [1056, "SETUP.EXE", "%s"], [1056, "LOGO", "%s"], [1056, "CAROUSELPIC0", "%s"]]' \
    "$d/data/config.json" "$d/data/한글_setup.exe" "$d/data/誠.png" "$d/data/游戏.jpg" >"$d/manifest.json"
  /usr/bin/python3 "$here/check_pack.py" "$d/출력/한글_setup.exe" "$d/data/Ondrel.exe" "$d/manifest.json" ||
    fail "$tag names: independent reader"
}
names_case 936
western=$work/prefix1252
cp -a "${ONDREL_WINEPREFIX:-$ONDREL_BINARY_DIR/wineprefix}" "$western"
got=$(ONDREL_WINEPREFIX=$western ONDREL_WINE_LOCALE=en_US.UTF-8 wrun "$app_driver" locale </dev/null 2>/dev/null | tr -d '\r')
[ "$got" = '1252 0409' ] || fail "1252 names: the prefix's code page and locale are '$got'"
ONDREL_WINEPREFIX=$western ONDREL_WINE_LOCALE=en_US.UTF-8 names_case 1252
WINEPREFIX=$western timeout 30 wineserver -k </dev/null >/dev/null 2>&1
rm -rf "$western"

finish
