#!/usr/bin/env bash
# Plans a dive inside the real desktop window under Xvfb: a verified account
# on the account service (free loopback port, fresh data folder), sign-in
# through the welcome screen, then the sidebar's Dive Planner, a 40 m / 20 min
# dive on a twin set of air, and the schedule the window computes with the
# engine it embeds: stops from 18 m to 3 m and 77 minutes, read off the
# run-time table and the summary; then the MOD calculator's figures for EAN 32.
# On the way it checks that the window's pages carry their content policy.
#   planner_smoke_test.sh <halvora executable> <smoke probe module> <interface dist folder> <halvora-server>
set -euo pipefail
source "$(dirname "$0")/window_session.sh" "$@"

email=window-planner@example.com
password=window-pass-2025
create_account "$email" "$password"

run_window "$page_helpers
  // The page's content policy comes with the page: a connection to an origin
  // that is neither the interface nor the service is refused before it leaves.
  const refused = [];
  document.addEventListener('securitypolicyviolation', (event) => refused.push(event.effectiveDirective));
  await fetch('http://127.0.0.1:9/').catch(() => {});
  const policy = (await until(() => refused.length > 0 || null, 'content policy report')) && refused[0];
  $(sign_in_steps "$email" "$password")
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

expected='smoke: script={"policy":"connect-src","path":"/dive-planner","stops":["18 m","15 m","12 m","9 m","6 m","3 m"],"runtime":"77 min","mod":["33.8","110.7"]}'
[ "$actual" = "$expected" ] || fail "$actual"
echo "planned: $actual"
