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

  const updateDive = (id: string, patch: Partial<DiveDraft>) =>
    setDives((list) => list.map((dive) => (dive.id === id ? { ...dive, ...patch } : dive)));
  const updateInterval = (id: string, patch: Partial<IntervalDraft>) =>
    setIntervals((list) => list.map((interval) => (interval.id === id ? { ...interval, ...patch } : interval)));

  /** Leaving the O2 field settles its text and makes the dive's gas at the diver's ppO2 limit. */
  const settleDiveO2 = (id: string) => {
    const dive = dives.find((d) => d.id === id);
    if (!dive) return;
    const o2 = settleO2(dive.o2);
    const gas = o2 === dive.gas.o2 ? dive.gas : createGas(o2, 0, true, false, profile.activePpo2);
    updateDive(id, { o2: String(o2), gas });
  };

  /** Leaving an interval field holds it to its range (an empty field stays empty). */
  const settleInterval = (id: string, field: 'hours' | 'minutes') => {
    const interval = intervals.find((i) => i.id === id);
    if (!interval || interval[field].trim() === '') return;
    updateInterval(id, { [field]: String(clampWhole(parseDecimal(interval[field]), INTERVAL_RANGE[field].max)) });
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

  const first = dives[0];
  const ready = parseDecimal(first.depth) !== null && parseDecimal(first.duration) !== null;
  const result: SuccessiveDivesResult | null = ready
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
    result,
    showDepth,
  };
}
