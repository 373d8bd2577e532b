#!/usr/bin/env bash
# Plans a dive inside the real desktop window under Xvfb: a verified account
# on the account service (free loopback port, fresh data folder), sign-in
# through the welcome screen, then the sidebar's Dive Planner, a 40 m / 20 min
# dive on a twin set of air, and the schedule the window computes with the
# engine it embeds: stops from 18 m to 3 m and 77 minutes, read off the
# run-time table and the summary; then the MOD calculator's figures for EAN 32.
# On the way it checks that the window's pages carry their content policy.
#   planner_smoke_test.sh <halvora executable> <interface dist folder> <halvora-server>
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

email=window-planner@example.com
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
# No session bus: the host keeps credentials in memory for this run.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$tmp/no-bus NO_AT_BRIDGE=1
export LANG=C.UTF-8 LANGUAGE=en

export HALVORA_SMOKE_SCREENSHOT=$tmp/planner.png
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
  // The page's content policy comes with the page: a connection to an origin
  // that is neither the interface nor the service is refused before it leaves.
  const refused = [];
  document.addEventListener('securitypolicyviolation', (event) => refused.push(event.effectiveDirective));
  await fetch('http://127.0.0.1:9/').catch(() => {});
  const policy = (await until(() => refused.length > 0 || null, 'content policy report')) && refused[0];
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
  const stopCells = () => [...document.querySelectorAll('tr')].filter((tr) => !tr.closest('#dive-plan-print')).map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent.trim())).filter((cells) => (cells[0] || '').startsWith('Stop @'));
  await until(() => stopCells().length > 0, 'run-time table');
  const tile = await until(() => document.querySelector('[role=group][aria-label=\"Total Runtime\"]'), 'summary');
  const runtime = await until(() => /\\d+ min/.exec(tile.textContent)?.[0], 'run time');
  const planned = { policy, path: location.pathname, stops: stopCells().map((cells) => cells[1]), runtime };
  // A calculator computes in the window too: MOD of EAN 32 at 1.4 bar, in metres and feet.
  [...nav.querySelectorAll('a')].find((a) => a.textContent.trim() === 'MOD / EAD / END').click();
  const region = (title) => [...document.querySelectorAll('section[aria-labelledby]')].find((s) => document.getElementById(s.getAttribute('aria-labelledby'))?.textContent.trim() === title);
  const mod = await until(() => region('MOD'), 'MOD card');
  fill(await until(() => field('Oxygen Percentage (%)', mod), 'oxygen field'), '32');
  const figures = () => [...mod.querySelectorAll('output')].map((o) => o.textContent.trim());
  await until(() => figures()[0] === '33.8', 'MOD of EAN 32');
  return JSON.stringify({ ...planned, mod: figures() });"

cat > "$tmp/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
set -euo pipefail
halvora=$1; out=$2; service_url=$3
"$halvora" --service "$service_url" > "$out/stdout.log" 2> "$out/stderr.log" &
pid=$!
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true' EXIT
for _ in $(seq 1 1200); do
  grep -q '^smoke: script=' "$out/stdout.log" 2>/dev/null && exit 0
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
[ $status -eq 0 ] || fail "the window did not finish the plan"
actual=$(grep '^smoke: script=' "$tmp/stdout.log")
expected='smoke: script={"policy":"connect-src","path":"/dive-planner","stops":["18 m","15 m","12 m","9 m","6 m","3 m"],"runtime":"77 min","mod":["33.8","110.7"]}'
[ "$actual" = "$expected" ] || fail "$actual"
echo "planned: $actual"
