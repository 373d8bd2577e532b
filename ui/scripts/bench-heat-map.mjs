// Benchmark (not a test): drawing the tissue heat map of a plan of about three
// hours, read from the card's own performance measure, in headless Chromium on
// the built interface. The plan: 60 m for 60 min on trimix 18/45 with EAN 50
// and oxygen (GF 30/70). Each run changes the page width (below the page's
// width cap), which redraws the whole map.
//   npm run build && node scripts/bench-heat-map.mjs [runs]
import { addTank, openPlanner, startBench, summaryRuntime } from './bench-page.mjs';

const runs = Number(process.argv[2] ?? 30);
const { browser, url, close } = await startBench();
const MEASURE = 'halvora:tissue-heat-map';

const durations = [];
let summary = '';
try {
  const { context, page } = await openPlanner(browser, url);
  const planner = page.getByRole('main');
  await planner.getByLabel('Maximum Depth').first().fill('60');
  await planner.getByLabel('Bottom Time').first().fill('60');
  await addTank(page, 'Add Bottom Gas', { o2: 18, he: 45, count: 2, volume: 24 });
  await addTank(page, 'Add Deco Gas', { o2: 50, volume: 11.1 });
  await addTank(page, 'Add Deco Gas', { o2: 100, volume: 11.1 });
  const card = page.getByRole('region', { name: 'Tissues', exact: true });
  summary = await summaryRuntime(page);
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
  await close();
}
const sorted = [...durations].sort((a, b) => a - b);
const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
console.log(`heat map draw over ${runs} redraws: median ${at(0.5).toFixed(2)} ms, p90 ${at(0.9).toFixed(2)} ms, min ${sorted[0].toFixed(2)} ms`);
