import type { SuccessiveDivesResult } from '../../engine';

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
