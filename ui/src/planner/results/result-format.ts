// Pure formatting of the engine's figures for the result panels. Every record
// holds metres, bar and surface litres; feet, psi and cubic feet exist only
// here, converted by the engine's own unit functions.
import { barToPsi, litresToCubicFeet, metersToFeet } from '../../engine';
import { i18n } from '../../i18n';
import { formatNumber } from '../../lib/numbers';
import type { DepthUnit, MeasurementSystem } from './result-types';

/** Rounds half up (away from zero for the engine's non-negative figures). */
export function roundHalfUp(value: number, decimals = 0): number {
  const scale = 10 ** decimals;
  return Math.sign(value) * Math.round(Math.abs(value) * scale + 1e-9) / scale;
}

/** The language figures are written in when a caller names none: the interface's own. */
const shownLanguage = () => i18n.language || 'en';

/** A number with a fixed count of decimals, rounded half up, with the language's decimal sign ("1,25" in German). */
export function fixed(value: number, decimals: number, language = shownLanguage()): string {
  if (!Number.isFinite(value)) return '-';
  return formatNumber(roundHalfUp(value, decimals), language, decimals);
}

export const depthUnitFor = (system: MeasurementSystem): DepthUnit => (system === 'imperial' ? 'feet' : 'meters');

/** A depth in the display unit, whole: "40 m" or "131 ft". */
export function formatDepth(metres: number, unit: DepthUnit): string {
  return unit === 'feet' ? `${roundHalfUp(metersToFeet(metres))} ft` : `${roundHalfUp(metres)} m`;
}

/**
 * A depth read out of an engine sentence: whole metres as formatDepth gives
 * them, a fractional one (a limit of 0.1 m, a depth typed in feet) to 0.1.
 */
export function formatDepthFine(metres: number, unit: DepthUnit, language = shownLanguage()): string {
  const shown = unit === 'feet' ? metersToFeet(metres) : metres;
  const decimals = Number.isInteger(metres) ? 0 : 1;
  return `${formatNumber(shown, language, decimals)} ${unit === 'feet' ? 'ft' : 'm'}`;
}

/**
 * The END to show beside a dive's maximum depth. The engine keeps END in whole
 * metres, but an END is never deeper than the dive: a 130 ft (39.6 m) air
 * dive has a 40 m END on record, which must not read "131 ft" next to 130 ft.
 */
export const shownEnd = (maxEnd: number, maxDepth: number) => Math.min(maxEnd, maxDepth);

/** The number of a depth in the display unit, to `decimals` (chart axes and samples). */
export function depthValue(metres: number, unit: DepthUnit, decimals = 1): number {
  return roundHalfUp(unit === 'feet' ? metersToFeet(metres) : metres, decimals);
}

export const depthSuffix = (unit: DepthUnit) => (unit === 'feet' ? 'ft' : 'm');

/** Surface litres of gas: "1220 L", or in imperial "43.1 cu ft". */
export function formatVolume(litres: number, system: MeasurementSystem, language = shownLanguage()): string {
  if (system === 'imperial') return `${formatNumber(litresToCubicFeet(litres), language, 1)} cu ft`;
  return `${formatNumber(litres, language, 0)} L`;
}

/** A gas rate in L/min (two decimals), or cu ft/min. */
export function formatRate(litresPerMinute: number, system: MeasurementSystem, language = shownLanguage()): string {
  if (system === 'imperial') return `${fixed(litresToCubicFeet(litresPerMinute), 3, language)} cu ft/min`;
  return `${fixed(litresPerMinute, 2, language)} L/min`;
}

/** A cylinder pressure: "150 bar" or "2176 psi". */
export function formatPressure(bar: number, system: MeasurementSystem): string {
  return system === 'imperial' ? `${roundHalfUp(barToPsi(bar))} psi` : `${roundHalfUp(bar)} bar`;
}

/** Minutes as a whole number: "77 min". */
export const formatMinutes = (minutes: number) => `${roundHalfUp(minutes)} min`;

/** Minutes to one decimal: "2.5 min". */
export const formatMinutesTenths = (minutes: number) => `${fixed(minutes, 1)} min`;

/** Colour band of a value against a limit: above limit + 0.2 danger, above the limit warning. */
export type Band = 'ok' | 'warning' | 'danger';

export function ppo2Band(ppo2: number, limit: number): Band {
  if (ppo2 > limit + 0.2) return 'danger';
  if (ppo2 > limit) return 'warning';
  return 'ok';
}

/** Bands by fixed thresholds (warning when above `warning`, danger when above `danger`). */
export function thresholdBand(value: number, warning: number, danger: number): Band {
  if (value > danger) return 'danger';
  if (value > warning) return 'warning';
  return 'ok';
}

/** ppO₂ of the run-time table and the chart: red above 1.6, amber above 1.4. */
export const tablePpo2Band = (ppo2: number): Band => thresholdBand(ppo2, 1.4, 1.6);

/** The gas pill colour of the run-time table, by the gas name alone. */
export function tableGasColor(gasName: string): string {
  const name = gasName.toLowerCase();
  if (name === 'air') return '#3b82f6';
  if (name === 'oxygen') return '#ef4444';
  if (name.startsWith('ean')) {
    const o2 = Number.parseFloat(name.slice(3));
    if (o2 >= 80) return '#f97316';
    if (o2 >= 50) return '#eab308';
    return '#22c55e';
  }
  if (name.startsWith('tx')) return '#8b5cf6';
  return '#6366f1';
}
