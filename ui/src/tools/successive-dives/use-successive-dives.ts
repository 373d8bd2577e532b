import { useMemo, useState } from 'react';
import {
  analyzeSuccessiveDives,
  convertFieldValue,
  createGas,
  defaultDiverProfile,
  feetToMeters,
  metersToFeet,
  type DepthUnit,
  type DiverProfile,
  type Environment,
  type GasMix,
  type SuccessiveDivesResult,
} from '../../engine';
import { parseDecimal } from '../../lib/decimal';
import { CALCULATOR_FACTS, rangeIn } from '../../lib/facts';
import { outsideRange, type FieldRange } from '../../lib/field-range';
import { useLastGood } from '../../lib/use-last-good';
import { useDiverProfileOnce } from '../../state/use-diver-profile';
import { useMeasurement, type MeasurementSystem } from '../../state/measurement-context';
import { useSettingChange } from '../../state/use-setting-change';
import { profileFromWire } from './profile';

export interface DiveDraft {
  id: string;
  /** In the display depth unit, as typed. */
  depth: string;
  /** Minutes, as typed. */
  duration: string;
  /** O2 percent, as typed; settles into 21-100 when the field is left. */
  o2: string;
  gas: GasMix;
}

export interface IntervalDraft {
  id: string;
  hours: string;
  minutes: string;
}

/** Ranges of the interval fields. */
export const INTERVAL_RANGE = { hours: { min: 0, max: 24 }, minutes: { min: 0, max: 59 } } as const;

/** What a dive card's fields take: depth in the display unit, time in minutes, O2 in percent. */
export function diveRanges(unit: DepthUnit): { depth: FieldRange; duration: FieldRange; o2: FieldRange } {
  const feet = unit === 'feet';
  return {
    depth: { ...rangeIn(CALCULATOR_FACTS.maxDepth, feet), unit: feet ? 'ft' : 'm' },
    duration: { ...CALCULATOR_FACTS.diveTime, unit: 'min' },
    o2: { ...CALCULATOR_FACTS.nitroxOxygen, unit: '%' },
  };
}

/** What leaving a field changed: held to an end of its range, or rounded to whole minutes or hours. */
export type SettleNote = { to: 'min' | 'max' | 'rounded'; value: number };

const unitFor = (system: MeasurementSystem): DepthUnit => (system === 'imperial' ? 'feet' : 'meters');
const newId = () => crypto.randomUUID();

function newDive(gas: GasMix): DiveDraft {
  return { id: newId(), depth: '', duration: '', o2: String(gas.o2), gas };
}
const newInterval = (): IntervalDraft => ({ id: newId(), hours: '', minutes: '' });

const clampWhole = (value: number | null, max: number) => Math.min(max, Math.max(0, Math.trunc(value ?? 0)));

/** Whole minutes of an interval, or null when none is given (empty or both 0). */
export function intervalMinutes(interval: IntervalDraft): number | null {
  const hours = parseDecimal(interval.hours);
  const minutes = parseDecimal(interval.minutes);
  if (hours === null && minutes === null) return null;
  const total = clampWhole(hours, INTERVAL_RANGE.hours.max) * 60 + clampWhole(minutes, INTERVAL_RANGE.minutes.max);
  return total > 0 ? total : null;
}

/** O2 percent as the card accepts it: empty, unreadable or below 21 is 21, above 100 is 100. */
export function settleO2(text: string): number {
  const value = parseDecimal(text);
  if (value === null || value < 21) return 21;
  return Math.min(100, value);
}

/** What settling `text` to `settled` within [min, max] tells the diver, or null when the text stood for it. */
export function settleNote(text: string, settled: number, min: number, max: number): SettleNote | null {
  const value = parseDecimal(text);
  if (value !== null && value === settled) return null;
  if (value !== null && value >= min && value <= max) return { to: 'rounded', value: settled };
  return { to: value !== null && value > max ? 'max' : 'min', value: settled };
}

/** A day of no-decompression dives and its analysis, recomputed from what the cards show. */
export function useSuccessiveDives() {
  const { measurementSystem, isLoading } = useMeasurement();
  const defaults = useMemo(() => defaultDiverProfile(), []);
  const [profile, setProfile] = useState<DiverProfile>(defaults);
  const [environment, setEnvironment] = useState<Environment>({ waterType: 'salt', altitude: 0 });
  const [depthUnit, setDepthUnit] = useState<DepthUnit>(() => unitFor(measurementSystem));
  const [dives, setDives] = useState<DiveDraft[]>(() => {
    const air = createGas(21, 0, true, false, 1.4);
    return [newDive(air), newDive(air)];
  });
  const [intervals, setIntervals] = useState<IntervalDraft[]>(() => [newInterval()]);
  // What leaving a field changed, by "<id>:<field>", until the field is typed in again.
  const [notes, setNotes] = useState<Record<string, SettleNote>>({});
  const note = (key: string, value: SettleNote | null) =>
    setNotes((all) => {
      if (!value && !(key in all)) return all;
      const next = { ...all };
      if (value) next[key] = value;
      else delete next[key];
      return next;
    });

  useDiverProfileOnce((wire) => setProfile(profileFromWire(wire, defaults)), 'Failed to load diver profile:');

  useSettingChange(measurementSystem, isLoading, (system) => {
    const to = unitFor(system);
    if (to === depthUnit) return;
    setDives((list) =>
      list.map((dive) => {
        const value = parseDecimal(dive.depth);
        return value === null ? dive : { ...dive, depth: String(convertFieldValue(value, depthUnit, to, 0)) };
      }),
    );
    setDepthUnit(to);
  });

  const patchDive = (id: string, patch: Partial<DiveDraft>) =>
    setDives((list) => list.map((dive) => (dive.id === id ? { ...dive, ...patch } : dive)));
  const patchInterval = (id: string, patch: Partial<IntervalDraft>) =>
    setIntervals((list) => list.map((interval) => (interval.id === id ? { ...interval, ...patch } : interval)));
  /** Typing in a field: its text as typed, and whatever leaving it said before is gone. */
  const updateDive = (id: string, patch: Partial<DiveDraft>) => {
    for (const field of Object.keys(patch)) note(`${id}:${field}`, null);
    patchDive(id, patch);
  };
  const updateInterval = (id: string, patch: Partial<IntervalDraft>) => {
    for (const field of Object.keys(patch)) note(`${id}:${field}`, null);
    patchInterval(id, patch);
  };

  /** Leaving the O2 field settles its text and makes the dive's gas at the diver's ppO2 limit. */
  const settleDiveO2 = (id: string) => {
    const dive = dives.find((d) => d.id === id);
    if (!dive) return;
    const o2 = settleO2(dive.o2);
    const gas = o2 === dive.gas.o2 ? dive.gas : createGas(o2, 0, true, false, profile.activePpo2);
    note(`${id}:o2`, settleNote(dive.o2, o2, CALCULATOR_FACTS.nitroxOxygen.min, CALCULATOR_FACTS.nitroxOxygen.max));
    patchDive(id, { o2: String(o2), gas });
  };

  /** Leaving an interval field holds it to its range (an empty field stays empty). */
  const settleInterval = (id: string, field: 'hours' | 'minutes') => {
    const interval = intervals.find((i) => i.id === id);
    if (!interval || interval[field].trim() === '') return;
    const settled = clampWhole(parseDecimal(interval[field]), INTERVAL_RANGE[field].max);
    note(`${id}:${field}`, settleNote(interval[field], settled, INTERVAL_RANGE[field].min, INTERVAL_RANGE[field].max));
    patchInterval(id, { [field]: String(settled) });
  };

  const addDive = () => {
    setDives((list) => [...list, newDive(list[list.length - 1].gas)]);
    setIntervals((list) => [...list, newInterval()]);
  };
  /** Only while more than two dives remain; the interval before the dive goes with it (the first one for dive 1). */
  const removeDive = (index: number) => {
    if (dives.length <= 2) return;
    setDives((list) => list.filter((_, i) => i !== index));
    setIntervals((list) => list.filter((_, i) => i !== Math.max(0, index - 1)));
  };

  const depthMetres = (text: string) => {
    const value = parseDecimal(text);
    if (value === null) return null;
    return depthUnit === 'feet' ? feetToMeters(value) : value;
  };

  const ranges = diveRanges(depthUnit);
  const first = dives[0];
  // A text outside its range (an empty one is an open value, left to the
  // analysis to suggest) keeps the last analysis on screen, marked out of date.
  const outside =
    dives.some((dive) => outsideRange(dive.depth, ranges.depth) || outsideRange(dive.duration, ranges.duration) || outsideRange(dive.o2, ranges.o2)) ||
    intervals.some((interval) => outsideRange(interval.hours, INTERVAL_RANGE.hours) || outsideRange(interval.minutes, INTERVAL_RANGE.minutes));
  const firstEmpty = first.depth.trim() === '' || first.duration.trim() === '';
  const computed: SuccessiveDivesResult | null = !outside && !firstEmpty
    ? analyzeSuccessiveDives({
        dives: dives.map((dive) => ({
          id: dive.id,
          depth: depthMetres(dive.depth),
          duration: parseDecimal(dive.duration),
          gas: dive.gas,
        })),
        intervals: intervals.map((interval) => ({ id: interval.id, minutes: intervalMinutes(interval) })),
        diverProfile: profile,
        environment,
      })
    : null;
  const shown = useLastGood(computed, outside || firstEmpty);
  // The first dive's depth and time are needed: emptied after an analysis, they name their range.
  const firstNeeds = (text: string) => shown.stale && text.trim() === '';

  /** A depth in metres in the display unit, whole feet when in feet. */
  const showDepth = (metres: number) => (depthUnit === 'feet' ? Math.round(metersToFeet(metres)) : metres);

  return {
    profile,
    environment,
    setEnvironment,
    depthUnit,
    dives,
    intervals,
    updateDive,
    updateInterval,
    settleDiveO2,
    settleInterval,
    addDive,
    removeDive,
    canRemove: dives.length > 2,
    result: shown.value,
    stale: shown.stale,
    ranges,
    notes,
    firstNeeds,
    showDepth,
  };
}
