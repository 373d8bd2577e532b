// The result panels on real engine results.
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import {
  calculateBailoutPlan,
  calculateDivePlan,
  createTank,
  feetToMeters,
  type BailoutResult,
  type DivePlanInput,
} from '../../engine';
import { changeLanguage, i18n, initI18n } from '../../i18n';
import { bottomGas, ccrDive, decoGas, openDive } from '../../test/plans';
import { bailoutStatus } from './bailout-result-panel';
import { chartModel, STEP_MINUTES } from './chart-samples';
import { PlanResults } from './plan-results';
import type { MeasurementSystem } from './result-types';

beforeAll(async () => {
  await initI18n(null, ['en']);
  // recharts sizes its chart with a ResizeObserver, which jsdom lacks.
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
});

function show(input: DivePlanInput, system: MeasurementSystem = 'metric', bailoutResult?: BailoutResult) {
  const result = calculateDivePlan(input);
  const onStressFactorChange = vi.fn();
  render(
    <I18nextProvider i18n={i18n}>
      <PlanResults
        result={result}
        input={input}
        bailoutResult={bailoutResult}
        measurementSystem={system}
        onStressFactorChange={onStressFactorChange}
      />
    </I18nextProvider>,
  );
  return { result, onStressFactorChange };
}

// Text matchers without jest-dom: an element's whole text contains a string or matches a pattern.
expect.extend({
  toHaveText(received: Element, expected: string | RegExp) {
    const text = received.textContent ?? '';
    const pass = typeof expected === 'string' ? text.includes(expected) : expected.test(text);
    return { pass, message: () => `expected "${text}" to ${pass ? 'not ' : ''}contain ${String(expected)}` };
  },
});
declare module 'vitest' {
  interface Assertion {
    toHaveText(expected: string | RegExp): void;
  }
}

const air40 = () => openDive(40, 20, { tanks: [createTank(bottomGas(21), 30, 200)] });
const region = (name: string) => screen.getByRole('region', { name });
const group = (name: string | RegExp, within_: HTMLElement = document.body) => within(within_).getByRole('group', { name });

describe('open-circuit results', () => {
  it('40 m / 20 min on air: stops from 18 to 3 m and 77 minutes', () => {
    show(air40());
    expect(group(/Total Runtime/, region('Plan Summary'))).toHaveText('77 min');
    expect(group(/Maximum Depth/, region('Plan Summary'))).toHaveText('40 m');
    const table = within(region('Dive Plan')).getByRole('table');
    const stops = within(table)
      .getAllByRole('row')
      .map((row) => row.textContent ?? '')
      .filter((text) => text.startsWith('Stop @'))
      .map((text) => text.match(/^Stop @ (\d+) m/)?.[1]);
    expect(stops).toEqual(['18', '15', '12', '9', '6', '3']);
    expect(within(table).getAllByRole('row').at(-1)).toHaveText(/Totals.*Deco Time: 45 min.*77 min/);
    expect(screen.getByText('Deco Required - 6 Stops')).toBeTruthy();
  });

  it.each([
    { system: 'metric' as const, depth: '40 m', end: '40 m', bands: '(30 m–40 m)', used: /L$/, turn: /bar/ },
    { system: 'imperial' as const, depth: '131 ft', end: '131 ft', bands: '(98 ft–131 ft)', used: /cu ft$/, turn: /psi/ },
  ])('$system display', ({ system, depth, end, bands, used }) => {
    show(air40(), system);
    const summary = region('Plan Summary');
    expect(group(/Maximum Depth/, summary)).toHaveText(depth);
    expect(group('END', summary)).toHaveText(end);
    // The END tile's colour bands are told in the diver's unit too.
    expect(within(group('END', summary)).getByRole('tooltip').textContent).toContain(bands);
    expect(within(region('Dive Plan')).getAllByText(/^Stop @/)[0]).toHaveText(system === 'metric' ? 'Stop @ 18 m' : 'Stop @ 59 ft');
    const gas = region('Gas Consumption');
    expect(within(gas).getByText(/^Total Used:/).textContent).toMatch(used);
  });

  it('130 ft on air: END and depth read the same, not 131 ft beside 130 ft', () => {
    show(openDive(feetToMeters(130), 20, { tanks: [createTank(bottomGas(21), 100, 200)] }), 'imperial');
    const summary = region('Plan Summary');
    expect(group(/Maximum Depth/, summary)).toHaveText('130 ft');
    expect(group('END', summary)).toHaveText('130 ft');
  });

  it('a turn pressure above the fill is not achievable and says what is missing', () => {
    const input = openDive(40, 15, { tanks: [createTank(bottomGas(21), 24, 200)] });
    const { result } = show(input);
    const analysis = result.emergencyAnalysis!;
    expect(analysis.turnPressure).toBeGreaterThan(200);
    expect(result.isValid).toBe(true);
    expect(analysis.turnPressureShortfall).toBe(Math.ceil((analysis.turnPressure - 200) * 24));
    const tile = group('Suggested turn pressure');
    expect(tile).toHaveText(`Not achievable: ${analysis.turnPressure} bar is above the fill`);
    expect(tile).toHaveText(`The bottom tanks lack ${analysis.turnPressureShortfall} L of gas`);
  });

  it('a reachable turn pressure is shown as it is, in psi for imperial', () => {
    const input = openDive(30, 15, { tanks: [createTank(bottomGas(21), 12, 232), createTank(bottomGas(21), 12, 232)] });
    const { result } = show(input, 'imperial');
    const analysis = result.emergencyAnalysis!;
    expect(analysis.turnPressureShortfall).toBe(0);
    expect(group('Suggested turn pressure')).toHaveText(`${Math.round(analysis.turnPressure * 14.5038)} psi`);
  });

  it('a plan short of gas shows its whole schedule under the errors, marked as not diveable', () => {
    const { result } = show(openDive(40, 20, { tanks: [createTank(bottomGas(21), 12, 200)] }));
    expect(result.isValid).toBe(false);
    expect(screen.getAllByText(/Insufficient gas/).length).toBeGreaterThan(0);
    const summary = region('Plan Summary');
    expect(summary).toHaveText('Not diveable as planned');
    expect(group(/Total Runtime/, summary)).toHaveText('77 min');
    const stops = within(within(region('Dive Plan')).getByRole('table')).getAllByRole('row').filter((row) => row.textContent?.startsWith('Stop @'));
    expect(stops).toHaveLength(6);
    expect(region('Gas Consumption')).toBeTruthy();
  });

  it('a plan that cannot be scheduled shows only its errors', () => {
    show(openDive(0, 20));
    expect(screen.queryByRole('region', { name: 'Plan Summary' })).toBeNull();
  });

  // 40 m / 25 min on EAN 25 with EAN 50: the switch at 21 m breathes 1.55 bar.
  const ean25 = () =>
    openDive(40, 25, { tanks: [createTank(bottomGas(25), 24, 200), createTank(decoGas(50), 11.1, 200)] });

  it('Max PPO₂ is the highest breathed, never below the run-time table', () => {
    const { result } = show(ean25());
    const tile = group('Max PPO₂', region('Plan Summary'));
    expect(tile).toHaveText('Bottom: 1.25');
    expect(tile).toHaveText('Deco: 1.55');
    const highest = Math.max(...result.segments.map((s) => s.ppo2));
    expect(result.peakPpo2).toBe(highest);
    expect(result.maxDecoPpo2).toBeLessThan(1.55);
  });

  it('deco time and gas total are one figure in the summary, the tiles, the table and the gas card', () => {
    const { result } = show(ean25());
    const deco = `${Math.round(result.totalDecoTime)} min`;
    expect(group('Deco Time', region('Plan Summary'))).toHaveText(deco);
    const table = within(region('Dive Plan')).getByRole('table');
    const footer = within(table).getAllByRole('row').at(-1)!;
    expect(footer).toHaveText(`Deco Time: ${deco}`);
    expect(group('Deco Time', region('Dive Plan'))).toHaveText(deco);
    expect(footer).toHaveText(`${result.totalGasUsed} L`);
    expect(within(region('Gas Consumption')).getByText(/^Total Used:/)).toHaveText(`${result.totalGasUsed} L`);
  });

  it('the stress factor choice goes to the plan', () => {
    const { onStressFactorChange } = show(air40());
    fireEvent.change(screen.getByRole('combobox', { name: 'Stress Factor' }), { target: { value: '2.5' } });
    expect(onStressFactorChange).toHaveBeenCalledWith(2.5);
  });

  it('the deco explanation uses the bottom time of every level and whole depths', () => {
    const input = openDive(feetToMeters(130), 25, {
      tanks: [createTank(bottomGas(21), 100, 200)],
      levels: [
        { id: 'l1', depth: feetToMeters(130), duration: 15, order: 0 },
        { id: 'l2', depth: 20, duration: 10, order: 1 },
      ],
    });
    const { result } = show(input);
    expect(result.totalBottomTime).toBeGreaterThan(20);
    fireEvent.click(screen.getByRole('button', { name: 'Learn more about these stops' }));
    const dialog = screen.getByRole('dialog', { name: 'Why Decompression Stops?' });
    const yourDive = within(dialog).getByRole('region', { name: 'Your Dive' });
    expect(yourDive).toHaveText(`Bottom Time:${result.totalBottomTime} min`);
    expect(yourDive).toHaveText('Maximum Depth:40 m');
    expect(dialog.textContent).not.toMatch(/\d\.\d{3,}/);
    const gfs = within(dialog).getAllByRole('row').slice(1).map((row) => row.lastChild?.textContent);
    expect(gfs).toEqual(result.decoStops.map((s) => `${Math.round(s.gf)}%`));
  });

  it('shows the messages in the interface language', async () => {
    await changeLanguage('de');
    try {
      show(openDive(40, 40, { tanks: [createTank(bottomGas(21), 12, 200), createTank(bottomGas(21), 12, 200)] }));
      expect(region('Fehler')).toHaveText('Zu wenig Gas in Rückengas (2× 12L)');
    } finally {
      await changeLanguage('en');
    }
  });
});

describe('rebreather results', () => {
  it('shows the loop ppO2 where the diluent drives it above the setpoint', () => {
    // Tx 21/35 at 70 m: 0.21 × 8 = 1.68 bar on a 1.3 setpoint.
    show(ccrDive(70, 20, { o2: 21, he: 35 }));
    const bottom = within(region('Dive Plan'))
      .getAllByRole('row')
      .find((row) => row.textContent?.startsWith('Bottom'))!;
    const cell = within(bottom).getByText('1.68');
    expect(cell.getAttribute('data-band')).toBe('danger');
    const tile = group('Setpoint', region('Plan Summary'));
    expect(tile.getAttribute('data-band')).toBe('danger');
    expect(tile).toHaveText('Loop PPO₂: 1.68');
  });

  it('the O₂ rate is the oxygen line over the runtime', () => {
    const { result } = show(ccrDive(40, 30));
    const oxygen = result.tankConsumption[0];
    expect(oxygen.tankName).toBe('O₂ Supply');
    expect(group('O₂ Rate')).toHaveText(`${(oxygen.gasUsed / result.totalRuntime).toFixed(2)} L/min`);
  });

  it('a bailout that cannot be planned is insufficient even with every gas line adequate', () => {
    // EAN 40 breathed at 32 m gives 1.68 bar: the open-circuit bailout plan is
    // invalid although its one gas line holds enough.
    const bailoutConfig = { enabled: true, bailoutTanks: [createTank(bottomGas(40, 0, 1.7), 24, 200, 50, 'Bailout 1')], stressFactor: 1 };
    const input = { ...ccrDive(32, 30, { profile: { activePpo2: 1.7 } }), bailoutConfig };
    const bailout = calculateBailoutPlan({ result: calculateDivePlan(input), bailoutConfig, diverProfile: input.diverProfile });
    expect(bailout.ocPlanResult.isValid).toBe(false);
    expect(bailout.gasRequirements.length).toBeGreaterThan(0);
    expect(bailout.gasRequirements.every((r) => r.isAdequate)).toBe(true);
    expect(bailoutStatus(bailout)).toBe('insufficient');
    show(input, 'metric', bailout);
    const panel = region('Bailout Analysis');
    expect(panel).toHaveText('Insufficient');
    expect(panel).not.toHaveText('Marginal');
    expect(within(panel).getByRole('region', { name: 'Errors' })).toHaveText('Maximum PPO2 exceeded safe limits');
  });
});

describe('chart sampling', () => {
  it('samples every half minute, closes on the last point and reads phases and gases', () => {
    const input = air40();
    const result = calculateDivePlan(input);
    const model = chartModel(result, input.tanks, 'meters')!;
    const last = Math.max(...result.profilePoints.map((p) => p.time));
    const whole = Math.floor(last / STEP_MINUTES);
    expect(model.samples.slice(0, whole + 1).map((s) => s.time)).toEqual(
      Array.from({ length: whole + 1 }, (_, k) => Math.round(k * STEP_MINUTES * 10) / 10),
    );
    expect(model.samples.at(-1)!.time).toBe(Math.round(last * 10) / 10);
    expect(model.samples.length).toBe(whole * STEP_MINUTES < last ? whole + 2 : whole + 1);
    const atBottom = model.samples.find((s) => s.time === 10)!;
    expect(atBottom).toMatchObject({ depth: 40, phase: 'bottom', gasName: 'Air', ppo2: 1.05 });
    const stop = result.segments.find((s) => s.type === 'deco_stop' && s.startDepth === 3)!;
    expect(model.samples.find((s) => s.time > stop.startTime && s.time < stop.endTime)).toMatchObject({ depth: 3, phase: 'deco_stop' });
    expect(model.timeMax).toBe(Math.ceil(model.samples.at(-1)!.time));
    expect(model.depthMax).toBe(45);
    expect(model.bands).toHaveLength(result.segments.length);
  });

  it.each([
    { unit: 'feet' as const, depth: 131.2, max: 145 },
    { unit: 'meters' as const, depth: 40, max: 45 },
  ])('depths in $unit', ({ unit, depth, max }) => {
    const input = air40();
    const model = chartModel(calculateDivePlan(input), input.tanks, unit)!;
    expect(model.samples.find((s) => s.time === 10)).toMatchObject({ depth, depthMeters: 40 });
    expect(model.depthMax).toBe(max);
  });

  it('rebreather samples carry the setpoint and the loop ppO2', () => {
    const input = ccrDive(70, 20, { o2: 21, he: 35 });
    const model = chartModel(calculateDivePlan(input), input.tanks, 'meters')!;
    expect(model.rebreather).toBe(true);
    expect(model.samples.find((s) => s.time === 15)).toMatchObject({ gasName: 'SP 1.3', setpoint: 1.3, ppo2: 1.68, gasColor: '#6366f1' });
  });

  it('draws nothing for a result without a profile', () => {
    const input = openDive(0, 20);
    expect(chartModel(calculateDivePlan(input), input.tanks, 'meters')).toBeNull();
  });
});
