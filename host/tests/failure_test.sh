#!/usr/bin/env bash
# The program's own failure messages: no display, and no WebKitGTK backend
# (an executable whose backend module cannot be loaded).
#   failure_test.sh <halvora executable>
set -euo pipefail
halvora=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export LANG=C.UTF-8 LANGUAGE=en

check() {  # check <expected text> <command...>
  local expected=$1 status=0
  shift
  "$@" > "$tmp/out.txt" 2>&1 || status=$?
  [ $status -eq 1 ] || { echo "FAILED: exit status $status for $*"; cat "$tmp/out.txt"; exit 1; }
  grep -qF "$expected" "$tmp/out.txt" || { echo "FAILED: '$expected' not in:"; cat "$tmp/out.txt"; exit 1; }
  head -1 "$tmp/out.txt"
}

check "Halvora needs a graphical session" env -u DISPLAY -u WAYLAND_DISPLAY "$halvora"
check "Halvora benötigt eine grafische Sitzung" env -u DISPLAY -u WAYLAND_DISPLAY LANGUAGE=de "$halvora"
mkdir -p "$tmp/bin" && cp "$halvora" "$tmp/bin/"
check "Could not find the WebKitGTK runtime" env DISPLAY=:0 "$tmp/bin/$(basename "$halvora")"
