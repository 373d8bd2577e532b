# Shared set-up of the window tests that sign in (signin, planner and export
# smoke tests), sourced with their arguments:
#   source window_session.sh <halvora> <smoke probe module> <interface dist folder> <halvora-server>
# Starts the account service on a free loopback port with a fresh data folder
# ($service_url), gives the window a fresh home with no session bus, and
# offers:
#   create_account EMAIL PASSWORD   a verified account ($token: its session)
#   sign_in_steps EMAIL PASSWORD    page script: accept the safety notice and
#                                   sign in through the welcome screen; ends
#                                   with `nav`, the signed-in main navigation
#   run_window SCRIPT [AFTER]       the window under Xvfb, the probe running
#                                   SCRIPT in the page; AFTER (a shell snippet)
#                                   runs inside Xvfb once the page answered
#   fail TEXT                       prints the logs and fails
# The page script's answer is in $actual ("smoke: script=…").
# shellcheck shell=bash
halvora=$1
probe=$(realpath "$2")  # GTK_MODULES takes a name or an absolute path
dist=$3
server=$4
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

post() { curl -sS --noproxy '*' -o "$tmp/answer.json" -w '%{http_code}' -H 'Content-Type: application/json' -d "$2" "$service_url$1"; }

create_account() {  # create_account EMAIL PASSWORD
  local email=$1 password=$2 status code
  status=$(post /auth/signup "{\"email\":\"$email\",\"name\":\"Window Diver\",\"password\":\"$password\"}")
  [ "$status" = 201 ] || { echo "FAILED: sign-up answered $status: $(cat "$tmp/answer.json")"; exit 1; }
  code=$(sed -n 's/^    \([0-9]\{6\}\)\r\{0,1\}$/\1/p' "$tmp"/data/mail/*-verification.eml | tail -1)
  status=$(post /auth/verify-email "{\"email\":\"$email\",\"code\":\"$code\"}")
  [ "$status" = 200 ] || { echo "FAILED: verification answered $status: $(cat "$tmp/answer.json")"; exit 1; }
  token=$(sed -n 's/.*"token":"\([^"]*\)".*/\1/p' "$tmp/answer.json")
}

export HOME=$tmp/home XDG_DATA_HOME=$tmp/home/data XDG_CONFIG_HOME=$tmp/home/config
export XDG_CACHE_HOME=$tmp/home/cache XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# No session bus: the host keeps credentials in memory for this run.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$tmp/no-bus NO_AT_BRIDGE=1
export LANG=C.UTF-8 LANGUAGE=en

# Page helpers every script starts with: wait for what a diver would see,
# find buttons and labelled fields by their text, type into a field.
page_helpers="
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const until = async (find, what) => {
    for (let i = 0; i < 400; i++) {
      const found = find();
      if (found) return found;
      await sleep(100);
    }
    const alert = document.querySelector('[role=alert]');
    throw new Error('no ' + what + (alert ? ' (' + alert.textContent + ')' : ''));
  };
  const button = (text, root = document) => [...root.querySelectorAll('button')].find((b) => b.textContent.trim() === text);
  const field = (text, root = document) => {
    const label = [...root.querySelectorAll('label')].find((l) => l.textContent.trim() === text);
    return label && document.getElementById(label.htmlFor);
  };
  const fill = (input, value) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };"

sign_in_steps() {  # sign_in_steps EMAIL PASSWORD
  echo "
  (await until(() => button('I Understand and Accept'), 'safety notice')).click();
  (await until(() => button('Login'), 'login button')).click();
  fill(await until(() => document.querySelector('[role=dialog] input[type=email]'), 'e-mail field'), '$1');
  fill(document.querySelector('[role=dialog] input[type=password]'), '$2');
  (await until(() => button(\"Let's Go\"), 'sign-in button')).click();
  const nav = await until(() => document.querySelector('nav[aria-label=\"Main navigation\"]'), 'signed-in shell');"
}

fail() {
  echo "FAILED: $*"
  echo "--- stdout"; cat "$tmp/stdout.log" 2>/dev/null || true
  echo "--- stderr"; cat "$tmp/stderr.log" 2>/dev/null || true
  echo "--- service"; cat "$tmp/server.log" 2>/dev/null || true
  exit 1
}

run_window() {  # run_window SCRIPT [AFTER]
  export HALVORA_SMOKE_SCREENSHOT=$tmp/window.png
  export HALVORA_SMOKE_SELECTOR=main.welcome-backdrop
  export HALVORA_SMOKE_SCRIPT=$1
  export GTK_MODULES=$probe
  printf '%s\n' "${2:-}" > "$tmp/after.sh"
  cat > "$tmp/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
# Runs inside Xvfb: starts the window, waits for the page script's answer.
set -euo pipefail
halvora=$1; out=$2; service_url=$3
"$halvora" --service "$service_url" > "$out/stdout.log" 2> "$out/stderr.log" &
pid=$!
# A dialog of the system (print) runs a loop of its own that does not end on
# SIGTERM; the window gets a moment to close, then it is killed.
stop() {
  kill $pid 2>/dev/null || return 0
  for _ in $(seq 1 30); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -9 $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
}
trap stop EXIT
for _ in $(seq 1 3000); do
  if grep -q '^smoke: script=' "$out/stdout.log" 2>/dev/null; then
    source "$out/after.sh"
    exit 0
  fi
  kill -0 $pid 2>/dev/null || { echo "the window exited early"; exit 1; }
  sleep 0.1
done
echo "timed out waiting for the page"; exit 1
INSIDE
  chmod +x "$tmp/inside.sh"
  local status=0
  xvfb-run -a -s "-screen 0 1600x1000x24" "$tmp/inside.sh" "$halvora" "$tmp" "$service_url" || status=$?
  [ $status -eq 0 ] || fail "the window did not finish the page script"
  actual=$(grep '^smoke: script=' "$tmp/stdout.log")
}
