import { describe, expect, it } from 'vitest';
import { formatHoursMinutes, formatMinutesWithUnit } from './format';
import { intervalMinutes, settleNote, settleO2 } from './use-successive-dives';

describe('successive dives: fields and figures', () => {
  it.each([
    { hours: '', minutes: '', total: null },
    { hours: '0', minutes: '0', total: null },
    { hours: '1', minutes: '', total: 60 },
    { hours: '', minutes: '45', total: 45 },
    { hours: '1', minutes: '30', total: 90 },
    { hours: '30', minutes: '75', total: 24 * 60 + 59 },
    { hours: '-1', minutes: '20', total: 20 },
  ])('interval $hours h $minutes min is $total', ({ hours, minutes, total }) => {
    expect(intervalMinutes({ id: 'i', hours, minutes })).toBe(total);
  });

  it.each([
    { typed: '', o2: 21 },
    { typed: 'abc', o2: 21 },
    { typed: '15', o2: 21 },
    { typed: '32', o2: 32 },
    { typed: '32,5', o2: 32.5 },
    { typed: '120', o2: 100 },
  ])('O2 "$typed" settles to $o2', ({ typed, o2 }) => {
    expect(settleO2(typed)).toBe(o2);
  });

  it.each([
    { typed: '32', settled: 32, note: null },
    { typed: '15', settled: 21, note: { to: 'min', value: 21 } },
    { typed: '', settled: 21, note: { to: 'min', value: 21 } },
    { typed: 'abc', settled: 21, note: { to: 'min', value: 21 } },
    { typed: '120', settled: 100, note: { to: 'max', value: 100 } },
    { typed: '32,5', settled: 32.5, note: null },
    { typed: '32.7', settled: 32, note: { to: 'rounded', value: 32 } },
  ])('leaving "$typed" settled to $settled says $note', ({ typed, settled, note }) => {
    expect(settleNote(typed, settled, 21, 100)).toEqual(note);
  });

  it.each([
    { minutes: 45, text: '0h 45min', withUnit: '45 min' },
    { minutes: 90, text: '1h 30min', withUnit: '90 min' },
    { minutes: Infinity, text: '∞', withUnit: '∞' },
  ])('$minutes minutes read "$text" and "$withUnit"', ({ minutes, text, withUnit }) => {
    expect(formatHoursMinutes(minutes)).toBe(text);
    expect(formatMinutesWithUnit(minutes, 'min')).toBe(withUnit);
  });
});
