// Benchmark (not a test): the time from the planner's debounced recalculation
// to the redrawn result, read from the view's own performance marks, in
// headless Chromium on the built interface. The plan: three levels on trimix
// 18/45 (60 m 15 min, 50 m 10 min, 40 m 10 min) with EAN 50 and oxygen.
// Service calls are cut off; the planner works on its own.
//   npm run build && node scripts/bench-planner.mjs [runs]
import { addTank, openPlanner, startBench, summaryRuntime } from './bench-page.mjs';

const runs = Number(process.argv[2] ?? 25);
const { browser, url, close } = await startBench();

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
  const { context, page } = await openPlanner(browser, url);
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
  console.log(`plan: ${await summaryRuntime(page)}`);
  await context.close();
} finally {
  await close();
}
function report(label, values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  console.log(`${label} over ${runs} edits: median ${at(0.5).toFixed(1)} ms, p90 ${at(0.9).toFixed(1)} ms, min ${sorted[0].toFixed(1)} ms`);
}
report('recalculation to redrawn result', durations);
report('  of which the engine (plan and bailout)', engine);
