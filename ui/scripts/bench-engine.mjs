// Benchmark (not a test): the engine in WebAssembly on the plans of
// engine/bench/plans.json, the ones halvora-bench times natively. Times are
// processor time (this process, all its threads; natively the benchmark's CPU
// column), which a busy machine disturbs far less than the wall clock. For
// each plan, medians of 9 rounds:
//   wasm callJson   the module's text call alone (arguments text in, result
//                   text out)
//   wasm packed     the module's packed call alone (result text with the
//                   profile points handed over as numbers)
//   interface call  what a view pays: the facade's calculateDivePlan (arguments
//                   written, the packed call, the result parsed into objects)
//   text call       the same through the text call alone (arguments written,
//                   callJson, the whole answer parsed): what the packed form
//                   saves
// A plan whose name ends in Vpmb<N> is the plan of the same name without it,
// planned under VPM-B +N: its interface call and native plan time are printed
// beside the Bühlmann plan's, with the ratio.
// Given the native benchmark (default ../build/bin/halvora-bench, when built),
// it runs that too and prints the native plan time beside them and the ratio
// of the interface call to it, all from the same run.
//   node scripts/bench-engine.mjs [path/to/halvora-bench]
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';

const root = fileURLToPath(new URL('..', import.meta.url));
const plans = JSON.parse(readFileSync(new URL('../../engine/bench/plans.json', import.meta.url), 'utf8'));
const wasmBinary = readFileSync(new URL('../src/engine/wasm/engine.wasm', import.meta.url));
const nativeBench = process.argv[2] ?? fileURLToPath(new URL('../../build/bin/halvora-bench', import.meta.url));

// The facade itself, loaded through Vite with the interface's own configuration
// (its aliases included), as the interface loads it.
const vite = await createServer({ root, logLevel: 'warn', server: { middlewareMode: true }, appType: 'custom' });
const facade = await vite.ssrLoadModule('/src/engine/index.ts');
await facade.loadEngine({ wasmBinary });
const { default: createEngine } = await vite.ssrLoadModule('/src/engine/wasm/engine.mjs');
const module = await createEngine({ wasmBinary });

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

const cpu = () => {
  const { user, system } = process.cpuUsage();
  return user + system;
};

// Microseconds per call: 9 rounds of calls filling about 50 ms each, after a
// warm-up (at least 300 calls and 300 ms) that lets the WebAssembly and
// JavaScript compilers settle.
function time(fn) {
  const start = cpu();
  let calls = 0;
  while (calls < 300 || cpu() - start < 300_000) {
    fn();
    calls += 1;
  }
  const perRound = Math.max(5, Math.round(calls / 6));
  const rounds = [];
  for (let r = 0; r < 9; r++) {
    const begin = cpu();
    for (let i = 0; i < perRound; i++) fn();
    rounds.push((cpu() - begin) / perRound);
  }
  return median(rounds);
}

function nativeTimes() {
  if (!existsSync(nativeBench)) return new Map();
  const report = JSON.parse(
    execFileSync(nativeBench, ['--benchmark_format=json', '--benchmark_filter=.'], { maxBuffer: 16 << 20 }).toString(),
  );
  const times = new Map();
  for (const row of report.benchmarks) {
    if (row.aggregate_name === 'median') times.set(row.run_name.replace(/\/repeats:\d+$/, ''), row.cpu_time);
  }
  return times;
}

const rows = [];
for (const plan of plans) {
  const argumentsText = JSON.stringify(plan.arguments);
  const call = facade[plan.function];
  rows.push({
    plan: plan.name,
    wasmCallJson: time(() => module.callJson(plan.function, argumentsText)),
    wasmPacked: time(() => {
      module.callJsonPacked(plan.function, argumentsText);
      module.packedNumbers();
    }),
    interfaceCall: time(() => call(plan.arguments)),
    textCall: time(() => JSON.parse(module.callJson(plan.function, JSON.stringify(plan.arguments)))),
  });
}
await vite.close();

const native = nativeTimes();
const fmt = (us) => (us === undefined ? '-' : us.toFixed(1));
console.log('processor µs per call, medians of 9 rounds (native: halvora-bench medians)');
console.log(
  ['plan', 'native plan', 'native callJson', 'native packed', 'wasm callJson', 'wasm packed', 'interface call', 'text call', 'interface / native plan'].join('\t'),
);
for (const row of rows) {
  const plain = native.get(row.plan);
  const ratio = plain ? `${(row.interfaceCall / plain).toFixed(1)}x` : '-';
  console.log(
    [
      row.plan,
      fmt(plain),
      fmt(native.get(`${row.plan}/callJson`)),
      fmt(native.get(`${row.plan}/callJsonPacked`)),
      fmt(row.wasmCallJson),
      fmt(row.wasmPacked),
      fmt(row.interfaceCall),
      fmt(row.textCall),
      ratio,
    ].join('\t'),
  );
}

const byName = new Map(rows.map((row) => [row.plan, row]));
for (const row of rows) {
  const base = /^(.*)Vpmb(\d)$/.exec(row.plan);
  const buhlmann = base && byName.get(base[1]);
  if (!buhlmann) continue;
  const nativeRatio = native.get(row.plan) && native.get(base[1]) ? ` (native ${fmt(native.get(row.plan))} vs ${fmt(native.get(base[1]))} µs, ${(native.get(row.plan) / native.get(base[1])).toFixed(1)}x)` : '';
  console.log(
    `${base[1]}: VPM-B +${base[2]} beside Bühlmann, interface call ${fmt(row.interfaceCall)} vs ${fmt(buhlmann.interfaceCall)} µs, ${(row.interfaceCall / buhlmann.interfaceCall).toFixed(1)}x${nativeRatio}`,
  );
}
