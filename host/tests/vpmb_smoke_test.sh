#!/usr/bin/env bash
# Plans a VPM-B dive inside the real desktop window under Xvfb: sign-in, then
# 60 m for 25 min on twin 18 L of trimix 18/45 with EAN 50 and oxygen, VPM-B +2 chosen in
# Plan Settings. The window plans with the engine it embeds; the schedule
# (every stop and the run time) is saved to the account service and, opened
# again from the saved plans, comes back the same. The stored plan names its
# model and conservatism. With HALVORA_SCREENSHOTS set to a folder, the window
# is saved there (vpmb-window.png).
#   vpmb_smoke_test.sh <halvora executable> <smoke probe module> <interface dist folder> <halvora-server>
set -euo pipefail
source "$(dirname "$0")/window_session.sh" "$@"

email=window-vpmb@example.com
password=window-pass-2025
create_account "$email" "$password"

after=
if [ -n "${HALVORA_SCREENSHOTS:-}" ] && command -v import > /dev/null; then
  after="import -window root '$HALVORA_SCREENSHOTS/vpmb-window.png' || true"
fi

run_window "$page_helpers
  $(sign_in_steps "$email" "$password")
  const link = (text) => [...nav.querySelectorAll('a')].find((a) => a.textContent.trim() === text);
  (await until(() => link('Dive Planner'), 'planner link')).click();
  fill(await until(() => field('Maximum Depth'), 'depth field'), '60');
  fill(field('Bottom Time'), '25');
  // A number field takes its figure when it is left, as after typing.
  const type = (input, value) => {
    input.focus();
    fill(input, String(value));
    input.blur();
  };
  const addTank = async (card, o2, he, volume) => {
    (await until(() => button(card), card)).click();
    const dialog = await until(() => document.querySelector('[role=dialog]'), 'tank dialog');
    if (he) {
      [...dialog.querySelectorAll('[role=switch]')].find((s) => document.getElementById(s.getAttribute('aria-labelledby'))?.textContent.trim() === 'Trimix').click();
      type(await until(() => field('He %', dialog), 'helium field'), he);
    }
    type(field('O₂ %', dialog), o2);
    if (volume) {
      dialog.querySelector('button[aria-label=\"+\"]').click();
      type(field('Volume', dialog), volume);
    }
    button('Add', dialog).click();
    await until(() => !document.querySelector('[role=dialog]'), 'tank added');
  };
  await addTank('Add Bottom Gas', 18, 45, 18);
  await addTank('Add Deco Gas', 50, 0);
  await addTank('Add Deco Gas', 100, 0);
  (await until(() => [...document.querySelectorAll('button')].find((b) => b.textContent.trim().startsWith('Plan Settings')), 'plan settings')).click();
  const model = await until(() => field('Decompression Model'), 'model field');
  Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(model, 'vpmb');
  model.dispatchEvent(new Event('change', { bubbles: true }));
  type(await until(() => field('Conservatism'), 'conservatism field'), 2);
  const modelText = () => [...document.querySelectorAll('span')].map((span) => span.textContent.trim()).find((text) => text.startsWith('Decompression Model: '));
  const stopCells = () => [...document.querySelectorAll('tr')].filter((tr) => !tr.closest('#dive-plan-print')).map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent.trim())).filter((cells) => (cells[0] || '').startsWith('Stop @'));
  const schedule = async () => {
    await until(() => modelText() === 'Decompression Model: VPM-B · Conservatism: +2' && stopCells().length > 0, 'VPM-B +2 schedule');
    const tile = await until(() => document.querySelector('[role=group][aria-label=\"Total Runtime\"]'), 'summary');
    const runtime = await until(() => /\\d+ min/.exec(tile.textContent)?.[0], 'run time');
    return { stops: stopCells().map((cells) => cells[1] + ' ' + cells[2]), runtime };
  };
  const planned = await schedule();
  button('Save Plan').click();
  const save = await until(() => document.querySelector('[role=dialog]'), 'save dialog');
  fill(await until(() => field('Plan Name', save), 'plan name'), 'Window VPM-B');
  save.querySelector('button[type=submit]').click();
  await until(() => !document.querySelector('[role=dialog]'), 'plan saved');
  // Away and back: a fresh planner, then the saved plan from the list.
  link('Dashboard').click();
  await until(() => !field('Maximum Depth'), 'dashboard');
  link('Dive Planner').click();
  (await until(() => button('Load Plan'), 'load plan')).click();
  (await until(() => [...document.querySelectorAll('button')].find((b) => b.textContent.trim().startsWith('Window VPM-B')), 'saved plan')).click();
  await until(() => field('Maximum Depth')?.value === '60', 'loaded plan');
  const reopened = await schedule();
  return JSON.stringify({ ...planned, same: JSON.stringify(reopened) === JSON.stringify(planned) });" "$after"

# The schedule the engine plans for this dive under VPM-B +2.
expected='smoke: script={"stops":["36 m 1.0 min","33 m 1.0 min","30 m 1.0 min","27 m 1.0 min","24 m 1.0 min","21 m 1.0 min","18 m 2.0 min","15 m 2.0 min","12 m 3.0 min","9 m 6.0 min","6 m 10.0 min","3 m 18.0 min"],"runtime":"92 min","same":true}'
[ "$actual" = "$expected" ] || fail "$actual"
echo "planned: $actual"
runtime=92
stops=12

# What the service keeps: the model, its conservatism and the same schedule.
status=$(curl -sS --noproxy '*' -o "$tmp/plans.json" -w '%{http_code}' -H "Authorization: Bearer $token" "$service_url/dive-plans")
[ "$status" = 200 ] || fail "the plan list answered $status"
id=$(sed -n 's/.*"id":\([0-9]*\).*/\1/p' "$tmp/plans.json" | head -1)
status=$(curl -sS --noproxy '*' -o "$tmp/plan.json" -w '%{http_code}' -H "Authorization: Bearer $token" "$service_url/dive-plans/$id")
[ "$status" = 200 ] || fail "the plan answered $status"
python3 - "$tmp/plan.json" "$runtime" "$stops" <<'PY' || fail "the stored plan: $(cat "$tmp/plan.json")"
import json, math, sys
plan = json.load(open(sys.argv[1]))
profile = plan["diver_profile"]
assert (profile["decompression_model"], profile["conservatism"]) == ("vpmb", 2), profile
assert math.ceil(plan["total_runtime"] - 1e-9) == int(sys.argv[2]) or round(plan["total_runtime"]) == int(sys.argv[2]), plan["total_runtime"]
assert len(plan["deco_stops"]) == int(sys.argv[3]), plan["deco_stops"]
PY
