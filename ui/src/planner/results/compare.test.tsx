// Two plans compared on real engine results: the differences read B − A of
// the figures shown, cylinders pair by their id, and the panels are found by
// their titles.
import { beforeAll, describe, expect, it } from 'vitest';
import { render, screen, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { calculateDivePlan, createTank, litresToCubicFeet, metersToFeet, type DivePlanInput, type DivePlanResult } from '../../engine';
import { i18n, initI18n } from '../../i18n';
import { bottomGas, ccrDive, decoGas, openDive } from '../../test/plans';
import { chartModel } from './chart-samples';
import { comparisonRows, modelText, pairModel, quantityText, type ComparedPlan, type Quantity } from './compare';
import { Comparison } from './compare-panel';
import { roundHalfUp } from './result-format';
import type { DepthUnit, MeasurementSystem } from './result-types';

beforeAll(async () => {
  await initI18n(null, ['en']);
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
});

/** 60 m for 20 min on trimix 18/45 with EAN 50 and oxygen, at the gradient factors given. */
function trimix60(gfLow: number, gfHigh: number, stage = 50): DivePlanInput {
  const tanks = [createTank(bottomGas(18, 45), 24, 200), createTank(decoGas(stage), 11.1, 200), createTank(decoGas(100), 5.5, 200)];
  // The same cylinder keeps its id when only its mix changes, as the planner's tank dialog does.
  tanks.forEach((tank, index) => (tank.id = `tank-${index}`));
  return openDive(60, 20, { tanks, profile: { gfLow, gfHigh } });
}

const plan = (input: DivePlanInput): ComparedPlan => ({ input, result: calculateDivePlan(input) });
const row = (rows: ReturnType<typeof comparisonRows>, id: string) => rows.find((r) => r.id === id)!;

describe('the differences', () => {
  const a = plan(trimix60(30, 70));
  const b = plan(trimix60(50, 80));

  it.each([
    { id: 'runtime', of: (r: DivePlanResult) => roundHalfUp(r.totalRuntime) },
    { id: 'deco', of: (r: DivePlanResult) => roundHalfUp(r.totalDecoTime) },
    { id: 'cns', of: (r: DivePlanResult) => roundHalfUp(r.cnsOxygenPercent) },
    { id: 'otu', of: (r: DivePlanResult) => roundHalfUp(r.otuUnits) },
    { id: 'ppo2', of: (r: DivePlanResult) => roundHalfUp(r.peakPpo2, 2) },
    { id: 'density', of: (r: DivePlanResult) => roundHalfUp(r.maxGasDensity, 1) },
  ])('$id: each plan as shown, and B − A of those', ({ id, of }) => {
    const found = row(comparisonRows(a.result, b.result, 'metric', 'meters'), id);
    expect(found.a).toBe(of(a.result));
    expect(found.b).toBe(of(b.result));
    expect(found.difference).toBeCloseTo(of(b.result) - of(a.result), 9);
  });

  it('GF 50/80 is shorter than GF 30/70 (a higher gradient factor never lengthens the ascent)', () => {
    const rows = comparisonRows(a.result, b.result, 'metric', 'meters');
    expect(row(rows, 'runtime').difference).toBeLessThan(0);
    expect(row(rows, 'deco').difference).toBeLessThan(0);
  });

  it('pairs every cylinder of both plans by its id', () => {
    const rows = comparisonRows(a.result, b.result, 'metric', 'meters').filter((r) => r.label.kind === 'tank');
    expect(rows).toHaveLength(a.result.tankConsumption.length);
    for (const r of rows) {
      expect(r.a).not.toBeNull();
      expect(r.b).not.toBeNull();
      expect(r.difference).toBe((r.b ?? 0) - (r.a ?? 0));
    }
  });

  it('a cylinder whose mix changed names both mixes; one only plan B has reads nothing for A', () => {
    const eighty = plan(trimix60(30, 70, 80));
    const stage = comparisonRows(a.result, eighty.result, 'metric', 'meters').find((r) => r.id === 'tank:tank-1')!;
    expect(stage.label).toMatchObject({ kind: 'tank', gasA: 'EAN 50', gasB: 'EAN 80' });
    const withoutOxygen = plan({ ...trimix60(30, 70), tanks: trimix60(30, 70).tanks.slice(0, 2) });
    const oxygen = comparisonRows(withoutOxygen.result, a.result, 'metric', 'meters').find((r) => r.id === 'tank:tank-2')!;
    expect(oxygen.label).toMatchObject({ kind: 'tank', gasA: null, gasB: 'Oxygen' });
    expect(oxygen.a).toBeNull();
    expect(oxygen.b).toBeGreaterThan(0);
    expect(oxygen.difference).toBeNull();
  });

  it.each([
    { system: 'imperial' as MeasurementSystem, unit: 'feet' as DepthUnit },
    { system: 'metric' as MeasurementSystem, unit: 'meters' as DepthUnit },
  ])('$system: depth and gas in the diver units, the difference of the shown figures', ({ system, unit }) => {
    const rows = comparisonRows(a.result, b.result, system, unit);
    const depth = row(rows, 'depth');
    expect(depth.a).toBe(unit === 'feet' ? roundHalfUp(metersToFeet(60)) : 60);
    const gas = row(rows, 'gas');
    const shown = (litres: number) => (system === 'imperial' ? roundHalfUp(litresToCubicFeet(litres), 1) : roundHalfUp(litres));
    expect(gas.a).toBe(shown(a.result.totalGasUsed));
    expect(gas.difference).toBeCloseTo(shown(b.result.totalGasUsed) - shown(a.result.totalGasUsed), 9);
  });

  it('a rebreather: its diluent and oxygen cylinders pair, and the model line names the loop', () => {
    const loopA = ccrDive(45, 25, { o2: 18, he: 45, profile: { gfLow: 30, gfHigh: 70 } });
    const loopB = { ...loopA, diverProfile: { gfLow: 50, gfHigh: 80 } };
    const rows = comparisonRows(calculateDivePlan(loopA), calculateDivePlan(loopB), 'metric', 'meters');
    expect(rows.filter((r) => r.label.kind === 'tank').every((r) => r.a !== null && r.b !== null)).toBe(true);
    expect(row(rows, 'runtime').difference).toBeLessThanOrEqual(0);
    expect(modelText(loopA)).toBe('Bühlmann ZH-L16C 30/70, CCR');
  });
});

describe('figures as text', () => {
  const metric = { system: 'metric' as const, depthUnit: 'meters' as const };
  const imperial = { system: 'imperial' as const, depthUnit: 'feet' as const };
  it.each([
    { value: 5, quantity: 'minutes', units: metric, language: 'en', signed: true, text: '+5 min' },
    { value: -12, quantity: 'volume', units: metric, language: 'en', signed: true, text: '−12 L' },
    { value: 0, quantity: 'minutes', units: metric, language: 'en', signed: true, text: '0 min' },
    { value: 77, quantity: 'minutes', units: metric, language: 'en', signed: false, text: '77 min' },
    { value: 1.25, quantity: 'ppo2', units: metric, language: 'de', signed: false, text: '1,25 bar' },
    { value: -0.1, quantity: 'density', units: metric, language: 'fr', signed: true, text: '−0,1 g/L' },
    { value: 43.1, quantity: 'volume', units: imperial, language: 'en', signed: false, text: '43.1 cu ft' },
    { value: 197, quantity: 'depth', units: imperial, language: 'en', signed: false, text: '197 ft' },
    { value: 3, quantity: 'percent', units: metric, language: 'en', signed: true, text: '+3%' },
  ] as const)('$value $quantity ($language, signed $signed) → $text', ({ value, quantity, units, language, signed, text }) => {
    expect(quantityText(value, quantity as Quantity, units, language, signed)).toBe(text);
  });
});

describe('both profiles on one time axis', () => {
  it('holds each plan depth until it surfaces, and the longer plan to its end', () => {
    const a = plan(trimix60(30, 70));
    const b = plan(trimix60(50, 80));
    const modelA = chartModel(a.result, a.input.tanks, 'meters')!;
    const modelB = chartModel(b.result, b.input.tanks, 'meters')!;
    const pair = pairModel(modelA, modelB);
    expect(pair.samples.filter((s) => s.depthA !== undefined)).toHaveLength(modelA.samples.length);
    expect(pair.samples.filter((s) => s.depthB !== undefined)).toHaveLength(modelB.samples.length);
    expect(pair.timeMax).toBe(Math.max(modelA.timeMax, modelB.timeMax));
    expect(pair.samples.at(-1)?.depthB).toBeUndefined();
  });
});

describe('the comparison panels', () => {
  it('shows both tables, the chart and the differences, each a region named by its title', () => {
    const a = plan(trimix60(30, 70));
    const b = plan(trimix60(50, 80));
    render(
      <I18nextProvider i18n={i18n}>
        <Comparison a={a} b={b} units={{ system: 'metric', depthUnit: 'meters' }} />
      </I18nextProvider>,
    );
    const comparison = screen.getByRole('region', { name: 'Comparison' });
    for (const name of ['Both Profiles', 'Plan A', 'Plan B', 'Differences']) expect(within(comparison).getByRole('region', { name })).toBeTruthy();
    const runtime = within(within(comparison).getByRole('region', { name: 'Differences' })).getByRole('row', { name: /^Total Runtime/ });
    const cells = within(runtime).getAllByRole('cell').map((cell) => cell.textContent);
    const ra = roundHalfUp(a.result.totalRuntime);
    const rb = roundHalfUp(b.result.totalRuntime);
    expect(cells).toEqual([`${ra} min`, `${rb} min`, `−${ra - rb} min`]);
    expect(within(comparison).getAllByText('Bühlmann ZH-L16C 30/70').length).toBeGreaterThan(0);
    expect(within(comparison).getAllByText('Bühlmann ZH-L16C 50/80').length).toBeGreaterThan(0);
  });
});
