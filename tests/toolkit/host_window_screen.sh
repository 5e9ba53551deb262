#!/usr/bin/env bash
# A real host window under Xvfb: screenshot of the painted widget tree, the
# colour key seen and clicked through, and X pointer clicks reaching the
# right widget. The screenshot stays in the build folder.
set -euo pipefail
demo=$1
out="$ONDREL_BINARY_DIR/tests/toolkit/host-window-screen"
. "$(dirname "$0")/screen_lib.sh"
start_demo "$demo"

painted() { import -window root "$shot" 2>/dev/null && near 110 110 255 255 255 >/dev/null && near 50 50 0 128 0 >/dev/null; }

demo_ready ready || exit 1
within 15 painted || { echo "the window was not painted"; near 110 110 255 255 255 || true; exit 1; }

status=0
near 50 50 0 128 0 || status=1        # the backdrop
near 110 110 255 255 255 || status=1  # the root's fill
near 150 140 0 128 0 || status=1      # magenta hole: the backdrop shows through
near 230 130 230 120 20 || status=1   # the picture's left half
near 275 130 20 90 220 || status=1    # its right half
near 160 220 200 0 0 || status=1      # the button
near 330 250 255 255 255 || status=1  # the root's bottom-right corner
near 345 255 0 128 0 || status=1      # just past the window

xdotool mousemove 160 220 click 1      # the button, at (40, 20) in its coordinates
within 10 grep -q '^btn:4 40 20' "$log" || { echo "the button did not get the click"; status=1; }
grep -q '^btn:3 40 20' "$log" || { echo "the button did not get the press"; status=1; }
xdotool mousemove 150 140 click 1      # through the hole onto the backdrop
within 10 grep -q '^backdrop:down 110 100' "$log" || { echo "the click did not go through the colour key"; status=1; }
if grep -q '^root:' "$log"; then echo "the root took a click it should not have"; status=1; fi
[ $status -eq 0 ] || { echo "events:"; cat "$log"; import -window root "$out/after.png"; }
exit $status
