#!/usr/bin/env bash
# Signs in inside the real desktop window under Xvfb: starts the account
# service on a free loopback port with a fresh data folder, creates a verified
# account through the service, starts the window with --service pointing at
# it, then lets the page press the welcome screen's buttons and waits for the
# signed-in shell. Checks that the page reached /dashboard, that the token went
# to the host's credential storage and not to the page's local store. The
# port is not the one the interface was built for, so this also proves that
# the address given at start reaches the page. Last, the dashboard must list
# the saved tank made through the service before the window opened.
#   signin_smoke_test.sh <halvora executable> <smoke probe module> <interface dist folder> <halvora-server>
set -euo pipefail
source "$(dirname "$0")/window_session.sh" "$@"

email=window-diver@example.com
password=window-pass-2025
create_account "$email" "$password"
# A saved tank the dashboard must list once the window has signed in.
status=$(curl -sS --noproxy '*' -o "$tmp/answer.json" -w '%{http_code}' -H 'Content-Type: application/json' \
  -H "Authorization: Bearer $token" -d '{"name":"Window twin","folder_id":null,"o2":21,"he":0,"is_bottom_gas":true,"is_deco_gas":false,"tank_count":2,"volume":12,"start_pressure":232,"reserve_pressure":50}' \
  "$service_url/saved-tanks")
[ "$status" = 201 ] || [ "$status" = 200 ] || { echo "FAILED: saving a tank answered $status: $(cat "$tmp/answer.json")"; exit 1; }

run_window "$page_helpers $(sign_in_steps "$email" "$password")
  const tankRow = await until(() => [...document.querySelectorAll('li')].find((li) => li.textContent.includes('Window twin')), 'saved tank row');
  const stored = await window.webkit.messageHandlers.halvora.postMessage({ command: 'credentials.get', key: 'authToken' });
  return JSON.stringify({ service: window.halvoraServiceUrl, path: location.pathname, hostHasToken: Boolean(stored && stored.ok && stored.value), pageStoreHasToken: localStorage.getItem('authToken') !== null, tank: tankRow.textContent });"

expected='smoke: script={"service":"'$service_url'","path":"/dashboard","hostHasToken":true,"pageStoreHasToken":false,"tank":"Window twinAir • 2×12L • 232bar"}'
[ "$actual" = "$expected" ] || fail "$actual"
echo "signed in: $actual"
