import { describe, expect, it } from 'vitest';
import { clampSavedTank, gasFits } from './tank-limits';

const saved = { o2: 21, he: 0, volume: 12, start_pressure: 200, reserve_pressure: 50, tank_count: 1 };

describe('a saved tank taken into the planner', () => {
  it.each([
    { name: 'within every limit', tank: saved, type: 'bottom', out: { o2: 21, he: 0, volume: 12, startPressure: 200, reservePressure: 50, tankCount: 1 } },
    {
      name: 'a twin set beyond the maxima',
      tank: { ...saved, volume: 40, start_pressure: 350, reserve_pressure: 120, tank_count: 2 },
      type: 'bottom',
      out: { o2: 21, he: 0, volume: 30, startPressure: 300, reservePressure: 100, tankCount: 2 },
    },
    {
      name: 'hypoxic trimix as a deco tank',
      tank: { ...saved, o2: 10, he: 70 },
      type: 'deco',
      out: { o2: 21, he: 69, volume: 12, startPressure: 200, reservePressure: 50, tankCount: 1 },
    },
    {
      name: 'a gas with more helium than the planner takes',
      tank: { ...saved, o2: 15, he: 85 },
      type: 'bailout',
      out: { o2: 15, he: 75, volume: 12, startPressure: 200, reservePressure: 50, tankCount: 1 },
    },
    {
      name: '1 % oxygen and tiny pressures',
      tank: { ...saved, o2: 1, volume: 0.2, start_pressure: 10, reserve_pressure: 0 },
      type: 'bottom',
      out: { o2: 10, he: 0, volume: 1, startPressure: 50, reservePressure: 20, tankCount: 1 },
    },
    {
      name: 'unreadable numbers',
      tank: { o2: Number.NaN, he: Number.NaN, volume: Number.POSITIVE_INFINITY, start_pressure: Number.NaN, reserve_pressure: Number.NaN, tank_count: 0 },
      type: 'deco',
      out: { o2: 21, he: 0, volume: 1, startPressure: 50, reservePressure: 20, tankCount: 1 },
    },
  ] as const)('$name ($type)', ({ tank, type, out }) => {
    expect(clampSavedTank(tank, type)).toEqual(out);
  });
});

describe('a gas fits', () => {
  it.each([
    { o2: 21, he: 79, fits: true },
    { o2: 50, he: 60, fits: false },
    { o2: 100, he: 0, fits: true },
  ])('$o2/$he → $fits', ({ o2, he, fits }) => expect(gasFits(o2, he)).toBe(fits));
});
