import { describe, expect, it } from 'vitest';
import type { CompartmentLoad, TissueDetailPoint } from '../../engine';
import { cellColour, cellState, momentAt, timeToX, xToTime } from './tissue-heat-map';

const load = (percentOfLimit: number, trend: -1 | 0 | 1): CompartmentLoad => ({
  n2: 1, he: 0, limit: 2, mValue: 2.5, percentOfLimit, trend,
});

describe('heat-map cells', () => {
  it.each([
    { percent: 40, trend: 1, state: 'ongassing' },
    { percent: 99.9, trend: 1, state: 'ongassing' },
    { percent: 100.1, trend: 1, state: 'over' },
    { percent: 100.1, trend: -1, state: 'over' },
    { percent: 80, trend: -1, state: 'offgassing' },
    { percent: 80, trend: 0, state: 'offgassing' },
  ] as const)('$percent % with trend $trend is $state', ({ percent, trend, state }) => {
    expect(cellState(load(percent, trend))).toBe(state);
  });

  it.each([
    { a: load(10, 1), b: load(90, 1), same: false },
    { a: load(10, -1), b: load(90, -1), same: false },
    { a: load(50, 1), b: load(50, -1), same: false },
    { a: load(101, 1), b: load(250, -1), same: true },
    { a: load(Number.NaN, 1), b: load(0, 1), same: true },
  ])('colours $a.percentOfLimit/$a.trend and $b.percentOfLimit/$b.trend alike: $same', ({ a, b, same }) => {
    expect(cellColour(a) === cellColour(b)).toBe(same);
  });
});

describe('time axis', () => {
  const g = { width: 600, height: 160, left: 50, right: 595, timeMax: 100 };
  it.each([
    { time: 0, x: 50 },
    { time: 100, x: 595 },
    { time: 50, x: 322.5 },
  ])('minute $time sits at x $x and back', ({ time, x }) => {
    expect(timeToX(time, g)).toBeCloseTo(x);
    expect(xToTime(x, g)).toBeCloseTo(time);
  });
  it.each([
    { x: 0, time: 0 },
    { x: 900, time: 100 },
  ])('x $x outside the axis reads as minute $time', ({ x, time }) => {
    expect(xToTime(x, g)).toBe(time);
  });
});

describe('moment under the pointer', () => {
  const points = [0, 2, 2, 5, 10].map((time) => ({ time }) as TissueDetailPoint);
  it.each([
    { time: -1, index: 0 },
    { time: 0, index: 0 },
    { time: 2, index: 2 },
    { time: 4.9, index: 2 },
    { time: 7, index: 3 },
    { time: 99, index: 4 },
  ])('minute $time shows moment $index', ({ time, index }) => {
    expect(momentAt(points, time)).toBe(index);
  });
  it('an empty detail has no moment', () => {
    expect(momentAt([], 3)).toBe(-1);
  });
});
