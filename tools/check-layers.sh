#!/usr/bin/env bash
# Checks that the folders' includes run one way: each folder may include
# only itself and the folders named after it below. Prints every include
# that breaks the order and fails if there is one.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# folder: the folders it may use
rules="
handles:
platform:
configvalues:
toolkit: handles platform configvalues
scripting: handles platform configvalues toolkit
packer: handles platform configvalues
installer/process: handles platform toolkit
installer/setup: handles platform toolkit configvalues installer/process
installer/download: handles platform toolkit installer/process installer/setup
installer/wizard: handles platform toolkit scripting configvalues installer/process installer/setup installer/download
"

status=0
while IFS=: read -r folder allowed; do
  [ -n "$folder" ] || continue
  allowed="$folder $allowed"
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/.*#include "([^"]*)".*/\1/' <<<"$line")
    ok=0
    for a in $allowed; do
      case $target in "$a"/*) ok=1 ;; esac
    done
    if [ $ok = 0 ]; then
      echo "$file includes $target, outside what $folder may use" >&2
      status=1
    fi
  done < <(grep -rnE '^#include "[^"]+/' "$root/$folder" --include='*.cpp' --include='*.h' | sed "s#^$root/##")
done <<<"$rules"
exit $status
