// The planner benchmark's table, for both runners: per plan and kind of
// edit, the recalculation's start to the redrawn result (median, 95th
// percentile, n) and the engine calls' share of it (median, 95th percentile).
// A runner's answers (one per plan, as bench-scenario.js returns them) in,
// lines of text out. From a shell: `node bench-report.mjs <engine> < answers`
// with one JSON answer per line.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

/** The value below which `q` of the sorted values lie (nearest rank). */
function quantile(sorted, q) {
  return sorted[Math.max(0, Math.ceil(q * sorted.length) - 1)];
}

function figures(values) {
  const sorted = values.filter((v) => Number.isFinite(v)).sort((a, b) => a - b);
  if (sorted.length === 0) return { median: '-', p95: '-', n: 0 };
  return { median: quantile(sorted, 0.5).toFixed(1), p95: quantile(sorted, 0.95).toFixed(1), n: sorted.length };
}

const KINDS = { depth: 'depth', time: 'bottom time', gf: 'GF', gas: 'deco gas +/-' };

/** The table's lines for `engine` (a browser's name) and its answers. */
export function reportLines(engine, answers) {
  const lines = [`${engine}: edit -> redrawn result (ms); engine calls apart`];
  lines.push('| plan | edit | median | p95 | n | engine median | engine p95 |');
  lines.push('|---|---|---|---|---|---|---|');
  for (const answer of answers) {
    for (const [kind, label] of Object.entries(KINDS)) {
      const measured = answer.kinds[kind];
      if (!measured) continue;
      const total = figures(measured.total);
      const engineCalls = figures(measured.engine);
      lines.push(`| ${answer.plan} (${answer.runtime}) | ${label} | ${total.median} | ${total.p95} | ${total.n} | ${engineCalls.median} | ${engineCalls.p95} |`);
    }
    const all = figures(Object.values(answer.kinds).flatMap((k) => k.total));
    lines.push(`| ${answer.plan} (${answer.runtime}) | all | ${all.median} | ${all.p95} | ${all.n} | | |`);
  }
  return lines;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const answers = readFileSync(0, 'utf8').split('\n').filter((l) => l.trim()).map((l) => JSON.parse(l));
  console.log(reportLines(process.argv[2] ?? 'engine', answers).join('\n'));
}
