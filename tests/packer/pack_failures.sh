#!/usr/bin/env bash
# The packer's failures: for each bad input, the exit code, the message
# boxes (caption, text, icon) in order, the same words on standard error,
# and that the folder holds afterwards exactly what it held before.
. "$(dirname "$0")/pack_lib.sh"

base=$work/base
new_folder "$base"
head -c 50000 /dev/urandom >"$base/data/setup.exe"
head -c 3000 /dev/urandom >"$base/data/logo.png"
/usr/bin/python3 -c "
from PIL import Image
Image.new('RGBA', (32, 32)).save('$base/data/icon.ico', sizes=[(16, 16), (32, 32)])"
good_config='{"neededSpace": 1, "options": null, "version": [1, 0, 0, 52],
  "pics": [{"name": "icon", "path": "data/icon.ico"}, {"name": "logo", "path": "data/logo.png"}]}'
echo "$good_config" >"$base/data/config.json"

E=错误 S=出错
# case <name> <prepare> <expected boxes, ";"-separated> [packer args...]
case_() {
  local name=$1 prepare=$2 expected=$3; shift 3
  local d=$work/$name
  cp -r "$base" "$d"
  (cd "$d" && eval "$prepare")
  local before; before=$(snapshot "$d")
  pack "$d" "$@"
  local boxes; boxes=$(paste -sd';' "$d.run/boxes")
  local code; code=$(cat "$d.run/code")
  local before_failures=$failures
  [ "$code" = -1 ] || fail "$name: exit code '$code'"
  [ "$boxes" = "$expected" ] || fail "$name: boxes '$boxes', expected '$expected'"
  local texts; texts=$(cut -d'|' -f2 "$d.run/boxes")
  [ "$(cat "$d.run/stderr")" = "$texts" ] || fail "$name: stderr '$(cat "$d.run/stderr")'"
  [ "$(snapshot "$d")" = "$before" ] || fail "$name: files changed: $(diff <(echo "$before") <(snapshot "$d") | head -5)"
  [ "$failures" != "$before_failures" ] || echo "ok $name"
}

case_ missing_template 'rm data/Ondrel.exe' "$E|复制文件失败2|error"
case_ missing_config 'rm data/config.json' "$E|打开config.json失败。|error"
case_ malformed_config 'echo "{\"neededSpace\": 1, \"options\": [" >data/config.json' \
  "$E|转换config.json时发生错误。|error"
case_ nested_too_deep 'python3 -c "print(\"[\" * 5000 + \"]\" * 5000)" >data/config.json' \
  "$E|转换config.json时发生错误。|error"
case_ root_not_object 'echo "[1, 2]" >data/config.json' "$E|读取config.json时发生错误。|error"
case_ picture_name_a_number 'echo "{\"pics\": [{\"name\": 12, \"path\": \"data/logo.png\"}]}" >data/config.json' \
  "$E|读取config.json时发生错误。|error"
case_ version_not_an_array 'echo "{\"version\": \"1.0.0.52\"}" >data/config.json' \
  "$E|读取config.json时发生错误。|error"
case_ template_without_version "cp '$lookup' data/Ondrel.exe" "$E|更新版本信息失败。|error"
# One box for a file that cannot be packed, and it names the file.
case_ missing_picture 'rm data/logo.png' "$E|更新图片资源失败。文件：data/logo.png|error"
case_ empty_picture ': >data/logo.png' "$E|更新图片资源失败。文件：data/logo.png|error"
case_ truncated_icon 'truncate -s -1 data/icon.ico' "$E|更新图标失败。文件：data/icon.ico|error"
case_ icon_count_past_the_file 'printf "\0\0\1\0\377\0" >data/icon.ico' "$E|更新图标失败。文件：data/icon.ico|error"
case_ missing_setup 'rm data/setup.exe' "$E|更新资源SETUP.EXE失败。文件：data/setup.exe|error"
case_ missing_carousel_picture 'sed "s#\"pics\"#\"carouselPics\": [\"data/pic0.jpg\"], \"pics\"#" -i data/config.json' \
  "$E|更新轮播图资源片失败。文件：data/pic0.jpg|error"
# Names outside the system's code page (Korean under 936) stay themselves.
case_ korean_setup_name_missing ':' "$E|更新资源SETUP.EXE失败。文件：data\한글_setup.exe|error" 'data\한글_setup.exe'
case_ korean_output_name_invalid ':' "$E|输出文件名不合法：한글?.exe|error" 'data\한글?.exe'
# A GBK character whose second byte is 0x5C (誠 is D5 5C) is one character
# of the path, which is read from code page 936.
case_ gbk_trail_backslash_picture_missing \
  "printf '{\"neededSpace\": 1, \"options\": null, \"pics\": [{\"name\": \"logo\", \"path\": \"data/\\xd5\\x5c.png\"}]}' >data/config.json" \
  "$E|更新图片资源失败。文件：data/誠.png|error"
case_ bad_output_folder ':' "$E|输出目录不合法|error" -outputdir 'no\such\folder'
case_ output_folder_is_a_file ':' "$E|输出目录不合法|error" -outputdir 'data\logo.png'
same="$E|输出文件不能覆盖安装程序、模板或config.json，请换一个输出目录。|error"
case_ output_is_the_setup ':' "$same" -outputdir data
case_ output_is_the_setup_in_capitals ':' "$same" 'DATA\SETUP.EXE' -outputdir './data'
case_ output_is_the_template ':' "$same" 'data\Ondrel.exe' -outputdir data
case_ output_is_the_configuration 'cp data/setup.exe data/config.json.bin' "$same" \
  'x\config.json' -outputdir data
case_ name_leaves_the_folder ':' "$E|输出文件名不合法：../evil.exe|error" '../evil.exe'
case_ name_empty ':' "$E|输出文件名不合法：|error" 'data\'
# An earlier good installer stays when this run fails, whatever the step.
keep='mkdir output && echo previous >output/setup.exe'
case_ earlier_output_kept_on_copy "$keep && rm data/Ondrel.exe" "$E|复制文件失败2|error"
case_ earlier_output_kept_on_picture "$keep && rm data/logo.png" \
  "$E|更新图片资源失败。文件：data/logo.png|error"

# Configurations that the installer would refuse on every run are refused
# here, with the installer's own words for the part; the packer's syntax
# allows the trailing comma, the installer's reader stops there.
while IFS='|' read -r name part config; do
  [ -n "$name" ] || continue
  printf '%s\n' "$config" >"$work/$name.json"
  case_ "refused_$name" "cp '$work/$name.json' data/config.json" "$E|读取${part}出错。|error"
done <<'TABLE'
no_needed_space|neededSpace|{"options": null}
no_options|options|{"neededSpace": 1}
options_an_object|options|{"neededSpace": 1, "options": {"name": "a"}}
option_without_name|IMOptions.name|{"neededSpace": 1, "options": [{"desc": "d", "checked": true, "type": "task"}]}
option_without_desc|IMOptions.desc|{"neededSpace": 1, "options": [{"name": "a", "checked": true, "type": "task"}]}
option_without_checked|IMOptions.checked|{"neededSpace": 1, "options": [{"name": "a", "desc": "d", "type": "task"}]}
option_without_type|IMOptions.type|{"neededSpace": 1, "options": [{"name": "a", "desc": "d", "checked": true}]}
carousel_a_text|carcouselPics|{"neededSpace": 1, "options": null, "carouselPics": "data/logo.png"}
licence_without_url|userLicense.url|{"neededSpace": 1, "options": null, "userLicense": {"desc": "d"}}
licence_without_desc|userLicense.desc|{"neededSpace": 1, "options": null, "userLicense": {"url": "u"}}
name_a_number|配置文件|{"neededSpace": 1, "options": null, "installName": 7}
needed_space_a_text|配置文件|{"neededSpace": "1000", "options": null}
trailing_comma|neededSpace|{"options": null, "carouselPics": ["data/logo.png",], "neededSpace": 1}
TABLE

# An "installFolder" that code page 936 cannot hold (GB18030's four-byte
# form of 𠀀 after 游戏) is refused, naming the key.
case_ refused_install_folder_outside_936 \
  "printf '{\"neededSpace\": 1, \"options\": null, \"installFolder\": \"\\xd3\\xce\\xcf\\xb7\\x95\\x32\\x82\\x36\"}' >data/config.json" \
  "$E|读取installFolder出错。|error"

# The finished installer cannot take its name: nothing is left behind.
case_ final_name_taken 'mkdir -p output/setup.exe' "$S|写入目标文件时出错，请确认文件未被打开。|none"

finish
