#!/usr/bin/env bash
# Starts the real window under Xvfb on the real interface and waits until the
# welcome screen is drawn (the host then writes a snapshot of its view). Then
# checks the X window (title, class, role, size), that the picture is not
# blank, and the page's native commands: credentials, a refused `open`, a
# new-window link handed to the default handler (a recorder installed in a
# temporary XDG home) and an in-window navigation outside the application
# being refused.
#   smoke_test.sh <halvora executable> <smoke probe module> <interface dist folder>
# The probe (smoke/smoke_module.cpp) is loaded into the window through
# GTK_MODULES; it writes the snapshot and runs the page script.
set -euo pipefail
halvora=$1
probe=$(realpath "$2")  # GTK_MODULES takes a name or an absolute path
dist=$3
if [ ! -f "$dist/index.html" ]; then
  echo "SKIPPED: the interface is not built ($dist/index.html is missing); run scripts/build.sh first"
  exit 77
fi

tmp=$(mktemp -d)
cleanup() {
  if [ -n "${HALVORA_SMOKE_KEEP:-}" ]; then
    mkdir -p "$HALVORA_SMOKE_KEEP" && cp "$tmp"/*.png "$tmp"/*.txt "$tmp"/*.log "$HALVORA_SMOKE_KEEP"/ 2>/dev/null || true
  fi
  # WebKit's helper processes may still be writing their caches for a moment
  # after the window has gone.
  for _ in $(seq 1 50); do rm -rf "$tmp" 2>/dev/null && break; sleep 0.1; done
}
trap cleanup EXIT

export HOME=$tmp/home XDG_DATA_HOME=$tmp/home/data XDG_CONFIG_HOME=$tmp/home/config
export XDG_CACHE_HOME=$tmp/home/cache XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# No session bus: credentials fall back to memory; nothing is autolaunched.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$tmp/no-bus NO_AT_BRIDGE=1
export LANG=C.UTF-8 LANGUAGE=en

# The "system browser": records the addresses it is given.
cat > "$tmp/recorder.sh" <<RECORDER
#!/bin/sh
printf '%s\n' "\$1" >> "$tmp/opened.txt"
RECORDER
chmod +x "$tmp/recorder.sh"
cat > "$XDG_DATA_HOME/applications/halvora-test-recorder.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Recorder
Exec=$tmp/recorder.sh %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;
NoDisplay=true
DESKTOP
printf '[Default Applications]\n' > "$XDG_CONFIG_HOME/mimeapps.list"
for s in http https mailto tel; do
  echo "x-scheme-handler/$s=halvora-test-recorder.desktop" >> "$XDG_CONFIG_HOME/mimeapps.list"
done

export GTK_MODULES=$probe
export HALVORA_SMOKE_SCREENSHOT=$tmp/welcome.png
# The welcome screen (either hook the interface may offer).
export HALVORA_SMOKE_SELECTOR=${HALVORA_SMOKE_SELECTOR:-main.welcome-backdrop, [data-testid=welcome-screen]}
wasm_path=$(cd "$dist" && find assets -name '*.wasm' 2>/dev/null | head -1)
export HALVORA_SMOKE_SCRIPT="const WASM_PATH = \"${wasm_path:+./$wasm_path}\";"'
  const host = window.webkit.messageHandlers.halvora;
  const replies = [];
  replies.push(await host.postMessage({ command: "credentials.set", key: "authToken", value: "smoke-token" }));
  replies.push(await host.postMessage({ command: "credentials.get", key: "authToken" }));
  replies.push(await host.postMessage({ command: "credentials.delete", key: "authToken" }));
  replies.push(await host.postMessage({ command: "credentials.get", key: "authToken" }));
  replies.push(await host.postMessage({ command: "open", path: "javascript:alert(1)" }));
  const click = (href, target) => {
    const a = document.createElement("a");
    a.href = href;
    if (target) a.target = target;
    a.textContent = href;
    document.body.append(a);
    a.click();
    a.remove();
  };
  click("https://example.org/opened-outside", "_blank");
  click("https://example.org/stays-outside", "");
  // The engine module must come with its type, or streaming compilation fails.
  let wasm = "none";
  if (WASM_PATH !== "") {
    const response = await fetch(WASM_PATH);
    wasm = response.headers.get("content-type");
    await WebAssembly.compileStreaming(response);
  }
  // Key order of the replies is not part of the contract.
  return JSON.stringify(replies.map((r) => Object.fromEntries(Object.entries(r).sort()))) + " wasm=" + wasm;'

cat > "$tmp/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
# Runs inside Xvfb: starts the window, waits for its lines, inspects it.
set -euo pipefail
halvora=$1; out=$2
"$halvora" > "$out/stdout.log" 2> "$out/stderr.log" &
pid=$!
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true' EXIT
# wait_for <file> <pattern>: up to two minutes, while the window runs.
wait_for() {
  for _ in $(seq 1 1200); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    kill -0 $pid 2>/dev/null || { echo "the window exited early"; return 1; }
    sleep 0.1
  done
  echo "timed out waiting for '$2' in $1"; return 1
}
wait_for "$out/stdout.log" '^smoke: ready_ms='
wait_for "$out/stdout.log" '^smoke: script='
wait_for "$out/opened.txt" 'opened-outside'
wait_for "$out/stderr.log" 'refused to navigate to https://example.org'
xwininfo -root -tree > "$out/tree.txt"
# GTK also names its small client-leader window; the application window is
# the one with the requested inner size.
id=$(awk '/"Halvora"/ && / 1200x800\+/ {print $1; exit}' "$out/tree.txt")
[ -n "$id" ] || { echo "no 1200x800 window titled Halvora:"; grep Halvora "$out/tree.txt"; exit 1; }
xprop -id "$id" WM_CLASS _NET_WM_NAME WM_WINDOW_ROLE > "$out/props.txt"
INSIDE
chmod +x "$tmp/inside.sh"

status=0
xvfb-run -a -s "-screen 0 1600x1000x24" "$tmp/inside.sh" "$halvora" "$tmp" || status=$?
fail() {
  echo "FAILED: $*"
  echo "--- stdout"; cat "$tmp/stdout.log" 2>/dev/null || true
  echo "--- stderr"; cat "$tmp/stderr.log" 2>/dev/null || true
  exit 1
}
[ $status -eq 0 ] || fail "the window did not reach the checks"

grep -q 'WM_CLASS(STRING) = "com.halvora.desktop"' "$tmp/props.txt" || fail "window class: $(cat "$tmp/props.txt")"
grep -q '_NET_WM_NAME(UTF8_STRING) = "Halvora"' "$tmp/props.txt" || fail "window title: $(cat "$tmp/props.txt")"
grep -q 'WM_WINDOW_ROLE(STRING) = "main"' "$tmp/props.txt" || fail "window role: $(cat "$tmp/props.txt")"

# Not blank: many colours and real contrast.
shot=$HALVORA_SMOKE_SCREENSHOT
colours=$(identify -format '%k' "$shot")
spread=$(convert "$shot" -colorspace Gray -format '%[fx:int(standard_deviation*1000)]' info:)
size=$(identify -format '%wx%h' "$shot")
echo "screenshot: $size, $colours colours, grey spread $spread/1000"
[ "$size" = "1200x800" ] || fail "snapshot size $size"
[ "$colours" -ge 16 ] || fail "snapshot has only $colours colours"
[ "$spread" -ge 20 ] || fail "snapshot is nearly uniform"

expected='smoke: script=[{"ok":true},{"ok":true,"value":"smoke-token"},{"ok":true},{"ok":true,"value":null},{"error":"\"path\" does not match ^((mailto:\\w+)|(tel:\\+?\\w+)|(https?://\\w+)).+","ok":false}]'
expected+=" wasm=$([ -n "$wasm_path" ] && echo application/wasm || echo none)"
actual=$(grep '^smoke: script=' "$tmp/stdout.log")
[ "$actual" = "$expected" ] || fail "command replies: $actual"
[ "$(cat "$tmp/opened.txt")" = "https://example.org/opened-outside" ] || fail "opened: $(cat "$tmp/opened.txt")"
grep '^smoke: ready_ms=' "$tmp/stdout.log"
