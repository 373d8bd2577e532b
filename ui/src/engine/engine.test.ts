// @vitest-environment node
// The engine through its WebAssembly build and the typed facade (loaded with
// the module's bytes in test/setup.ts), on reference dives; and, when the
// native command-line planner of the same tree is at hand, the same plans
// computed natively must agree.
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import {
  analyzeSuccessiveDives,
  calculateBailoutPlan,
  calculateDivePlan,
  callEngine,
  createGas,
  createTank,
  formatGasName,
  maxOperatingDepth,
  noDecoLimit,
  type BailoutResult,
  type DivePlanInput,
  type DivePlanResult,
  type DiverProfile,
  type SuccessiveDivesInput,
} from './index';

function dive(depth: number, time: number, deco: number[] = [], profile: Partial<DiverProfile> = {}): DivePlanInput {
  const tanks = [
    createTank(createGas(21, 0, true, false), 30, 200),
    ...deco.map((o2) => createTank(createGas(o2, 0, false, true, 1.6), 11.1, 200)),
  ];
  return { maxDepth: depth, bottomTime: time, tanks, diverProfile: profile };
}

const air = () => createGas(21, 0, true, false);
const SUCCESSIVE: SuccessiveDivesInput = {
  dives: [
    { id: 'd1', depth: 30, duration: 15, gas: air() },
    { id: 'd2', depth: 18, duration: null, gas: air() },
  ],
  intervals: [{ id: 'i1', minutes: 60 }],
};

const REFERENCE = [
  {
    name: '18 m / 20 min air: no decompression',
    input: () => dive(18, 20),
    runtime: 28,
    deco: 0,
    stops: [],
  },
  {
    name: '40 m / 20 min air',
    input: () => dive(40, 20),
    runtime: 77,
    deco: 45,
    stops: [
      [18, 2, 26],
      [15, 2, 29],
      [12, 2, 32],
      [9, 5, 35],
      [6, 9, 41],
      [3, 25, 51],
    ],
  },
  {
    name: '40 m / 20 min air, stops not rounded',
    input: () => dive(40, 20, [], { roundStopsToMinutes: false }),
    runtime: 75,
    deco: 43,
    stops: [
      [18, 1.5, 26],
      [15, 1.5, 29],
      [12, 2.5, 31],
      [9, 4.5, 35],
      [6, 9.5, 40],
      [3, 23.5, 51],
    ],
  },
  {
    name: '40 m / 20 min air with EAN 50 and oxygen',
    input: () => dive(40, 20, [50, 100]),
    runtime: 47,
    deco: 13,
    stops: [
      [18, 1, null],
      [12, 1, null],
      [9, 2, null],
      [6, 2, null],
      [3, 6, null],
    ],
  },
];

describe('calculateDivePlan through WebAssembly', () => {
  it.each(REFERENCE)('$name', ({ input, runtime, deco, stops }) => {
    const result = calculateDivePlan(input());
    expect(result.isValid).toBe(true);
    expect(result.errors).toEqual([]);
    expect(result.totalRuntime).toBe(runtime);
    expect(result.totalDecoTime).toBe(deco);
    expect(result.decoStops.map((s) => [s.depth, s.duration, stops.length && s.runTime])).toEqual(
      stops.map(([d, m, r]) => [d, m, r === null ? result.decoStops.find((s) => s.depth === d)?.runTime : r]),
    );
  });

  it.each([
    { name: 'NaN depth', patch: { maxDepth: NaN }, field: 'maxDepth' },
    { name: 'infinite time', patch: { bottomTime: Infinity }, field: 'bottomTime' },
    { name: 'text for a number', patch: { maxDepth: '40' as unknown as number }, field: 'maxDepth' },
  ])('unreadable input gives an error naming the field: $name', ({ patch, field }) => {
    const result = calculateDivePlan({ ...dive(40, 20), ...patch });
    expect(result.isValid).toBe(false);
    expect(result.errors).toHaveLength(1);
    expect(result.errors[0]).toMatchObject({ type: 'error', code: 'INVALID_INPUT', details: field });
    expect(result.decoStops).toEqual([]);
  });

  it('plan errors are data', () => {
    const result = calculateDivePlan({ maxDepth: 0, bottomTime: 0, tanks: [], diverProfile: {} });
    expect(result.isValid).toBe(false);
    expect(result.errors.map((e) => e.code)).toEqual(['INVALID_DEPTH', 'INVALID_TIME', 'NO_TANKS', 'NO_BOTTOM_GAS']);
  });
});

describe('rebreather and successive dives', () => {
  it('a rebreather plan and its open-circuit bailout', () => {
    const input: DivePlanInput = {
      maxDepth: 40,
      bottomTime: 30,
      tanks: [],
      diverProfile: {},
      circuitType: 'closed',
      ccrConfig: {},
    };
    const result = calculateDivePlan(input);
    expect(result.isValid).toBe(true);
    expect(result.circuitType).toBe('closed');
    expect(result.ccrMetrics?.diluentName).toBe('Air');
    const bailout = calculateBailoutPlan({
      result,
      bailoutConfig: { enabled: true, bailoutTanks: dive(40, 30, [50]).tanks },
    });
    expect(bailout.ocPlanResult.decoStops.length).toBeGreaterThan(0);
    expect(bailout.gasRequirements.length).toBeGreaterThan(0);
  });

  it('suggests the open bottom time of a second dive', () => {
    const result = analyzeSuccessiveDives(SUCCESSIVE);
    expect(result.mode).toBe('suggest_time');
    expect(result.dives).toHaveLength(2);
    const suggestion = result.suggestions?.find((s) => s.type === 'time');
    expect(typeof suggestion?.suggestedValue).toBe('number');
    expect(suggestion!.suggestedValue).toBeLessThanOrEqual(suggestion!.rawValue);
  });

  it('reads unlimited values back as Infinity', () => {
    const shallow = structuredClone(SUCCESSIVE);
    shallow.dives = shallow.dives.map((d) => ({ ...d, depth: 6 }));
    const result = analyzeSuccessiveDives(shallow);
    expect(result.dives[0].ndlAvailable).toBe(Infinity);
  });
});

// The facade takes plans with their profile points packed as numbers; what it
// hands to views must be exactly what the plain text answer reads as.
describe('packed profile points', () => {
  const benchPlans = JSON.parse(readFileSync(new URL('../../../engine/bench/plans.json', import.meta.url), 'utf8')) as {
    name: string;
    function: string;
    arguments: DivePlanInput;
  }[];
  const bailoutConfig = { enabled: true, bailoutTanks: dive(50, 25, [50]).tanks };
  const ccrWithBailout: DivePlanInput = { ...dive(50, 25), circuitType: 'closed', ccrConfig: {}, bailoutConfig };
  let textEngine: { callJson(name: string, args: string): string };
  beforeAll(async () => {
    const { default: createEngine } = await import('./wasm/engine.mjs');
    textEngine = await createEngine({ wasmBinary: readFileSync(new URL('./wasm/engine.wasm', import.meta.url)) });
  });

  it.each([
    ...benchPlans.map((plan) => ({ name: plan.name, fn: plan.function, args: plan.arguments as object })),
    { name: 'rebreather with its bailout inside', fn: 'calculateDivePlan', args: ccrWithBailout },
    { name: 'no profile (invalid plan)', fn: 'calculateDivePlan', args: dive(0, 20) },
    { name: 'unreadable arguments', fn: 'calculateDivePlan', args: { ...dive(40, 20), maxDepth: 'deep' } },
  ])('$name', ({ fn, args }) => {
    const text = JSON.parse(textEngine.callJson(fn, JSON.stringify(args))) as unknown;
    const outcome = callEngine<unknown>(fn, args);
    expect(outcome.ok ? outcome.value : { error: { message: outcome.reason.message } }).toStrictEqual(
      outcome.ok ? text : { error: { message: outcome.reason.message } },
    );
    if (fn === 'calculateDivePlan' && outcome.ok) {
      expect((outcome.value as DivePlanResult).profilePoints.length).toBe((text as DivePlanResult).profilePoints.length);
    }
  });

  it('a bailout plan, and a plan after it with no profile', () => {
    const plan = calculateDivePlan(ccrWithBailout);
    const args = { result: plan, bailoutConfig };
    const text = JSON.parse(textEngine.callJson('calculateBailoutPlan', JSON.stringify(args))) as BailoutResult;
    expect(text.ocPlanResult.profilePoints.length).toBeGreaterThan(0);
    expect(calculateBailoutPlan(args)).toStrictEqual(text);
    // The numbers of one call never leak into the next.
    expect(calculateDivePlan(dive(0, 20)).profilePoints).toEqual([]);
  });
});

describe('helpers', () => {
  it.each([
    { o2: 21, limit: 1.4, mod: 56 },
    { o2: 50, limit: 1.6, mod: 22 },
    { o2: 10, limit: 1.4, mod: 129 },
  ])('MOD of $o2 % at $limit bar is $mod m', ({ o2, limit, mod }) => {
    expect(maxOperatingDepth(o2, limit)).toBe(mod);
  });

  it('names gases and reads unlimited no-decompression limits back as Infinity', () => {
    expect(formatGasName(18, 45)).toBe('Tx 18/45');
    const air = createGas(21, 0);
    expect(noDecoLimit({ depth: 3, gas: air, gf: 70 })).toBe(Infinity);
    expect(noDecoLimit({ depth: 30, gas: air, gf: 70 })).toBeGreaterThan(0);
  });

  it('an unknown function is an error, not a crash', () => {
    const outcome = callEngine('noSuchFunction', {});
    expect(outcome.ok).toBe(false);
  });
});

// Paths where two documents differ; numbers may differ in the last few bits
// (the two C libraries' exp and pow need not round identically).
function differences(a: unknown, b: unknown, path = ''): string[] {
  if (typeof a === 'number' && typeof b === 'number') {
    return Math.abs(a - b) <= 1e-9 * Math.max(1, Math.abs(a), Math.abs(b)) ? [] : [`${path}: ${a} != ${b}`];
  }
  if (Array.isArray(a) && Array.isArray(b)) {
    if (a.length !== b.length) return [`${path}: length ${a.length} != ${b.length}`];
    return a.flatMap((item, i) => differences(item, b[i], `${path}[${i}]`));
  }
  if (a && b && typeof a === 'object' && typeof b === 'object') {
    const keys = [...new Set([...Object.keys(a), ...Object.keys(b)])].sort();
    return keys.flatMap((k) =>
      differences((a as Record<string, unknown>)[k], (b as Record<string, unknown>)[k], `${path}.${k}`),
    );
  }
  return a === b ? [] : [`${path}: ${JSON.stringify(a)} != ${JSON.stringify(b)}`];
}

// The native planner of this build tree (ctest passes its path).
const nativePlanner = process.env.HALVORA_PLAN;

/** Its JSON answer; status 1 (a plan with errors, an infeasible sequence) still prints it. */
function runNative(args: string[], input: unknown): unknown {
  const run = spawnSync(nativePlanner!, args, { input: JSON.stringify(input), encoding: 'utf8' });
  expect([0, 1]).toContain(run.status);
  return JSON.parse(run.stdout) as unknown;
}
const AGREEMENT = [
  ...REFERENCE,
  {
    name: 'rebreather 40 m / 30 min, default loop',
    input: (): DivePlanInput => ({
      maxDepth: 40,
      bottomTime: 30,
      tanks: [],
      diverProfile: {},
      circuitType: 'closed',
      ccrConfig: {},
    }),
  },
  {
    name: 'two levels at altitude in fresh water',
    input: (): DivePlanInput => ({
      ...dive(30, 35, [50]),
      levels: [
        { id: 'a', depth: 30, duration: 20, order: 0 },
        { id: 'b', depth: 15, duration: 15, order: 1 },
      ],
      environment: { waterType: 'fresh', altitude: 1200 },
    }),
  },
];

describe.skipIf(!nativePlanner || !existsSync(nativePlanner))('WebAssembly and native agree', () => {
  it.each(AGREEMENT)('$name', ({ input }) => {
    const plan = input();
    const native = runNative(['--json', '-'], plan);
    expect(differences(calculateDivePlan(plan), native)).toEqual([]);
  });

  it('successive dives', () => {
    const native = runNative(['--successive', '--json', '-'], SUCCESSIVE);
    const wasm = callEngine<unknown>('analyzeSuccessiveDives', SUCCESSIVE);
    expect(wasm.ok && differences(wasm.value, native)).toEqual([]);
  });
});
