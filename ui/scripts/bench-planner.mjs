// Benchmark (not a test): the time from the planner's debounced recalculation
// to the redrawn result, read from the view's own performance marks, in
// headless Chromium on the built interface. The plan: three levels on trimix
// 18/45 (60 m 15 min, 50 m 10 min, 40 m 10 min) with EAN 50 and oxygen.
// Service calls are cut off; the planner works on its own.
//   npm run build && node scripts/bench-planner.mjs [runs]
import { fileURLToPath } from 'node:url';
import { preview } from 'vite';
import { chromium } from 'playwright-core';

const root = fileURLToPath(new URL('..', import.meta.url));
const runs = Number(process.argv[2] ?? 25);
const server = await preview({ root, configFile: false, base: './', logLevel: 'warn', preview: { host: '127.0.0.1', port: 0 } });
const url = `http://127.0.0.1:${server.httpServer.address().port}/dive-planner`;
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run'],
});

async function addTank(page, card, { o2, he, count = 1, volume }) {
  await page.getByRole('button', { name: card }).click();
  const dialog = page.getByRole('dialog');
  if (he) await dialog.getByRole('switch', { name: 'Trimix' }).click();
  await dialog.getByLabel('O₂ %').fill(String(o2));
  if (he) await dialog.getByLabel('He %').fill(String(he));
  for (let i = 1; i < count; i++) await dialog.getByRole('button', { name: '+' }).click();
  if (volume) await dialog.getByLabel('Volume').fill(String(volume));
  await dialog.getByRole('button', { name: 'Add', exact: true }).click();
  await dialog.waitFor({ state: 'detached' });
}

async function addLevel(page, depth, duration) {
  await page.getByRole('region', { name: 'Depth Levels' }).getByRole('button', { name: 'Add Level' }).click();
  const dialog = page.getByRole('dialog', { name: 'Add Level' });
  await dialog.getByLabel('Depth (m)').fill(String(depth));
  await dialog.getByLabel('Duration (min)').fill(String(duration));
  await dialog.getByRole('button', { name: 'Add', exact: true }).click();
  await dialog.waitFor({ state: 'detached' });
}

const durations = [];
const engine = [];
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  await context.route('**/api/**', (route) => route.abort());
  await context.addInitScript(() => {
    localStorage.setItem('authToken', 'bench');
    localStorage.setItem('authUser', JSON.stringify({ name: 'Bench', email: 'bench@example.com', is_superuser: false, accepted_responsibility: true }));
    localStorage.setItem('authTokenExpiry', new Date(Date.now() + 86_400_000).toISOString());
    localStorage.setItem('disclaimer_accepted', 'true');
  });
  const page = await context.newPage();
  await page.goto(url);
  await page.getByRole('heading', { name: 'Dive Planner', level: 2 }).waitFor();
  await addTank(page, 'Add Bottom Gas', { o2: 18, he: 45, count: 2, volume: 24 });
  await addTank(page, 'Add Deco Gas', { o2: 50, volume: 11.1 });
  await addTank(page, 'Add Deco Gas', { o2: 100 });
  await page.getByRole('button', { name: 'Multi-Level Dive' }).click();
  for (const [depth, time] of [[60, 15], [50, 10], [40, 10]]) await addLevel(page, depth, time);
  const totalRuntime = page.getByRole('region', { name: 'Plan Summary' }).getByRole('group', { name: /Total Runtime/ });
  await totalRuntime.waitFor().catch(async (error) => {
    console.log(await page.getByRole('region', { name: 'Plan Summary' }).textContent());
    throw error;
  });
  await page.getByRole('button', { name: /Plan Settings/ }).click();
  const gfHigh = page.getByLabel('GF High');
  for (let i = 0; i < runs; i++) {
    const before = await page.evaluate(() => performance.getEntriesByName('halvora:plan-recalc-to-drawn').length);
    await gfHigh.fill(String(71 - (i % 2)));
    await page.waitForFunction((n) => performance.getEntriesByName('halvora:plan-recalc-to-drawn').length > n, before);
    durations.push(await page.evaluate(() => performance.getEntriesByName('halvora:plan-recalc-to-drawn').at(-1).duration));
    engine.push(await page.evaluate(() => performance.getEntriesByName('halvora:plan-engine').at(-1).duration));
  }
  const runtime = await totalRuntime.textContent();
  console.log(`plan: ${/\d+ min/.exec(runtime ?? "")?.[0] ?? runtime}`);
  await context.close();
} finally {
  await browser.close();
  await server.close();
}
function report(label, values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  console.log(`${label} over ${runs} edits: median ${at(0.5).toFixed(1)} ms, p90 ${at(0.9).toFixed(1)} ms, min ${sorted[0].toFixed(1)} ms`);
}
report('recalculation to redrawn result', durations);
report('  of which the engine (plan and bailout)', engine);
