#!/usr/bin/env bash
# Exports and prints a plan inside the real desktop window under Xvfb: sign-in,
# a 40 m / 20 min dive on a twin set of air, then the Share / Export dialog.
# The PDF must land in the user's download folder (XDG) under the dive's name,
# the page must be told where, and Print must open the system print dialog.
#   export_smoke_test.sh <halvora executable> <interface dist folder> <halvora-server>
set -euo pipefail
halvora=$1
dist=$2
server=$3
if [ ! -f "$dist/index.html" ]; then
  echo "SKIPPED: the interface is not built ($dist/index.html is missing)"
  exit 77
fi

tmp=$(mktemp -d)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  for _ in $(seq 1 50); do rm -rf "$tmp" 2>/dev/null && break; sleep 0.1; done
}
trap cleanup EXIT

"$server" --listen 127.0.0.1:0 --data "$tmp/data" --allow-origin halvora://app > "$tmp/server.log" 2>&1 &
server_pid=$!
port=
for _ in $(seq 1 100); do
  port=$(sed -n 's|^Halvora service listening on http://127.0.0.1:\([0-9]*\)$|\1|p' "$tmp/server.log")
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || { echo "FAILED: the service did not start"; cat "$tmp/server.log"; exit 1; }
  sleep 0.1
done
[ -n "$port" ] || { echo "FAILED: the service did not say where it listens"; cat "$tmp/server.log"; exit 1; }
service_url=http://127.0.0.1:$port/api

email=window-export@example.com
password=window-pass-2025
post() { curl -sS --noproxy '*' -o "$tmp/answer.json" -w '%{http_code}' -H 'Content-Type: application/json' -d "$2" "http://127.0.0.1:$port/api$1"; }
status=$(post /auth/signup "{\"email\":\"$email\",\"name\":\"Window Diver\",\"password\":\"$password\"}")
[ "$status" = 201 ] || { echo "FAILED: sign-up answered $status: $(cat "$tmp/answer.json")"; exit 1; }
code=$(sed -n 's/^    \([0-9]\{6\}\)\r\{0,1\}$/\1/p' "$tmp"/data/mail/*-verification.eml | tail -1)
status=$(post /auth/verify-email "{\"email\":\"$email\",\"code\":\"$code\"}")
[ "$status" = 200 ] || { echo "FAILED: verification answered $status: $(cat "$tmp/answer.json")"; exit 1; }

export HOME=$tmp/home XDG_DATA_HOME=$tmp/home/data XDG_CONFIG_HOME=$tmp/home/config
export XDG_CACHE_HOME=$tmp/home/cache XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The user's download folder, as the desktop names it (xdg-user-dirs).
echo 'XDG_DOWNLOAD_DIR="$HOME/Fetched"' > "$XDG_CONFIG_HOME/user-dirs.dirs"
downloads=$HOME/Fetched
mkdir -p "$downloads"
# A file of the same name is already there: the new one must not replace it.
echo keep > "$downloads/Blue-Hole-40m.pdf"
# No session bus: the host keeps credentials in memory for this run.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$tmp/no-bus NO_AT_BRIDGE=1
export LANG=C.UTF-8 LANGUAGE=en

export HALVORA_SMOKE_SCREENSHOT=$tmp/export.png
export HALVORA_SMOKE_SELECTOR=main.welcome-backdrop
export HALVORA_SMOKE_SCRIPT="
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const until = async (find, what) => {
    for (let i = 0; i < 400; i++) {
      const found = find();
      if (found) return found;
      await sleep(100);
    }
    throw new Error('no ' + what);
  };
  const button = (text, root = document) => [...root.querySelectorAll('button')].find((b) => b.textContent.trim() === text);
  const field = (text, root = document) => {
    const label = [...root.querySelectorAll('label')].find((l) => l.textContent.trim() === text);
    return label && document.getElementById(label.htmlFor);
  };
  const fill = (input, value) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  (await until(() => button('I Understand and Accept'), 'safety notice')).click();
  (await until(() => button('Login'), 'login button')).click();
  fill(await until(() => document.querySelector('[role=dialog] input[type=email]'), 'e-mail field'), '$email');
  fill(document.querySelector('[role=dialog] input[type=password]'), '$password');
  (await until(() => button(\"Let's Go\"), 'sign-in button')).click();
  const nav = await until(() => document.querySelector('nav[aria-label=\"Main navigation\"]'), 'signed-in shell');
  (await until(() => [...nav.querySelectorAll('a')].find((a) => a.textContent.trim() === 'Dive Planner'), 'planner link')).click();
  fill(await until(() => field('Maximum Depth'), 'depth field'), '40');
  fill(field('Bottom Time'), '20');
  (await until(() => button('Add Bottom Gas'), 'bottom gas card')).click();
  const dialog = await until(() => document.querySelector('[role=dialog]'), 'tank dialog');
  dialog.querySelector('button[aria-label=\"+\"]').click();
  const volume = field('Volume', dialog);
  volume.focus();
  fill(volume, '15');
  volume.blur();
  button('Add', dialog).click();
  await until(() => [...document.querySelectorAll('#root td')].some((td) => td.textContent.trim().startsWith('Stop @')), 'run-time table');
  const share = await until(() => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Share / Export' && !b.disabled), 'share button');
  share.click();
  const exportDialog = await until(() => document.querySelector('[role=dialog]'), 'export dialog');
  (await until(() => exportDialog.querySelector('[role=tab][aria-label=\"Export PDF\"]'), 'pdf tab')).click();
  fill(await until(() => field('Dive Name (optional)', exportDialog), 'dive name'), 'Blue Hole 40m');
  const saved = new Promise((resolve) => window.addEventListener('halvora-download', (event) => resolve(event.detail), { once: true }));
  const action = (text, root) => [...root.querySelectorAll('button:not([role=tab])')].find((b) => b.textContent.trim() === text);
  (await until(() => action('Export PDF', exportDialog), 'export button')).click();
  const download = await Promise.race([saved, sleep(60000).then(() => 'no download reported')]);
  const notice = await until(() => [...document.querySelectorAll('[data-sonner-toast]')].map((n) => n.textContent).find((t) => t.includes('Saved to')), 'notification');
  share.click();
  const printDialog = await until(() => document.querySelector('[role=dialog]'), 'print dialog');
  (await until(() => printDialog.querySelector('[role=tab][aria-label=\"Print\"]'), 'print tab')).click();
  (await until(() => action('Print', printDialog), 'print button')).click();
  return JSON.stringify({ download, notice });"

cat > "$tmp/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
set -euo pipefail
halvora=$1; out=$2; service_url=$3
"$halvora" --service "$service_url" > "$out/stdout.log" 2> "$out/stderr.log" &
pid=$!
# The print dialog runs a loop of its own that does not end on SIGTERM; the
# window gets a moment to close, then it is killed.
stop() {
  kill $pid 2>/dev/null || return 0
  for _ in $(seq 1 30); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -9 $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
}
trap stop EXIT
for _ in $(seq 1 3000); do
  if grep -q '^smoke: script=' "$out/stdout.log" 2>/dev/null; then
    # Print opens the system print dialog: a window of its own titled "Print".
    for _ in $(seq 1 100); do
      xwininfo -root -tree | grep -q '"Print"' && { echo printed > "$out/print-dialog"; exit 0; }
      sleep 0.1
    done
    echo "no print dialog appeared"; exit 1
  fi
  kill -0 $pid 2>/dev/null || { echo "the window exited early"; exit 1; }
  sleep 0.1
done
echo "timed out waiting for the page"; exit 1
INSIDE
chmod +x "$tmp/inside.sh"

status=0
xvfb-run -a -s "-screen 0 1600x1000x24" "$tmp/inside.sh" "$halvora" "$tmp" "$service_url" || status=$?
fail() {
  echo "FAILED: $*"
  echo "--- stdout"; cat "$tmp/stdout.log" 2>/dev/null || true
  echo "--- stderr"; cat "$tmp/stderr.log" 2>/dev/null || true
  echo "--- service"; cat "$tmp/server.log" 2>/dev/null || true
  exit 1
}
[ $status -eq 0 ] || fail "the window did not export and print the plan"
actual=$(grep '^smoke: script=' "$tmp/stdout.log")
pdf=$downloads/Blue-Hole-40m\ \(1\).pdf
expected="smoke: script={\"download\":{\"ok\":true,\"path\":\"$downloads/Blue-Hole-40m (1).pdf\"},\"notice\":\"Saved to $downloads/Blue-Hole-40m (1).pdf\"}"
[ "$actual" = "$expected" ] || fail "$actual"
[ "$(cat "$downloads/Blue-Hole-40m.pdf")" = keep ] || fail "the earlier file was replaced"
[ "$(head -c 5 "$downloads/Blue-Hole-40m (1).pdf")" = "%PDF-" ] || fail "the download is not a PDF"
[ -f "$tmp/print-dialog" ] || fail "Print did not open the system print dialog"
echo "exported: $actual; print dialog shown"
