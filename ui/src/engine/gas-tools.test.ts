// @vitest-environment node
// The typed facade of the gas calculators (their reference figures run in
// reference.test.ts from engine/tests/reference/gas_tools.json).
import { describe, expect, it } from 'vitest';
import { calculateBestMix, calculateNitroxBlend, callEngine, convertUnit } from './index';

describe('gas tools facade', () => {
  it('round trips of the unit switches', () => {
    const feet = convertUnit('depth', 'toImperial', 30, 1);
    expect(feet.value.toFixed(feet.decimals)).toBe('98.4');
    expect(convertUnit('depth', 'toMetric', feet.value, 1).value.toFixed(1)).toBe('30.0');
    const psi = convertUnit('pressure', 'toImperial', 200, 0);
    expect(psi.value).toBe(2901);
    expect(convertUnit('pressure', 'toMetric', psi.value, 0).value).toBe(200);
  });

  it('best mix and blends come back typed', () => {
    expect(calculateBestMix({ depth: 100, depthUnit: 'feet', ppo2: 1.4 })).toEqual({
      isValid: true,
      o2: 34.6,
      kind: 'nitrox',
      ean: 34,
    });
    const blend = calculateNitroxBlend({ currentPressure: 0, currentO2: 21, targetPressure: 3000, targetO2: 32, pressureUnit: 'psi' });
    expect(blend.shown).toEqual({ o2ToAdd: 417.7, pressureAfterO2: 417.7, airToAdd: 2581.7, finalPressure: 3000 });
  });

  it('an argument the engine cannot read is an error naming it', () => {
    const outcome = callEngine('calculateMod', { o2: 'x', ppo2: 1.4 });
    expect(outcome.ok).toBe(false);
    expect(!outcome.ok && outcome.reason.field).toBe('o2');
  });
});
