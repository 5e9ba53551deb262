#!/usr/bin/env bash
# A real host window under Xvfb: screenshot of the painted widget tree, the
# colour key seen and clicked through, and X pointer clicks reaching the
# right widget. The screenshot stays in the build folder.
set -euo pipefail
demo=$1
out="$ONDREL_BINARY_DIR/tests/toolkit/host-window-screen"
rm -rf "$out"; mkdir -p "$out"
log="$out/events.log"; stop="$out/stop"; shot="$out/screen.png"
: >"$log"

"$ONDREL_BINARY_DIR/wine-run" "$demo" "$(winepath -w "$log")" "$(winepath -w "$stop")" </dev/null >/dev/null 2>&1 &
pid=$!
finish() { touch "$stop"; timeout 20 tail --pid=$pid -f /dev/null || kill $pid 2>/dev/null || true; }
trap finish EXIT

# Waits up to $1 seconds for the command that follows to succeed.
within() {
  local end=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.1
  done
}

pixel() { convert "$shot" -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info:; }
# close X Y R G B: the screenshot's pixel is within 12 of (R, G, B).
close() {
  local got; got=$(pixel "$1" "$2")
  read -r r g b <<<"$got"
  local d
  for d in $((r - $3)) $((g - $4)) $((b - $5)); do
    [ ${d#-} -le 12 ] || { echo "pixel ($1, $2) is ($got), expected ($3 $4 $5)"; return 1; }
  done
}
painted() { import -window root "$shot" 2>/dev/null && close 110 110 255 255 255 >/dev/null && close 50 50 0 128 0 >/dev/null; }

within 30 grep -q ready "$log" || { echo "the demo did not start"; exit 1; }
within 15 painted || { echo "the window was not painted"; close 110 110 255 255 255 || true; exit 1; }

status=0
close 50 50 0 128 0 || status=1        # the backdrop
close 110 110 255 255 255 || status=1  # the root's fill
close 150 140 0 128 0 || status=1      # magenta hole: the backdrop shows through
close 230 130 230 120 20 || status=1   # the picture's left half
close 275 130 20 90 220 || status=1    # its right half
close 160 220 200 0 0 || status=1      # the button
close 330 250 255 255 255 || status=1  # the root's bottom-right corner
close 345 255 0 128 0 || status=1      # just past the window

xdotool mousemove 160 220 click 1      # the button, at (40, 20) in its coordinates
within 10 grep -q '^btn:4 40 20' "$log" || { echo "the button did not get the click"; status=1; }
grep -q '^btn:3 40 20' "$log" || { echo "the button did not get the press"; status=1; }
xdotool mousemove 150 140 click 1      # through the hole onto the backdrop
within 10 grep -q '^backdrop:down 110 100' "$log" || { echo "the click did not go through the colour key"; status=1; }
if grep -q '^root:' "$log"; then echo "the root took a click it should not have"; status=1; fi
[ $status -eq 0 ] || { echo "events:"; cat "$log"; import -window root "$out/after.png"; }
exit $status
