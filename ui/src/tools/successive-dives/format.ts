import type { TFunction } from 'i18next';
import { metersToFeet, type MessageFill, type MessageValue, type SuccessiveDivesResult } from '../../engine';
import { gasName } from '../../i18n/gas-name';
import { formatNumber } from '../../lib/numbers';

/** "1h 5min" from whole minutes; "∞" when unlimited. */
export function formatHoursMinutes(minutes: number): string {
  if (!Number.isFinite(minutes)) return '∞';
  const whole = Math.max(0, Math.round(minutes));
  return `${Math.floor(whole / 60)}h ${whole % 60}min`;
}

/** Minutes as shown: whole minutes, "∞" when unlimited. */
export const formatMinutes = (minutes: number) => (Number.isFinite(minutes) ? String(Math.round(minutes)) : '∞');

/** Minutes with their unit; an unlimited value is "∞" alone. */
export const formatMinutesWithUnit = (minutes: number, unit: string) =>
  Number.isFinite(minutes) ? `${Math.round(minutes)} ${unit}` : '∞';

export const MODE_LABEL = {
  verify: 'successiveDives.mode.verify',
  suggest_interval: 'successiveDives.mode.suggestInterval',
  suggest_depth: 'successiveDives.mode.suggestDepth',
  suggest_time: 'successiveDives.mode.suggestTime',
  incomplete: 'successiveDives.mode.incomplete',
} as const satisfies Record<SuccessiveDivesResult['mode'], string>;

// The analysis's lines by the engine's form name: the translation key and the
// placeholders that are depths (metres, shown in the diver's unit) or gas
// names (translated where they are words). Other values are numbers.
const LINE_FORMS: Record<string, { key: string; depths?: readonly string[]; gases?: readonly string[] }> = {
  noDives: { key: 'successiveDives.lines.noDives' },
  firstDiveIncomplete: { key: 'successiveDives.lines.firstDiveIncomplete' },
  diveNeedsDecompression: { key: 'successiveDives.lines.diveNeedsDecompression' },
  diveIncomplete: { key: 'successiveDives.lines.diveIncomplete' },
  diveExceedsNdl: { key: 'successiveDives.lines.diveExceedsNdl' },
  diveBelowMod: { key: 'successiveDives.lines.diveBelowMod', depths: ['depth', 'mod'], gases: ['gas'] },
  highGfCaution: { key: 'successiveDives.lines.highGfCaution' },
  shortIntervalCaution: { key: 'successiveDives.lines.shortIntervalCaution' },
};

/** Every form of the analysis's lines this view words. */
export const SUCCESSIVE_LINE_FORMS = Object.keys(LINE_FORMS);

const numberOf = (value: MessageValue | undefined) =>
  typeof value === 'number' ? value : value === 'Infinity' ? Infinity : value === '-Infinity' ? -Infinity : NaN;

/**
 * A line of the analysis in the diver's language and depth unit; the engine's
 * English line when it has no fill of a known form.
 */
export function analysisLine(fill: MessageFill | undefined, english: string, t: TFunction, language: string, depthUnit: 'meters' | 'feet'): string {
  const form = fill && LINE_FORMS[fill.form];
  if (!fill || !form) return english;
  const values: Record<string, string> = {};
  for (const [name, value] of Object.entries(fill.values)) {
    if (form.gases?.includes(name)) {
      values[name] = gasName(String(value), t);
    } else if (form.depths?.includes(name)) {
      const metres = numberOf(value);
      values[name] =
        depthUnit === 'feet' ? `${formatNumber(metersToFeet(metres), language, 0)} ft` : `${formatNumber(metres, language)} m`;
    } else {
      values[name] = formatNumber(numberOf(value), language);
    }
  }
  return t(form.key as never, values as never) as unknown as string;
}
