// Benchmark (not a test): the planner's edit -> redrawn result in headless
// Chromium on the built interface, with the scenario the desktop window runs
// too (bench-scenario.js; host/tests/planner_bench.sh is the window's
// runner): two plans (three-level trimix, rebreather with bailout), four
// kinds of edit, 30 of each by default, read from the planner's own
// performance measures. Service calls are cut off; the planner works on its
// own.
//   npm run build && node scripts/bench-planner.mjs [edits] [plan…]
import { readFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { openPlanner, startBench } from './bench-page.mjs';
import { reportLines } from './bench-report.mjs';

const edits = Number(process.argv[2] ?? 30);
const plans = process.argv.length > 3 ? process.argv.slice(3) : ['trimix', 'rebreather'];
const scenario = readFileSync(new URL('./bench-scenario.js', import.meta.url), 'utf8');

const load = () => loadavg().map((l) => l.toFixed(2)).join(' ');
console.log(`load: ${load()}`);
const { browser, url, close } = await startBench();
const answers = [];
try {
  for (const plan of plans) {
    const { context, page } = await openPlanner(browser, url);
    page.on('console', (message) => {
      if (message.text().startsWith('bench:')) console.log(message.text());
    });
    answers.push(await page.evaluate(`(${scenario})(${JSON.stringify({ plan, edits })})`));
    await context.close();
  }
} finally {
  await close();
}
console.log(reportLines('Chromium', answers).join('\n'));
console.log(`load: ${load()}`);
