#!/usr/bin/env bash
# A broken configuration in a packed copy of Ondrel.exe: the language-neutral
# CONFIG.JSON wins over the template's, the error box shows the part that
# failed (read and confirmed by the box driver) and the process ends with 100.
# The parts that no document can cause are compared in the native tests.
set -uo pipefail
bin=${ONDREL_BINARY_DIR:?}
run="$bin/wine-run"
tools="$bin/tests/installer"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
win() { echo "Z:$(echo "$1" | tr / '\\')"; }

status=0
check() { # name, document, expected text
  local name=$1 doc=$2 expected=$3 exe="ondrel_$1.exe"
  cp "$bin/installer/Ondrel.exe" "$work/$exe"
  printf '%s' "$doc" | iconv -f utf-8 -t gbk >"$work/$name.json"
  timeout 60 "$run" "$bin/tests/support/put_resource.exe" "$(win "$work/$exe")" CONFIG.JSON "$(win "$work/$name.json")" ||
    { echo "FAIL $name: resource update"; status=1; return; }
  "$run" "$bin/tests/support/msgbox_driver.exe" "$(win "$work/$name.box")" 30000 "$exe" &
  local driver=$!
  timeout 60 "$run" "$work/$exe"
  local rc=$?
  wait $driver
  local drc=$?
  local got; got=$(tr -d '\r' <"$work/$name.box" 2>/dev/null | paste -sd '|')
  if [ $drc -ne 0 ] || [ "$got" != "错误|$expected" ] || [ $rc -ne 100 ]; then
    echo "FAIL $name: exit $rc, driver $drc, box '$got', wanted '错误|$expected' and 100"
    status=1
  else
    echo "ok   $name: '$got', exit $rc"
  fi
}

check missing_key '{"installName": "X", "options": null} // no neededSpace' '读取neededSpace出错。'
check wrong_kind '{"neededSpace": "1000", "options": null}' '读取配置文件出错。'
check option_desc '{"neededSpace": 1, "options": [{"name": "a"}]}' '读取IMOptions.desc出错。'
check syntax '{"neededSpace": 1, oops' '读取options出错。'
check option_name '{"neededSpace": 1, "options": [{"desc": "d", "checked": true, "type": "t"}]}' '读取IMOptions.name出错。'
check option_checked '{"neededSpace": 1, "options": [{"name": "a", "desc": "d", "type": "t"}]}' '读取IMOptions.checked出错。'
check option_type '{"neededSpace": 1, "options": [{"name": "a", "desc": "d", "checked": true}]}' '读取IMOptions.type出错。'
check carousel '{"neededSpace": 1, "options": null, "carouselPics": "bg.jpg"}' '读取carcouselPics出错。'
check licence_url '{"neededSpace": 1, "options": null, "userLicense": {"desc": "d"}}' '读取userLicense.url出错。'
check licence_desc '{"neededSpace": 1, "options": null, "userLicense": {"url": "u"}}' '读取userLicense.desc出错。'
exit $status
