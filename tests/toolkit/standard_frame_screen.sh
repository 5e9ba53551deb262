#!/usr/bin/env bash
# The standard frame with every stock widget in a real window under Xvfb,
# driven with X input: text typed into its text box, the screenshot kept as
# build/tests/toolkit/standard-frame-screen/screen.png, a drag by the caption
# band, then the close button, whose confirmation is answered OK by
# the message-box driver; the program must end with 0 and its frame's
# destructor line.
set -euo pipefail
demo=$1 answer=$2
src=$ONDREL_SOURCE_DIR
out="$ONDREL_BINARY_DIR/tests/toolkit/standard-frame-screen"
devlog="$out/dev.log"
. "$(dirname "$0")/screen_lib.sh"
ONDREL_LOG_FILE=$(winepath -w "$devlog") start_demo "$demo"

# skin PICTURE PX PY SX SY: the screen pixel (SX, SY) shows the picture's pixel (PX, PY).
skin() { local c; c=$(rgb "$src/installer/res/$1" "$2" "$3"); near "$4" "$5" $c; }

demo_ready '^ready' || exit 1
read -r _ x y < <(grep '^ready' "$log")
painted() { import -window root "$shot" 2>/dev/null && skin bg.jpg 300 100 $((x + 300)) $((y + 100)) >/dev/null; }
within 15 painted || { echo "the frame was not painted"; skin bg.jpg 300 100 $((x + 300)) $((y + 100)) || true; exit 1; }

status=0
# Type into the text box (131, 189, 312, 26).
xdotool mousemove $((x + 200)) $((y + 202)) click 1
within 10 grep -q '^focus edit$' "$log" || { echo "the click did not focus the text box"; status=1; }
xdotool type --delay 30 "Ondrel 2026"
within 10 grep -q '^text Ondrel 2026$' "$log" || { echo "the typed text did not reach the text box"; status=1; }
xdotool mousemove $((x + 650)) $((y + 470)) # off the widgets, so nothing shows hover
within 10 sh -c "tail -1 '$log' | grep -q '^hover frame$'" || { echo "the pointer did not leave the widgets"; status=1; }
import -window root "$shot"

skin bg.jpg 300 100 $((x + 300)) $((y + 100)) || status=1          # background in the caption band
skin progress.png 100 5 $((x + 39 + 100)) $((y + 305)) || status=1 # 60 of 100: the fill's left part
rgb "$shot" $((x + 39 + 500)) $((y + 305)) | grep -qv "^$(rgb "$src/installer/res/progress.png" 500 5)$" ||
  { echo "the bar is filled beyond 60 %"; status=1; }
near $((x + 430)) $((y + 202)) 255 255 255 || status=1            # the text box's white interior
skin btn.png 44 2 $((x + 285 + 44)) $((y + 240 + 2)) || status=1   # the button's frame, normal state

# Drag by the caption band's empty background.
xdotool mousemove $((x + 300)) $((y + 100)) mousedown 1
xdotool mousemove $((x + 330)) $((y + 115))
xdotool mousemove $((x + 350)) $((y + 130)) mouseup 1
if within 10 grep -q "^pos $((x + 50)) $((y + 30))$" "$log"; then
  x=$((x + 50)); y=$((y + 30))
else
  echo "the caption drag did not move the window"; status=1
  read -r _ x y < <(grep '^pos' "$log" | tail -1)
fi

# Close: the confirmation is answered OK from another process.
"$ONDREL_BINARY_DIR/wine-run" "$answer" answer 提示 ok "$(winepath -w "$out/box.txt")" 15000 </dev/null >/dev/null 2>&1 &
driver=$!
xdotool mousemove $((x + 637)) $((y + 15)) click 1
wait $driver || { echo "no confirmation box was answered"; status=1; }
[ -f "$out/box.txt" ] && [ "$(head -1 "$out/box.txt" | iconv -f gbk -t utf-8)" = "真的要退出安装吗？" ] ||
  { echo "the box did not ask the exit question"; status=1; }
within 20 grep -q '^exit' "$log" || { echo "the demo did not end"; status=1; }
grep -q '^exit 0$' "$log" || { echo "the loop did not end with 0"; status=1; }
[ "$(grep -c 'StandardWidget Ondrel 安装 dectructed.' "$devlog" 2>/dev/null)" = 1 ] ||
  { echo "no single destructor line"; status=1; }

[ $status -eq 0 ] || { echo "events:"; cat "$log"; import -window root "$out/after.png" || true; }
exit $status
