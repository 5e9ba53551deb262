#!/usr/bin/env bash
# Prepares a Debian bookworm machine: packages, the zh_CN and en_US locales and the
# dependencies' sources. Safe to run again: it skips what is already there.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
deps=${ONDREL_DEPS_DIR:-$here/.deps}

packages=(g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev cmake make wine wine64
  xvfb xauth x11-utils xdotool imagemagick fonts-wqy-microhei locales nginx
  python3 python3-pefile python3-pil dpkg-dev googletest clang libclang-rt-14-dev icoutils
  curl ca-certificates openssl)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

srclist=/etc/apt/sources.list.d/ondrel-src.sources
need_update=0
if [ ! -f "$srclist" ]; then
  # Same archives as the binary entries, for apt-get source.
  sed -n '/^Types: deb$/,/^$/p' /etc/apt/sources.list.d/debian.sources \
    | sed 's/^Types: deb$/Types: deb-src/' > "$srclist"
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ $need_update = 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
fi
if [ ${#missing[@]} -gt 0 ]; then
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# zh_CN gives Wine the system code page 936; en_US gives 1252, for the
# check that the texts show the same on a Western system.
for loc in zh_CN en_US; do
  if ! locale -a 2>/dev/null | grep -qi "^$loc.utf8\$"; then
    grep -q "^$loc.UTF-8 UTF-8" /etc/locale.gen || echo "$loc.UTF-8 UTF-8" >> /etc/locale.gen
    locale-gen >/dev/null
  fi
done

# Debian's source packages, unpacked once into the dependency folder.
mkdir -p "$deps"
fetch() {  # package, folder name
  local pkg=$1 dir=$2
  [ -f "$deps/$dir/.unpacked" ] && return 0
  local tmp; tmp=$(mktemp -d)
  (cd "$tmp" && apt-get source -q --download-only "$pkg" >/dev/null)
  rm -rf "${deps:?}/$dir"; mkdir -p "$deps/$dir"
  tar -xf "$(ls "$tmp"/*.orig.tar.* | head -n1)" -C "$deps/$dir" --strip-components=1
  rm -rf "$tmp"
  touch "$deps/$dir/.unpacked"
}
fetch lua5.3 lua
fetch lua-lpeg lpeg
fetch lua-cjson cjson
fetch libjsoncpp jsoncpp
echo "setup: ready (dependencies in $deps)"
