#!/usr/bin/env bash
# Draws the installer's icon (a blue rounded tile with a white down arrow
# into a tray) at 16, 32, 48 and 256 pixels: installer/res/ondrel.ico.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$here/installer/res/ondrel.ico}
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
convert -size 256x256 xc:none \
  \( -size 256x256 gradient:'#2f8cff-#0b4fc4' \) \
  \( -size 256x256 xc:none -fill white -draw 'roundrectangle 8,8 247,247 48,48' \) \
  -delete 0 -compose DstIn -composite \
  -fill none -stroke white -strokewidth 22 -draw 'line 128,52 128,150' \
  -fill white -stroke none -draw 'polygon 80,118 176,118 128,170' \
  -fill none -stroke white -strokewidth 18 -draw 'line 62,150 62,198' -draw 'line 53,198 203,198' -draw 'line 194,150 194,198' \
  "$tmp/icon256.png"
for s in 16 32 48; do convert "$tmp/icon256.png" -resize ${s}x${s} "$tmp/icon$s.png"; done
convert "$tmp/icon16.png" "$tmp/icon32.png" "$tmp/icon48.png" "$tmp/icon256.png" "$out"
