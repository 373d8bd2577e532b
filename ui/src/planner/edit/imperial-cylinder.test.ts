// @vitest-environment node
// Imperial cylinders, on the real engine: rated capacity at working pressure
// (real gas) to the cylinder's water volume, and back. An AL80 is the 11.1 L a
// metric diver reads on the same cylinder.
import { describe, expect, it } from 'vitest';
import { IMPERIAL_CYLINDERS } from '../../lib/facts';
import { cylinderSpec, ratingOf, volumeOf } from './imperial-cylinder';

const named = (name: string, count = 1) => IMPERIAL_CYLINDERS.find((c) => c.name === name && c.count === count)!;

describe('imperial cylinders', () => {
  it.each([
    { name: 'AL80', count: 1, volume: 11.082, bar: 206.84, cubicFeet: 77.4, psi: 3000 },
    { name: 'AL40', count: 1, volume: 5.727, bar: 206.84, cubicFeet: 40, psi: 3000 },
    { name: 'LP85', count: 1, volume: 13.634, bar: 182.02, cubicFeet: 85, psi: 2640 },
    { name: 'HP100', count: 1, volume: 12.735, bar: 237.32, cubicFeet: 100, psi: 3442 },
    { name: 'HP120', count: 1, volume: 15.282, bar: 237.32, cubicFeet: 120, psi: 3442 },
    { name: 'AL80', count: 2, volume: 11.082, bar: 206.84, cubicFeet: 77.4, psi: 3000 },
  ])('$name × $count holds its rated gas', ({ name, count, volume, bar, cubicFeet, psi }) => {
    const tank = cylinderSpec(named(name, count), true);
    expect(tank.volume).toBeCloseTo(volume, 3);
    expect(tank.startPressure).toBeCloseTo(bar, 2);
    expect(tank.tankCount).toBe(count);
    // Shown again as the diver named it.
    expect(ratingOf({ volume: tank.volume!, startPressure: tank.startPressure! })).toEqual({ cubicFeet, workingPressure: psi });
  });

  it('a stage is one cylinder: a set count is not taken', () => {
    expect(cylinderSpec(named('AL80', 2), false).tankCount).toBeUndefined();
  });

  it.each([
    // Typing "80" used to make a 30 L cylinder; 80 cu ft at 3,000 psi is 11.45 L.
    { cubicFeet: 80, workingPressure: 3000, volume: 11.454 },
    { cubicFeet: 0, workingPressure: 3000, volume: null },
    // More than the planner's largest cylinder (30 L) is not taken.
    { cubicFeet: 400, workingPressure: 1000, volume: null },
  ])('$cubicFeet cu ft at $workingPressure psi', ({ cubicFeet, workingPressure, volume }) => {
    const result = volumeOf({ cubicFeet, workingPressure });
    if (volume === null) expect(result).toBeNull();
    else expect(result).toBeCloseTo(volume, 3);
  });
});
