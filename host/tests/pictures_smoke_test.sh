#!/usr/bin/env bash
# The tissue pictures and the comparison inside the real desktop window under
# Xvfb: the 60 m trimix plan (60 m for 25 min on 30 L of trimix 18/45 at
# 240 bar with EAN 50 and oxygen, GF 30/70), saved to the account service
# and opened in the window, shows the heat map (drawn on its canvas) and the
# 16 bars with one leading compartment; the real pointer (moved through GTK by
# the probe) over the profile chart moves the heat map's marker and the bars'
# moment, and over the heat map marks the chart; Compare keeps the plan as plan A and plan B at
# GF 50/80 shows both schedules and the differences. In the diver's unit
# system and theme given (metric light by default). With HALVORA_SCREENSHOTS
# set to a folder, what the window shows at each step is saved there.
#   pictures_smoke_test.sh <halvora> <smoke probe module> <interface dist folder> <halvora-server> [metric|imperial] [light|dark]
set -euo pipefail
system=${5:-metric}
theme=${6:-light}
source "$(dirname "$0")/window_session.sh" "$@"
[ -n "${HALVORA_SCREENSHOTS:-}" ] && export HALVORA_SMOKE_SNAPSHOTS=$HALVORA_SCREENSHOTS

email=window-pictures@example.com
password=window-pass-2025
create_account "$email" "$password"
imperial=false; depth_text='60 m'
[ "$system" = imperial ] && imperial=true && depth_text='197 ft'

send() {  # send METHOD PATH BODY: the status; the answer in $tmp/answer.json
  curl -sS --noproxy '*' -o "$tmp/answer.json" -w '%{http_code}' -X "$1" -H 'Content-Type: application/json' \
    -H "Authorization: Bearer $token" -d "$3" "$service_url$2"
}
status=$(send PUT /auth/profile/diver "{\"measurement_system\":\"$system\",\"gf_low\":30,\"gf_high\":70}")
[ "$status" = 200 ] || fail "the diver profile answered $status: $(cat "$tmp/answer.json")"
tank() {  # tank NAME GAS O2 HE BOTTOM VOLUME [PRESSURE]
  local deco=true; [ "$5" = true ] && deco=false
  echo "{\"name\":\"$1\",\"gas\":{\"name\":\"$2\",\"o2\":$3,\"he\":$4,\"is_bottom_gas\":$5,\"is_deco_gas\":$deco},\"volume\":$6,\"start_pressure\":${7:-200},\"reserve_pressure\":50}"
}
plan="{\"name\":\"Trimix 60\",\"max_depth\":60,\"bottom_time\":25,\"circuit_type\":\"open\",
  \"environment\":{\"water_type\":\"salt\",\"altitude\":0},
  \"diver_profile\":{\"use_imperial\":$imperial,\"gf_low\":30,\"gf_high\":70},
  \"tanks\":[$(tank 'Back Gas' 'Tx 18/45' 18 45 true 30 240),$(tank 'Stage EAN 50' 'EAN 50' 50 0 false 11.1),$(tank 'Stage Oxygen' Oxygen 100 0 false 7)]}"
status=$(send POST /dive-plans "$plan")
[ "$status" = 201 ] || [ "$status" = 200 ] || fail "the plan answered $status: $(cat "$tmp/answer.json")"

run_window "$page_helpers
  $(sign_in_steps "$email" "$password")
  const frames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const probe = (request) => window.webkit.messageHandlers.halvoraProbe.postMessage(request);
  // Scrolls an element to the top of the window, below the page's header.
  const toTop = async (element) => {
    element.scrollIntoView({ block: 'start' });
    window.scrollBy(0, -90);
    await frames();
  };
  // What the window shows, once the header has settled into its scrolled form.
  const shot = async (name) => {
    await sleep(400);
    return probe({ snapshot: name + '-$system-$theme' });
  };
  const text = (element) => element.textContent.replace(/\\s+/g, ' ').trim();
  const region = (title) => [...document.querySelectorAll('section[aria-labelledby], [role=region]')].find((s) =>
    text(document.getElementById(s.getAttribute('aria-labelledby')) ?? { textContent: '' }) === title || s.getAttribute('aria-label') === title);
  const type = (input, value) => { input.focus(); fill(input, String(value)); input.blur(); };
  // The real pointer over a fraction (fx, fy) of an element, scrolled into view.
  const point = async (element, fx, fy, margin = 0) => {
    const seen = element.getBoundingClientRect();
    if (seen.top < 90 || seen.bottom > innerHeight) await toTop(element);
    const box = element.getBoundingClientRect();
    await probe({ pointer: [box.left + margin + (box.width - margin - 5) * fx, box.top + box.height * fy] });
    await frames();
  };
  // The theme asked for, whatever the window started with.
  const other = '$theme' === 'dark' ? 'Switch to dark mode' : 'Switch to light mode';
  const themeSwitch = await until(() => document.querySelector('button[aria-label^=\"Switch to \"]'), 'theme switch');
  if (themeSwitch.getAttribute('aria-label') === other) themeSwitch.click();
  const link = (name) => [...nav.querySelectorAll('a')].find((a) => a.textContent.trim() === name);
  (await until(() => link('Dive Planner'), 'planner link')).click();
  (await until(() => button('Load Plan'), 'load plan')).click();
  (await until(() => [...document.querySelectorAll('button')].find((b) => b.textContent.trim().startsWith('Trimix 60')), 'saved plan')).click();
  const runtimeOf = (root) => Number(/(\\d+) min/.exec(root?.querySelector('[role=group][aria-label^=\"Total Runtime\"]')?.textContent ?? '')?.[1]);
  let runtimeA = 0;
  await until(() => { const now = runtimeOf(region('Plan Summary')); const same = now > 60 && now === runtimeA; runtimeA = now; return same; }, 'plan A', 60);

  // The pictures, opened: the heat map drawn on its canvas, 16 bars, one leading.
  const card = await until(() => region('Tissues'), 'Tissues card');
  (await until(() => button('Show tissues', card), 'Show tissues')).click();
  const map = await until(() => card.querySelector('canvas[role=img]'), 'heat map');
  await until(() => map.width > 0 && map.height > 0, 'heat map size');
  await frames();
  const pixels = map.getContext('2d').getImageData(0, 0, map.width, map.height).data;
  let painted = 0, colours = new Set();
  for (let i = 0; i < pixels.length; i += 4 * 7) if (pixels[i + 3] > 0) { painted++; colours.add(pixels[i] + ',' + pixels[i + 1] + ',' + pixels[i + 2]); }
  const caption = () => text(card.querySelector('table caption'));
  const bars = card.querySelector('[data-testid=tissue-bars]');
  const atBottom = caption();
  const rows = [...card.querySelectorAll('table tbody tr')].length;
  const leading = bars.querySelectorAll('[data-leading]').length;
  const barRows = [...bars.children].filter((row) => /^\d+$/.test(row.firstElementChild?.textContent ?? '')).length;
  await toTop(region('Dive Profile'));
  await shot('tissues');
  // Scrolled, the header hides the page under it (no backdrop blur is drawn here).
  const headerColour = getComputedStyle(document.querySelector('header')).backgroundColor;
  const alpha = /\/\s*([\d.]+)(%?)\s*\)$/.exec(headerColour) ?? /^rgba\([^,]+,[^,]+,[^,]+,\s*([\d.]+)()\)$/.exec(headerColour);
  const header = alpha ? Number(alpha[1]) / (alpha[2] ? 100 : 1) : 1;

  // The pointer over the chart: the heat map's marker and the bars' moment follow.
  const chart = await until(() => region('Dive Profile')?.querySelector('figure'), 'profile chart');
  await toTop(chart);
  await point(chart, 0.2, 0.5, 50);
  const marker = await until(() => card.querySelector('[data-testid=heat-map-marker]'), 'marker on the heat map', 10).then(() => true, () => false);
  const underChart = caption();
  // The pointer over the heat map: the chart marks the moment, the bars follow.
  await toTop(card);
  await point(map, 0.7, 0.5, 50);
  const chartMarker = await until(() => region('Dive Profile').querySelector('.profile-marker'), 'marker on the chart', 10).then(() => true, () => false);
  const underMap = caption();
  await shot('tissues-pointer');
  await probe({ pointer: [-1, -1] });
  const cleared = await until(() => !region('Dive Profile').querySelector('.profile-marker'), 'marker gone', 10).then(() => true, () => false);

  // Compare: plan A kept, plan B at GF 50/80.
  button('Compare').click();
  const comparison = await until(() => region('Comparison'), 'comparison');
  if (!field('GF High')) [...document.querySelectorAll('button')].find((b) => text(b).startsWith('Plan Settings')).click();
  type(await until(() => field('GF High'), 'GF High'), 80);
  type(field('GF Low'), 50);
  const differences = () => region('Differences');
  const cells = (start) => [...(differences()?.querySelectorAll('tr') ?? [])].find((tr) => text(tr).startsWith(start));
  const cellTexts = (start) => [...(cells(start)?.querySelectorAll('td') ?? [])].map(text);
  await until(() => cellTexts('Decompression Model')[1] === 'Bühlmann ZH-L16C 50/80', 'plan B at 50/80', 30);
  await frames();
  const stops = (title) => [...region(title).querySelectorAll('tbody tr')].filter((tr) => text(tr).startsWith('Stop @')).length;
  const tableRuntime = (title) => Number(/(\\d+) min/.exec(region(title).querySelector('tfoot td.font-bold')?.textContent ?? '')?.[1]);
  const runtimeB = runtimeOf(region('Plan Summary'));
  const lines = comparison.querySelectorAll('figure .recharts-line').length;
  await toTop(comparison);
  await shot('compare');
  await toTop(differences());
  await shot('compare-differences');
  return JSON.stringify({
    heatMap: { painted: painted > 100, colours: colours.size > 3 },
    header, atBottom, rows, barRows, leading, marker, movedByChart: underChart !== atBottom, chartMarker,
    movedByMap: underMap !== underChart, cleared,
    compare: { runtimeA, runtimeB, tableA: tableRuntime('Plan A'), tableB: tableRuntime('Plan B'), stopsA: stops('Plan A'), stopsB: stops('Plan B'), lines,
      model: cellTexts('Decompression Model'), total: cellTexts('Total Runtime'), depth: cellTexts('Maximum Depth').slice(0, 2) },
  });"

echo "window: $actual"
python3 - "${actual#smoke: script=}" "$depth_text" <<'PY' || fail "$actual"
import json, re, sys
got, depth = json.loads(sys.argv[1]), sys.argv[2]
assert got["heatMap"] == {"painted": True, "colours": True}, "the heat map is not drawn"
assert got["header"] >= 0.9, f"the scrolled header lets the page show through ({got['header']})"
assert re.fullmatch(r"Tissues at 2\d(\.\d)? min, " + depth, got["atBottom"]), got["atBottom"]
assert (got["rows"], got["barRows"], got["leading"]) == (16, 16, 1), "16 compartments, one leading"
assert got["marker"] and got["movedByChart"], "the pointer over the chart moves the heat map's marker and the bars"
assert got["chartMarker"] and got["movedByMap"], "the pointer over the heat map marks the chart and moves the bars"
assert got["cleared"], "the pointer leaving clears the chart's marker"
c = got["compare"]
a, b = c["runtimeA"], c["runtimeB"]
assert 60 < b < a and (c["tableA"], c["tableB"]) == (a, b), c
assert c["stopsA"] > 3 and c["stopsB"] > 3 and c["lines"] == 2, c
assert c["model"] == ["Bühlmann ZH-L16C 30/70", "Bühlmann ZH-L16C 50/80", ""], c["model"]
assert c["total"] == [f"{a} min", f"{b} min", f"−{a - b} min"], c["total"]
assert c["depth"] == [depth, depth], c["depth"]
PY
echo "pictures and comparison in the window: ok ($system, $theme)"
