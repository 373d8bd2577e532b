// Benchmark (not a test): drawing the tissue heat map of a plan of about three
// hours, read from the card's own performance measure, in headless Chromium on
// the built interface. The plan: 60 m for 60 min on trimix 18/45 with EAN 50
// and oxygen (GF 30/70). Each run changes the page width by a pixel, which
// redraws the whole map.
//   npm run build && node scripts/bench-heat-map.mjs [runs]
import { fileURLToPath } from 'node:url';
import { preview } from 'vite';
import { chromium } from 'playwright-core';

const root = fileURLToPath(new URL('..', import.meta.url));
const runs = Number(process.argv[2] ?? 30);
const server = await preview({ root, configFile: false, base: './', logLevel: 'warn', preview: { host: '127.0.0.1', port: 0 } });
const url = `http://127.0.0.1:${server.httpServer.address().port}/dive-planner`;
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run'],
});
const MEASURE = 'halvora:tissue-heat-map';

async function addTank(page, card, { o2, he, count = 1, volume }) {
  await page.getByRole('button', { name: card }).click();
  const dialog = page.getByRole('dialog');
  if (he) await dialog.getByRole('switch', { name: 'Trimix' }).click();
  await dialog.getByLabel('O₂ %', { exact: true }).fill(String(o2));
  if (he) await dialog.getByLabel('He %', { exact: true }).fill(String(he));
  for (let i = 1; i < count; i++) await dialog.getByRole('button', { name: '+' }).click();
  if (volume) await dialog.getByLabel('Volume').fill(String(volume));
  await dialog.getByRole('button', { name: 'Add', exact: true }).click();
  await dialog.waitFor({ state: 'detached' });
}

const durations = [];
let summary = '';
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
  const planner = page.getByRole('main');
  await planner.getByLabel('Maximum Depth').first().fill('60');
  await planner.getByLabel('Bottom Time').first().fill('60');
  await addTank(page, 'Add Bottom Gas', { o2: 18, he: 45, count: 2, volume: 24 });
  await addTank(page, 'Add Deco Gas', { o2: 50, volume: 11.1 });
  await addTank(page, 'Add Deco Gas', { o2: 100, volume: 11.1 });
  const card = page.getByRole('region', { name: 'Tissues', exact: true });
  const total = await page.getByRole('region', { name: 'Plan Summary' }).getByRole('group', { name: /Total Runtime/ }).textContent();
  summary = /\d+ min/.exec(total ?? '')?.[0] ?? total;
  await card.getByRole('button', { name: 'Show tissues' }).click();
  await card.getByRole('img').waitFor();
  await page.waitForFunction((name) => performance.getEntriesByName(name).length > 0, MEASURE);
  const moments = await card.getByRole('table').locator('tbody tr').count();
  for (let i = 0; i < runs; i++) {
    const before = await page.evaluate((name) => performance.getEntriesByName(name).length, MEASURE);
    // The page's column is capped in width: step below the cap so the card (and the canvas) resizes.
    await page.setViewportSize({ width: i % 2 ? 900 : 940, height: 900 });
    await page.waitForFunction(([name, n]) => performance.getEntriesByName(name).length > n, [MEASURE, before]);
    durations.push(await page.evaluate((name) => performance.getEntriesByName(name).at(-1).duration, MEASURE));
  }
  console.log(`plan: ${summary}; table rows ${moments}`);
  await context.close();
} finally {
  await browser.close();
  await server.close();
}
const sorted = [...durations].sort((a, b) => a - b);
const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
console.log(`heat map draw over ${runs} redraws: median ${at(0.5).toFixed(2)} ms, p90 ${at(0.9).toFixed(2)} ms, min ${sorted[0].toFixed(2)} ms`);
