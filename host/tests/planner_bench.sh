#!/usr/bin/env bash
# Benchmark (run by hand, not a test): the planner's edit -> redrawn result in
# the desktop window under Xvfb, with the scenario headless Chromium runs too
# (ui/scripts/bench-scenario.js, run in the page by the window tests' probe):
# two plans (three-level trimix, rebreather with bailout), four kinds of edit,
# 30 of each by default, read from the planner's own performance measures.
# The window signs in to the account service on loopback first; each plan
# gets a fresh window. Prints the same table as ui/scripts/bench-planner.mjs.
#   planner_bench.sh <halvora> <smoke probe module> <interface dist folder> <halvora-server> [edits]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
edits=${5:-30}
scenario=$(cat "$here/../../ui/scripts/bench-scenario.js")
source "$here/window_session.sh" "$@"

email=window-bench@example.com
password=window-pass-2025
create_account "$email" "$password"

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
answers=$tmp/answers.jsonl
for plan in trimix rebreather; do
  # A fresh web storage: each window starts as the first one did.
  rm -rf "$XDG_DATA_HOME" "$XDG_CACHE_HOME" && mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  run_window "$page_helpers
  $(sign_in_steps "$email" "$password")
  const link = [...nav.querySelectorAll('a')].find((a) => a.textContent.trim() === 'Dive Planner');
  link.click();
  const answer = await ($scenario)({ plan: '$plan', edits: $edits });
  return JSON.stringify(answer);"
  answer=${actual#smoke: script=}
  [ "${answer:0:1}" = "{" ] || fail "the $plan scenario: $answer"
  printf '%s\n' "$answer" >> "$answers"
done
node "$here/../../ui/scripts/bench-report.mjs" 'Desktop window (WebKitGTK)' < "$answers"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
