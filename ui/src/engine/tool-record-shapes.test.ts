// @vitest-environment node
// The calculators' and the successive-dives analysis's results and their
// hand-kept TypeScript types (tool-types.ts) agree field by field. (The
// engine's records in types.ts are written from the engine's own record lists
// at build time and need no such check.) Each shape below lists every field
// of its type; the compiler (tsc -b in the build) refuses a shape that misses
// a field, names one the type lacks, or calls a field optional that the type
// requires. The tests then hold real engine results against the shapes: no
// unknown field, no required field missing.
import { describe, expect, it } from 'vitest';
import {
  analyzeSuccessiveDives,
  calculateRockBottom,
  calculateSac,
  createGas,
  equivalentGas,
  estimateGfNoDecoLimit,
  type DiveSuggestion,
  type EquivalentGas,
  type GfExplorerResult,
  type RockBottomResult,
  type SacResult,
  type SuccessiveDive,
  type SuccessiveDivesResult,
} from './index';

type Presence = 'required' | 'optional';
/** Every field of T, marked as the type marks it. */
type Shape<T> = { [K in keyof T]-?: {} extends Pick<T, K> ? 'optional' : 'required' };

const successiveDive: Shape<SuccessiveDive> = {
  diveNumber: 'required', depth: 'required', duration: 'required', gasName: 'required', ndlAvailable: 'required',
  ndlUsed: 'required', ndlUsedPercent: 'required', isNoDeco: 'required', tissuesAfter: 'required',
};
const diveSuggestion: Shape<DiveSuggestion> = {
  type: 'required', index: 'required', currentValue: 'required', rawValue: 'required', suggestedValue: 'required',
};
const successiveDivesResult: Shape<SuccessiveDivesResult> = {
  mode: 'required', isFeasible: 'required', dives: 'required', intervals: 'required', suggestions: 'optional',
  errors: 'required', warnings: 'required', errorFills: 'required', warningFills: 'required', gfHighUsed: 'required',
};
const equivalentGasShape: Shape<EquivalentGas> = { o2: 'required', he: 'required', n2: 'required' };
const sacResult: Shape<SacResult> = {
  status: 'required', litresPerMinute: 'required', cubicFeetPerMinute: 'required', rating: 'required',
};
const rockBottomResult: Shape<RockBottomResult> = {
  status: 'required', gasLiters: 'required', pressureBar: 'required', pressurePsi: 'required',
  ascentTime: 'required', stopApplied: 'required', shownGasLiters: 'required', shownPressureBar: 'required',
  shownPressurePsi: 'required', shownAscentTime: 'required',
};
const gfExplorerResult: Shape<GfExplorerResult> = {
  status: 'required', minutes: 'required', compartment: 'required', oxygen: 'required', ppo2: 'required',
  warnings: 'required',
};

/** The fields of `record` that its shape does not declare, and the required ones it lacks. */
function mismatches(record: unknown, shape: Record<string, Presence>): string[] {
  const present = Object.keys(record as object);
  const unknown = present.filter((key) => !(key in shape)).map((key) => `unknown ${key}`);
  const lacking = Object.entries(shape)
    .filter(([key, presence]) => presence === 'required' && !present.includes(key))
    .map(([key]) => `missing ${key}`);
  return [...unknown, ...lacking];
}

function expectShape(record: unknown, shape: Record<string, Presence>) {
  expect(mismatches(record, shape)).toEqual([]);
}

function expectEach(records: unknown[], shape: Record<string, Presence>) {
  expect(records.length).toBeGreaterThan(0);
  for (const record of records) expectShape(record, shape);
}

const air = createGas(21, 0, true, false);

describe('calculator results match their TypeScript types', () => {
  it('the loop gas of a rebreather', () => {
    expectShape(equivalentGas(30, 1.3, air), equivalentGasShape);
  });

  it('a successive-dives analysis with a suggestion', () => {
    const dive = (id: string, depth: number | null) => ({ id, depth, duration: 25, gas: air });
    const result = analyzeSuccessiveDives({
      dives: [dive('a', 18), dive('b', 18)],
      intervals: [{ id: 'i', minutes: null }],
    });
    expectShape(result, successiveDivesResult);
    expectEach(result.dives, successiveDive);
    expectEach(result.suggestions ?? [], diveSuggestion);
  });

  it('the diver tools', () => {
    expectShape(
      calculateSac({
        volume: 12, volumeUnit: 'liters', startPressure: 200, endPressure: 100, pressureUnit: 'bar', depth: 15,
        depthUnit: 'meters', time: 40,
      }),
      sacResult,
    );
    expectShape(
      calculateRockBottom({
        maxDepth: 30, depthUnit: 'meters', tankVolume: 24, sacRate: 20, stressFactor: 2, shareWithBuddy: true,
        ascentRate: 9, ascentRateUnit: 'mpm', includeSafetyStop: true, stopDepth: 5, stopDuration: 3,
      }),
      rockBottomResult,
    );
    expectShape(estimateGfNoDecoLimit({ depth: 30, depthUnit: 'meters', oxygen: 21, gfHigh: 70 }), gfExplorerResult);
  });
});
